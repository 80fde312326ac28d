// House accumulation, fragment stage: reads the front surface from "Lyr" (r = window depth + band) and adds Gaussian-weighted sums: layer 1 = (depth * w, 0, 0, w), layer 2 = (rgb * w, w).
layout(location = 0) out vec4 out_color0;
layout(location = 1) out vec4 out_color1;
const float GAUSS_FALLOFF = 2.0;  // weight exp(-GAUSS_FALLOFF * r^2), r = 1 at the disc edge
// The depth band itself is added to the front surface by the visibility pass.

uniform sampler2D Lyr;  // the visibility pass's layer 0
flat in float EyeDepth;
flat in vec3 SplatColor;

void main() {
    if (gl_FragCoord.x >= float(WidthF) || gl_FragCoord.y >= float(HeightF)) discard;
    vec2 offset = SplatSquareOffset();
    float r2 = dot(offset, offset);
    if (r2 > 1.0) discard;
    float front = texelFetch(Lyr, ivec2(gl_FragCoord.xy), 0).r;
    if (gl_FragCoord.z > front) discard;  // a surface behind the front one
    float w = exp(-GAUSS_FALLOFF * r2);
    out_color0 = vec4(EyeDepth * w, 0.0, 0.0, w);
    out_color1 = vec4(SplatColor * w, w);
}

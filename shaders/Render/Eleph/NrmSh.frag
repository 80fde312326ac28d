// Elephant normalisation and shading: divides the sums of layers 4 and 5 by their weight and lights the normal by a headlight; writes layer 4 = (eye distance, 0, 0, 1) and layer 5 = (lit rgb, 1), red-tinted when "Occ" = 1, both 0 where no splat fell.
layout(location = 0) out vec4 out_color0;
layout(location = 1) out vec4 out_color1;
const vec3 SKIN_COLOR = vec3(0.86, 0.83, 0.76);    // ivory grey
const vec3 COLLIDED_COLOR = vec3(0.95, 0.08, 0.06); // a collision must show at a glance
const float AMBIENT = 0.28;
const float DIFFUSE = 0.72;
const float SPECULAR = 0.12;
const float SHININESS = 24.0;

uniform sampler2D DptTex;     // layer 4: the depth sums
uniform sampler2D NormalTex;  // layer 5: the normal sums
uniform int Occ;              // 1 when the last collision test found contact

void main() {
    // Each fragment reads only the texel it writes, so the in-place update is well defined.
    ivec2 texel = ivec2(gl_FragCoord.xy);
    vec4 depthSum = texelFetch(DptTex, texel, 0);
    vec4 normalSum = texelFetch(NormalTex, texel, 0);
    if (depthSum.a <= 0.0) {
        out_color0 = vec4(0.0);
        out_color1 = vec4(0.0);
        return;
    }
    vec3 normal = normalSum.xyz / normalSum.a;
    float len = length(normal);
    normal = len > 1e-6 ? normal / len : vec3(0.0, 0.0, 1.0);
    // The light sits at the eye, so it shines along the view axis (+z towards the viewer).
    float facing = max(normal.z, 0.0);
    vec3 base = Occ == 1 ? COLLIDED_COLOR : SKIN_COLOR;
    vec3 lit = base * (AMBIENT + DIFFUSE * facing) + vec3(SPECULAR * pow(facing, SHININESS));
    out_color0 = vec4(depthSum.r / depthSum.a, 0.0, 0.0, 1.0);
    out_color1 = vec4(lit, 1.0);
}

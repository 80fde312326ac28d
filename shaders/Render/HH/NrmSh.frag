// House normalisation: divides the sums of layers 1 and 2 by their weight (alpha) into the house's
// kept layers (HouseFbo): 0 = (eye distance, 0, 0, 1) and 1 = (rgb, 1), both 0 where no splat fell.
layout(location = 0) out vec4 out_color0;
layout(location = 1) out vec4 out_color1;
uniform sampler2D DptTex;  // layer 1: the depth sums
uniform sampler2D ClrTex;  // layer 2: the colour sums

void main() {
    ivec2 texel = ivec2(gl_FragCoord.xy);
    vec4 depthSum = texelFetch(DptTex, texel, 0);
    vec4 colorSum = texelFetch(ClrTex, texel, 0);
    if (depthSum.a <= 0.0) {
        out_color0 = vec4(0.0);
        out_color1 = vec4(0.0);
        return;
    }
    out_color0 = vec4(depthSum.r / depthSum.a, 0.0, 0.0, 1.0);
    out_color1 = vec4(colorSum.rgb / colorSum.a, 1.0);
}

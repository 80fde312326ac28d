#version 130
// House normalisation: divides the sums of layers 1 and 2 by their weight (alpha); writes layer 1 = (eye distance, 0, 0, 1) and layer 2 = (rgb, 1), both 0 where no splat fell.
uniform sampler2D DptTex;
uniform sampler2D ClrTex;

void main() {
    // Each fragment reads only the texel it writes, so the in-place update is well defined.
    ivec2 texel = ivec2(gl_FragCoord.xy);
    vec4 depthSum = texelFetch(DptTex, texel, 0);
    vec4 colorSum = texelFetch(ClrTex, texel, 0);
    if (depthSum.a <= 0.0) {
        gl_FragData[0] = vec4(0.0);
        gl_FragData[1] = vec4(0.0);
        return;
    }
    gl_FragData[0] = vec4(depthSum.r / depthSum.a, 0.0, 0.0, 1.0);
    gl_FragData[1] = vec4(colorSum.rgb / colorSum.a, 1.0);
}

#version 130
// A kept capture layer (KeepLyrSh.frag) back in the layer format: depths from their shares,
// g = 1 and a = 0 where covered, 0 where the kept pixel is empty.
uniform sampler2DArray Kept;
uniform int KeptLayer;
uniform float KeepNear;
uniform float KeepSpan;

void main() {
    vec2 kept = texelFetch(Kept, ivec3(ivec2(gl_FragCoord.xy), KeptLayer), 0).rg;
    if (kept.r <= 0.0) {
        gl_FragData[0] = vec4(0.0);
    } else {
        gl_FragData[0] = vec4(KeepNear + kept.r * KeepSpan, 1.0, KeepNear + kept.g * KeepSpan, 0.0);
    }
}

// Keeping a capture layer compactly (RG16UI): its two depths as 65535ths of the ray distances
// [KeepNear, KeepNear + KeepSpan] the collision camera can see, with 0 kept for an empty pixel.
// A capture layer has g = 1 and a = 0 where covered and is 0 elsewhere, so nothing is lost
// but depth below a 65535th of the span. Rounded to the nearest step, as a 16-bit normalised
// layer would store it.
layout(location = 0) out uvec4 out_kept;
uniform sampler2D Lyr;

uint Steps(float depth) {
    float share = clamp((depth - KeepNear) / KeepSpan, 0.0, 1.0);
    return uint(clamp(floor(share * KEPT_STEPS + 0.5), 1.0, KEPT_STEPS));
}

void main() {
    vec4 layer = texelFetch(Lyr, ivec2(gl_FragCoord.xy), 0);
    out_kept = layer.g > 0.5 ? uvec4(Steps(layer.r), Steps(layer.b), 0u, 0u) : uvec4(0u);
}

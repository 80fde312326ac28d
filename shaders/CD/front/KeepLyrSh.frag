// Keeping a capture layer compactly (RG16): its two depths as shares of the ray distances
// [KeepNear, KeepNear + KeepSpan] the collision camera can see, with 0 kept for an empty pixel.
// A capture layer has g = 1 and a = 0 where covered and is 0 elsewhere, so nothing is lost
// but depth below a 65535th of the span.
layout(location = 0) out vec4 out_color;
uniform sampler2D Lyr;

const float SMALLEST = 1.0 / 65535.0;  // the first step above "empty"

float Share(float depth) {
    return clamp((depth - KeepNear) / KeepSpan, SMALLEST, 1.0);
}

void main() {
    vec4 layer = texelFetch(Lyr, ivec2(gl_FragCoord.xy), 0);
    out_color = layer.g > 0.5 ? vec4(Share(layer.r), Share(layer.b), 0.0, 0.0) : vec4(0.0);
}

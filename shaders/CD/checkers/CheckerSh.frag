#version 130
// Checker: survives where both layers cover and their slabs come within ratio, or where either is marked inside.
uniform sampler2D Lyr1;
uniform sampler2D Lyr2;

void main() {
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    vec4 a = texelFetch(Lyr1, pixel, 0);
    vec4 b = texelFetch(Lyr2, pixel, 0);
    bool marked = (a.g > 0.5 && a.a >= 1.5) || (b.g > 0.5 && b.a >= 1.5);
    bool touching = a.g > 0.5 && b.g > 0.5 && min(a.r, a.b) <= max(b.r, b.b) + ratio &&
                    min(b.r, b.b) <= max(a.r, a.b) + ratio;
    if (!marked && !touching) discard;
    gl_FragData[0] = vec4(1.0);
}

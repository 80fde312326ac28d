#version 130
// FrontBack: survives for a house splat within "ratio" of the elephant's depth span (Lyr1 farthest, Lyr2 nearest).
uniform sampler2D Lyr1;
uniform sampler2D Lyr2;

void main() {
    float depth;
    float closeness;
    if (!SplatDepth(PixelRay(), depth, closeness)) discard;
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    vec4 farthest = texelFetch(Lyr1, pixel, 0);
    vec4 nearest = texelFetch(Lyr2, pixel, 0);
    if (farthest.g < 0.5 && nearest.g < 0.5) discard;
    float lo = 1e30;
    float hi = -1e30;
    if (farthest.g > 0.5) {
        lo = min(farthest.r, farthest.b);
        hi = max(farthest.r, farthest.b);
    }
    if (nearest.g > 0.5) {
        lo = min(lo, min(nearest.r, nearest.b));
        hi = max(hi, max(nearest.r, nearest.b));
    }
    if (depth < lo - ratio || depth > hi + ratio) discard;
    gl_FragData[0] = vec4(1.0);
}

// Peel pass 1: nearest fragment behind PrevLyr; house: only within the elephant pair's span, g = 2 when inside the pair.
layout(location = 0) out vec4 out_color;
const float FACING_MIN = 0.05;  // |mean facing| that tells an entry sheet from an exit sheet

uniform int obj;            // the model drawn: 1 the house, 2 the elephant (render/binding.h)
uniform int UseTexture;     // 1 after the first peel: PrevLyr holds the previous layer
uniform sampler2D PrevLyr;  // the model's previous finished layer
uniform sampler2D Obj1LyrA;  // the elephant's older current layer (nearer)
uniform sampler2D Obj1LyrB;  // its newer one (farther)

void main() {
    float depth;
    float closeness;
    if (!SplatDepth(PixelRay(), depth, closeness)) discard;
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    if (UseTexture == 1) {
        // Only what lies strictly behind the previous layer's far side: every walk ends.
        vec4 previous = texelFetch(PrevLyr, pixel, 0);
        if (previous.g < 0.5 || depth <= max(previous.r, previous.b) + DepthSlack(depth)) discard;
    }
    float mark = 1.0;
    if (obj == 1) {
        // House surfaces in front of or behind the elephant's pair cannot touch it here.
        vec4 a = texelFetch(Obj1LyrA, pixel, 0);
        vec4 b = texelFetch(Obj1LyrB, pixel, 0);
        if (a.g < 0.5) discard;
        float hi = b.g > 0.5 ? max(b.r, b.b) : max(a.r, a.b);
        if (depth < min(a.r, a.b) - ratio || depth > hi + ratio) discard;
        // Between a sheet facing the eye and the next one facing away lies the body.
        if (b.g > 0.5 && a.a < -FACING_MIN && b.a > FACING_MIN && depth > max(a.r, a.b) &&
            depth < min(b.r, b.b)) {
            mark = 2.0;
        }
    }
    gl_FragDepth = depth / DEPTH_RANGE;
    out_color = vec4(depth, mark, 0.0, 0.0);
}

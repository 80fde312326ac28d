// Peel pass 2: the mark of this fragment, bit floor((depth - near) / MARK_STEP) of MarkBits,
// as a channel of 1 in the mark layers. A pass writes the MARK_TARGETS layers from
// MarkFirstBit / 4 on; every channel keeps the largest value drawn (GL_MAX), so the marks of
// all fragments merge as an exact OR in any order.
uniform sampler2D FrontLyr;
uniform int MarkFirstBit;
layout(location = 0) out vec4 out_marks0;
layout(location = 1) out vec4 out_marks1;
layout(location = 2) out vec4 out_marks2;
layout(location = 3) out vec4 out_marks3;
#if MARK_TARGETS > 4
layout(location = 4) out vec4 out_marks4;
layout(location = 5) out vec4 out_marks5;
layout(location = 6) out vec4 out_marks6;
layout(location = 7) out vec4 out_marks7;
#endif

// Channel (bit - 4 * layer) of the given layer of this pass is 1, all others 0.
vec4 MarkLayer(int bit, int layer) {
    return vec4(equal(ivec4(bit - 4 * layer), ivec4(0, 1, 2, 3)));
}

void main() {
    float depth;
    float closeness;
    if (!SplatDepth(PixelRay(), depth, closeness)) discard;
    vec4 near = texelFetch(FrontLyr, ivec2(gl_FragCoord.xy), 0);
    if (near.g < 0.5 || depth < near.r - DepthSlack(depth)) discard;
    int bit = int(max(depth - near.r, 0.0) / MARK_STEP) - MarkFirstBit;
    if (bit < 0 || bit >= 4 * MARK_TARGETS || bit + MarkFirstBit >= MARK_BITS) discard;
    out_marks0 = MarkLayer(bit, 0);
    out_marks1 = MarkLayer(bit, 1);
    out_marks2 = MarkLayer(bit, 2);
    out_marks3 = MarkLayer(bit, 3);
#if MARK_TARGETS > 4
    out_marks4 = MarkLayer(bit, 4);
    out_marks5 = MarkLayer(bit, 5);
    out_marks6 = MarkLayer(bit, 6);
    out_marks7 = MarkLayer(bit, 7);
#endif
}

// Peel pass 3: red = thickness of the sheet, the run of marked steps from the near side (one empty step bridged).
layout(location = 0) out vec4 out_color;
uniform usampler2D LayersMap;

bool Marked(uvec4 marks, int index) {
    if (index >= 128) return false;
    int word = index / 32;
    uint bits = word == 0 ? marks.x : (word == 1 ? marks.y : (word == 2 ? marks.z : marks.w));
    return ((bits >> uint(index - 32 * word)) & 1u) != 0u;
}

void main() {
    uvec4 marks = texelFetch(LayersMap, ivec2(gl_FragCoord.xy), 0);
    int run = 0;
    if (marks != uvec4(0u)) {
        while (run < 128 && (Marked(marks, run) || Marked(marks, run + 1))) ++run;
    }
    out_color = vec4(float(run) * MARK_STEP, 0.0, 0.0, 0.0);
}

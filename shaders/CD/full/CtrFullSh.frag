// Peel pass 3: red = thickness of the sheet, the run of marked steps from the near side (one
// empty step bridged). No mark at all gives no run: steps 0 and 1 are then empty.
layout(location = 0) out vec4 out_color;
uniform sampler2DArray MarkLayers;

bool Marked(ivec2 pixel, int index) {
    if (index >= MARK_BITS) return false;
    int layer = index / 4;
    return texelFetch(MarkLayers, ivec3(pixel, layer), 0)[index - 4 * layer] > 0.5;
}

void main() {
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    int run = 0;
    while (run < MARK_BITS && (Marked(pixel, run) || Marked(pixel, run + 1))) ++run;
    out_color = vec4(float(run) * MARK_STEP, 0.0, 0.0, 0.0);
}

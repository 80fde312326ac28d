// Capture pass 2: sums (w*depth, w, w*extreme) of the splats within BLEND_WINDOW of the kept one.
layout(location = 0) out vec4 out_color;

uniform int Obj;             // the model drawn: 1 the house, 2 the elephant (render/binding.h)
uniform int front;           // 1 for a front capture, 0 for a back capture
uniform sampler2D FrontLyr;  // pass 1's layer: red the kept extreme, green 1 where covered

void main() {
    float depth;
    float closeness;
    if (!SplatDepth(PixelRay(), depth, closeness)) discard;
    vec4 kept = texelFetch(FrontLyr, ivec2(gl_FragCoord.xy), 0);
    if (kept.g < 0.5) discard;
    // The house's front capture and the elephant's back capture keep the nearest surface.
    bool nearest = (Obj == 1) == (front == 1);
    if (!WithinBlendWindow(nearest ? depth - kept.r : kept.r - depth, depth)) discard;
    float w = 1.0 - 0.9 * closeness;
    out_color = vec4(w * depth, w, w * kept.r, 0.0);
}

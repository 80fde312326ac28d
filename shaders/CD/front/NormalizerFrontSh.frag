// Capture pass 3: r = the kept extreme depth, b = the mean depth of the surface, g = 1, a = 0.
layout(location = 0) out vec4 out_color;
uniform sampler2D Lyr;

void main() {
    out_color = FinishedLayer(texelFetch(Lyr, ivec2(gl_FragCoord.xy), 0));
}

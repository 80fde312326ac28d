// Distance: r = gap between the two slabs (negative when they overlap), g = 1 where it is within ratio.
// Built with the program set, but no pass draws with it.
layout(location = 0) out vec4 out_color;
uniform sampler2D Lyr1;  // the two layers compared (slabs r .. b where g is 1)
uniform sampler2D Lyr2;

void main() {
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    vec4 a = texelFetch(Lyr1, pixel, 0);
    vec4 b = texelFetch(Lyr2, pixel, 0);
    if (a.g < 0.5 || b.g < 0.5) discard;
    float gap = max(min(a.r, a.b) - max(b.r, b.b), min(b.r, b.b) - max(a.r, a.b));
    out_color = vec4(gap, gap <= ratio ? 1.0 : 0.0, 0.0, 1.0);
}

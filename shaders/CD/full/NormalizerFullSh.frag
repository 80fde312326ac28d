// Peel pass 6: the finished layer: r = near, g = 1, b = far, a = 2 when marked inside, else mean facing.
layout(location = 0) out vec4 out_color;
uniform sampler2D Accm1;  // pass 5's first sums: near side, count, facing
uniform sampler2D Accm2;  // its second: far side, mark, depth

void main() {
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    vec4 first = texelFetch(Accm1, pixel, 0);
    vec4 second = texelFetch(Accm2, pixel, 0);
    float count = first.g;
    if (count <= 0.0) {
        out_color = vec4(0.0);
        return;
    }
    float mark = second.g / count;
    out_color = vec4(first.r / count, 1.0, second.r / count,
                          mark >= 1.5 ? 2.0 : first.b / count);
}

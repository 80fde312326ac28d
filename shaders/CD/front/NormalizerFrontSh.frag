#version 130
// Capture pass 3: r = the kept extreme depth, b = the mean depth of the surface, g = 1, a = 0.
uniform sampler2D Lyr;

void main() {
    vec4 sums = texelFetch(Lyr, ivec2(gl_FragCoord.xy), 0);
    if (sums.g <= 0.0) {
        gl_FragData[0] = vec4(0.0);
    } else {
        gl_FragData[0] = vec4(sums.b / sums.g, 1.0, sums.r / sums.g, 0.0);
    }
}

#version 130
// Capture pass 3: r = the kept extreme depth, b = the mean depth of the surface, g = 1, a = 0.
uniform sampler2D Lyr;

void main() {
    gl_FragData[0] = FinishedLayer(texelFetch(Lyr, ivec2(gl_FragCoord.xy), 0));
}

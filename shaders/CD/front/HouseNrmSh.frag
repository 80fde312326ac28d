#version 130
// House capture pass 3: the finished layers of the nearest surface (from FrontSums) and of the
// farthest (from BackSums): r = the extreme depth, b = the surface's mean depth, g = 1, a = 0.
uniform sampler2D FrontSums;
uniform sampler2D BackSums;

void main() {
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    gl_FragData[0] = FinishedLayer(texelFetch(FrontSums, pixel, 0));
    gl_FragData[1] = FinishedLayer(texelFetch(BackSums, pixel, 0));
}

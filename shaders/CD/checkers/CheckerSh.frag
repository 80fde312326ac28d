// Checker: every check of the two-layer test at this pixel, as bits of red: 1 the front pair
// touches, 2 the front pair overlaps, 4 the back pair touches, 8 the back pair overlaps, 16 the
// house's front layer covers, 32 its back layer covers. Alpha 1 proves the pixel was checked;
// green and blue are 0 for the front-back pass to add to.
layout(location = 0) out vec4 out_color;
uniform sampler2D HouseFront;  // slot 2: the sums of the house's nearest surface
uniform sampler2D HouseBack;   // slot 4: those of its farthest surface

void main() {
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    vec4 houseFront = FinishedLayer(texelFetch(HouseFront, pixel, 0));
    vec4 houseBack = FinishedLayer(texelFetch(HouseBack, pixel, 0));
    vec4 elephFront = ElephantLayer(true, pixel);
    vec4 elephBack = ElephantLayer(false, pixel);
    int bits = 0;
    if (LayersTouch(houseFront, elephFront)) bits += 1;
    if (LayersOverlap(houseFront, elephFront, true)) bits += 2;
    if (LayersTouch(houseBack, elephBack)) bits += 4;
    if (LayersOverlap(houseBack, elephBack, false)) bits += 8;
    if (houseFront.g > 0.5) bits += 16;
    if (houseBack.g > 0.5) bits += 32;
    out_color = CheckBits(bits);
}

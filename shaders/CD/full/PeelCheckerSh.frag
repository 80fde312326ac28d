// PeelChecker: the full test's checks at this pixel, as bits of red: 1 the elephant's layer in
// slot 4 and the house's in slot 6 touch, 2 slots 5 and 6 touch, 4 slot 4 covers, 8 slot 5
// covers, 16 slot 6 covers. Alpha 1 proves the pixel was checked.
layout(location = 0) out vec4 out_color;
uniform sampler2D ElephLyrA;  // slot 4
uniform sampler2D ElephLyrB;  // slot 5
uniform sampler2D HouseLyr;   // slot 6

void main() {
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    vec4 a = texelFetch(ElephLyrA, pixel, 0);
    vec4 b = texelFetch(ElephLyrB, pixel, 0);
    vec4 house = texelFetch(HouseLyr, pixel, 0);
    int bits = 0;
    if (LayersTouch(a, house)) bits += 1;
    if (LayersTouch(b, house)) bits += 2;
    if (a.g > 0.5) bits += 4;
    if (b.g > 0.5) bits += 8;
    if (house.g > 0.5) bits += 16;
    out_color = CheckBits(bits);
}

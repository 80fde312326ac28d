#version 130
// Rejector: survives where both cover and the pair does not show one model wholly in front of the other by more than ratio.
uniform sampler2D Lyr1;
uniform sampler2D Lyr2;
uniform int CheckAllBefore;  // 1: Lyr1 = house nearest, Lyr2 = elephant farthest

void main() {
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    vec4 house = texelFetch(Lyr1, pixel, 0);
    vec4 eleph = texelFetch(Lyr2, pixel, 0);
    if (house.g < 0.5 || eleph.g < 0.5) discard;
    bool separated;
    if (CheckAllBefore == 1) {
        separated = max(eleph.r, eleph.b) < min(house.r, house.b) - ratio;
    } else {
        separated = max(house.r, house.b) < min(eleph.r, eleph.b) - ratio;
    }
    if (separated) discard;
    gl_FragData[0] = vec4(1.0);
}

// Layers inset: what the collision camera saw in the last test, as two panels side by side,
// each a scaled copy of the collision layers. The left panel is the front pair the checker
// compares (the elephant's front capture, its farthest surface, against the house's nearest
// surface), the right one the back pair (the elephant's nearest surface against the house's
// farthest). Depth is a grey level, near light, tinted by what lies there; the pixels whose
// bits settled the answer are marked over it.
layout(location = 0) out vec4 out_color;

uniform ivec2 InsetOrigin;  // window pixel of the left panel's lower left corner
uniform ivec2 PanelSize;    // one panel, window pixels
uniform int PanelGap;       // window pixels between the panels
uniform ivec2 LayerSize;    // the collision layers' size
uniform int ShowElephant;   // 1: KeptFront names the elephant's layers
uniform int ShowHouse;      // 1: the house sums and the bits inside Rect are the test's
uniform int PeelMarks;      // 1: the bits are the full test's last peel's, else the checker's
uniform ivec4 Rect;         // the test's layer rectangle (x, y, width, height)
uniform sampler2D HouseFront;  // the sums of the house's nearest surface (slot 2 of the test)
uniform sampler2D HouseBack;   // those of its farthest surface (slot 4)
uniform sampler2D Decision;    // the checks' bits (RGBA8: red n / 255)

const vec3 BACKGROUND = vec3(0.10, 0.10, 0.12);
const vec3 GAP = vec3(0.0);
const vec3 ELEPHANT_FRONT = vec3(0.35, 0.65, 1.0);  // blue
const vec3 ELEPHANT_BACK = vec3(1.0, 0.65, 0.25);   // orange
const vec3 HOUSE = vec3(0.85, 0.35, 1.0);           // violet
const vec3 CONTACT = vec3(1.0, 0.0, 0.0);
const vec3 OVERLAP = vec3(0.0, 0.55, 0.0);  // dark: the red marks stand out on it

// Near light, far dark, over the ray distances the kept layers can hold.
float Grey(float depth) {
    float share = clamp((depth - KeepNear) / KeepSpan, 0.0, 1.0);
    return 1.0 - 0.75 * share;
}

void main() {
    ivec2 local = ivec2(gl_FragCoord.xy) - InsetOrigin;
    bool back = local.x >= PanelSize.x + PanelGap;
    if (back) local.x -= PanelSize.x + PanelGap;
    if (local.x < 0 || local.x >= PanelSize.x || local.y < 0 || local.y >= PanelSize.y) {
        out_color = vec4(GAP, 1.0);
        return;
    }
    ivec2 pixel = min(local * LayerSize / PanelSize, LayerSize - 1);
    vec3 colour = BACKGROUND;
    if (ShowElephant == 1) {
        vec4 eleph = ElephantLayer(!back, pixel);
        if (eleph.g > 0.5) colour = (back ? ELEPHANT_BACK : ELEPHANT_FRONT) * Grey(eleph.r);
    }
    bool inRect = all(greaterThanEqual(pixel, Rect.xy)) && all(lessThan(pixel, Rect.xy + Rect.zw));
    if (ShowHouse == 1 && inRect) {
        vec4 sums = back ? texelFetch(HouseBack, pixel, 0) : texelFetch(HouseFront, pixel, 0);
        vec4 house = FinishedLayer(sums);
        // Half and half where both lie: the elephant's outline stays in sight under the points.
        if (house.g > 0.5) colour = mix(colour, HOUSE * Grey(house.r), 0.6);
        int bits = int(texelFetch(Decision, pixel, 0).r * 255.0 + 0.5);
        bool contact;
        bool overlap;
        if (PeelMarks == 1) {
            contact = (bits & 3) != 0;
            overlap = false;
        } else {
            contact = (bits & (back ? 4 : 1)) != 0;
            overlap = (bits & (back ? 8 : 2)) != 0;
        }
        if (contact) {
            colour = CONTACT;
        } else if (overlap) {
            colour = OVERLAP;
        }
    }
    out_color = vec4(colour, 1.0);
}

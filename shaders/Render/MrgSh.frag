// Merge: per pixel the nearer of the house (its kept layers 0, 1 of HouseFbo: depth r with coverage a, rgb) and the elephant (layers 4, 5: the same) wins; empty pixels show the background; with "Occ" = 1 the elephant's silhouette gets a dark red rim.
layout(location = 0) out vec4 out_color;
const vec3 BACKGROUND = vec3(0.42, 0.43, 0.45);  // neutral grey
const vec3 RIM_COLOR = vec3(0.45, 0.0, 0.0);
const int RIM_WIDTH = 2;  // pixels

uniform sampler2D Dpt1Tex;  // the house's kept depth layer
uniform sampler2D Clr1Tex;  // and colour layer
uniform sampler2D Dpt2Tex;  // the elephant's depth layer (4)
uniform sampler2D Clr2Tex;  // and shaded colour layer (5)
uniform int Occ;            // 1 when the last collision test found contact
uniform int WindowWidth;  // the viewport the merge fills, in pixels
uniform int WindowHeight;

// True where the elephant covers the pixel and no house surface lies in front of it.
bool ElephWins(ivec2 texel) {
    vec4 house = texelFetch(Dpt1Tex, texel, 0);
    vec4 eleph = texelFetch(Dpt2Tex, texel, 0);
    return eleph.a > 0.0 && (house.a <= 0.0 || eleph.r <= house.r);
}

void main() {
    // The layers have a size of their own: each window pixel reads the texel at its place.
    vec2 place = gl_FragCoord.xy / vec2(float(WindowWidth), float(WindowHeight));
    ivec2 texel = ivec2(place * vec2(textureSize(Dpt1Tex, 0)));
    if (ElephWins(texel)) {
        vec3 color = texelFetch(Clr2Tex, texel, 0).rgb;
        if (Occ == 1) {
            ivec2 last = textureSize(Dpt2Tex, 0) - 1;
            bool edge = false;
            for (int i = 0; i < 4; ++i) {
                ivec2 step = ivec2(i == 0 ? 1 : (i == 1 ? -1 : 0), i == 2 ? 1 : (i == 3 ? -1 : 0));
                edge = edge || !ElephWins(clamp(texel + RIM_WIDTH * step, ivec2(0), last));
            }
            if (edge) color = RIM_COLOR;
        }
        out_color = vec4(color, 1.0);
    } else if (texelFetch(Dpt1Tex, texel, 0).a > 0.0) {
        out_color = vec4(texelFetch(Clr1Tex, texel, 0).rgb, 1.0);
    } else {
        out_color = vec4(BACKGROUND, 1.0);
    }
}

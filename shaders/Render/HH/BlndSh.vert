// House accumulation, vertex stage: the same splat as the visibility pass, with its eye distance and colour for summing into layers 1 (depth) and 2 (colour).
in vec4 color;  // r, g, b as the bytes 0 .. 255 (the fourth unused)
flat out float EyeDepth;
flat out vec3 SplatColor;

void main() {
    float radius;
    vec4 eye = ProjectHouseSplat(view_matrix * model_matrix, radius);
    EyeDepth = -eye.z;
    SplatColor = color.rgb * (1.0 / 256.0);
}

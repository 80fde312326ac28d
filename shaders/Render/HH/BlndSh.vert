#version 130
// House accumulation, vertex stage: the same splat as the visibility pass, with its eye distance and colour for summing into layers 1 (depth) and 2 (colour).
const float SPLAT_SCALE = 15.0;        // world radius = SPLAT_SCALE * SplatRad * model scale
const float MAX_SPLAT_FRACTION = 0.25; // largest splat diameter as a share of the target size

uniform mat4 model_matrix;
uniform mat4 view_matrix;
uniform mat4 projection_matrix;
uniform int WidthV;
uniform int HeightV;
in vec3 in_position;
in vec4 color;
in float SplatRad;
out float EyeDepth;
out vec3 SplatColor;

void main() {
    float radius = SPLAT_SCALE * SplatRad * length(model_matrix[0].xyz);
    vec4 eye = view_matrix * model_matrix * vec4(in_position, 1.0);
    gl_Position = projection_matrix * eye;
    float diameter = radius * projection_matrix[1][1] * float(HeightV) / max(-eye.z, 1e-4);
    gl_PointSize = clamp(diameter, 1.0, MAX_SPLAT_FRACTION * float(max(WidthV, HeightV)));
    EyeDepth = -eye.z;
    SplatColor = color.rgb;
}

#version 130
// Elephant accumulation, vertex stage: the same splat as the visibility pass, with its eye distance and eye-space normal for summing into layers 4 (depth) and 5 (normal).
const float SPLAT_SCALE = 1.5;         // world radius = SPLAT_SCALE * SplatRad * model scale
const float MAX_SPLAT_FRACTION = 0.25; // largest splat diameter as a share of the target size

uniform mat4 model_matrix;
uniform mat4 view_matrix;
uniform mat4 projection_matrix;
uniform int WidthV;
uniform int HeightV;
in vec3 in_position;
in vec3 nvec;
in float SplatRad;
out float EyeDepth;
out vec3 EyeNormal;

void main() {
    float radius = SPLAT_SCALE * SplatRad * length(model_matrix[0].xyz);
    mat4 modelView = view_matrix * model_matrix;
    vec4 eye = modelView * vec4(in_position, 1.0);
    gl_Position = projection_matrix * eye;
    // Rotations and a uniform scale only: the upper 3x3 carries normals once renormalised.
    // Splats of the far side would blend into thin parts (ears, trunk, tail) from behind.
    vec3 normal = normalize(mat3(modelView) * nvec);
    if (dot(normal, -eye.xyz) < 0.0) gl_Position = vec4(0.0, 0.0, 2.0, 1.0);  // clipped away
    float diameter = radius * projection_matrix[1][1] * float(HeightV) / max(-eye.z, 1e-4);
    gl_PointSize = clamp(diameter, 1.0, MAX_SPLAT_FRACTION * float(max(WidthV, HeightV)));
    EyeDepth = -eye.z;
    EyeNormal = normal;
}

// Elephant accumulation, vertex stage: the same splat as the visibility pass, with its eye distance and eye-space normal for summing into layers 4 (depth) and 5 (normal).
flat out float EyeDepth;
flat out vec3 EyeNormal;

void main() {
    mat4 modelView = view_matrix * model_matrix;
    float radius;
    vec4 eye = ProjectDisplaySplat(ELEPH_SPLAT_SCALE, modelView, radius);
    EyeNormal = CullBackFacingSplat(modelView, eye);
    EyeDepth = -eye.z;
}

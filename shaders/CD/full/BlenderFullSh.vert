// Peel pass 5: the same splats as pass 1, with their eye-space normals.
flat out vec3 splat_normal;

void main() {
    ProjectSplatBall();
    splat_normal = normalize(mat3(view_matrix * model_matrix) * nvec);
}

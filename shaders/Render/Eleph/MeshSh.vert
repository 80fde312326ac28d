// Elephant mesh, vertex stage: projects the triangles of the mesh and passes the eye-space normal; a reference rendering, drawn by no pass of the frame.
out vec3 EyeNormal;

void main() {
    mat4 modelView = view_matrix * model_matrix;
    gl_Position = projection_matrix * modelView * vec4(in_position, 1.0);
    EyeNormal = mat3(modelView) * nvec;
}

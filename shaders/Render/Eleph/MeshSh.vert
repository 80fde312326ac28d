#version 130
// Elephant mesh, vertex stage: projects the triangles of the mesh and passes the eye-space normal; a reference rendering, drawn by no pass of the frame.
uniform mat4 model_matrix;
uniform mat4 view_matrix;
uniform mat4 projection_matrix;
in vec3 in_position;
in vec3 nvec;
out vec3 EyeNormal;

void main() {
    mat4 modelView = view_matrix * model_matrix;
    gl_Position = projection_matrix * modelView * vec4(in_position, 1.0);
    EyeNormal = mat3(modelView) * nvec;
}

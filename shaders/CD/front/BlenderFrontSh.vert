#version 130
// CD/front/BlenderFront: placeholder that projects the model's points; its pass gives it the working shader.
uniform mat4 model_matrix;
uniform mat4 view_matrix;
uniform mat4 projection_matrix;
uniform int WidthV;
uniform int HeightV;
in vec3 in_position;

void main() {
    gl_Position = projection_matrix * view_matrix * model_matrix * vec4(in_position, 1.0);
    gl_PointSize = 1.0 + 1e-6 * float(WidthV + HeightV);
}

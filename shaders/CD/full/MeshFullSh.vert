// Elephant peel under the fitted camera: its faces as they are, each fragment with its
// eye-space point, which lies on the pixel's ray.
out vec3 eye_point;

void main() {
    vec4 eye = view_matrix * model_matrix * vec4(in_position, 1.0);
    eye_point = eye.xyz;
    gl_Position = projection_matrix * eye;
}

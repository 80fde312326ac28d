#version 130
// Layers: r,b = depth slab [min(r,b), max(r,b)] along the pixel ray in world units, g = 1 covered / 0 empty, a >= 1.5 marks "inside the other model", else the slab's mean facing (-1 = towards the eye).
// Checker: the screen quad.
in vec3 in_position;

void main() {
    gl_Position = vec4(in_position, 1.0);
}

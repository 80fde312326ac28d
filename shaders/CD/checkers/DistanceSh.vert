// Distance: the screen quad.

void main() {
    gl_Position = vec4(in_position, 1.0);
}

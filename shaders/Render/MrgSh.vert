// Merge, vertex stage: passes the screen quad through.

void main() {
    gl_Position = vec4(in_position, 1.0);
}

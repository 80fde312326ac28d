// Layers inset, vertex stage: the screen quad, which the viewport limits to the inset.

void main() {
    gl_Position = vec4(in_position, 1.0);
}

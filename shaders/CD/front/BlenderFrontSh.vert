// Capture pass 2: the same splats as pass 1.

void main() {
    ProjectSplatBall();
}

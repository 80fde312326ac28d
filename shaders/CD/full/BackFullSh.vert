// Peel pass 4: the same splats as pass 1.

void main() {
    ProjectSplatBall();
}

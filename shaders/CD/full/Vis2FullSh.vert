// House-only peel pass 1: the house's splats.

void main() {
    ProjectSplatBall();
}

// House capture pass 2: the same balls as pass 1.

void main() {
    ProjectSplatBall();
}

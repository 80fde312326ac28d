// House capture pass 1: the near house points as balls.

void main() {
    ProjectSplatBall();
}

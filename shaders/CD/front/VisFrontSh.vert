// Capture pass 1: the splats of one model as balls.

void main() {
    ProjectSplatBall();
}

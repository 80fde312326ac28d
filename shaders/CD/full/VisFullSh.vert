// Peel pass 1: the splats of one model.

void main() {
    ProjectSplatBall();
}

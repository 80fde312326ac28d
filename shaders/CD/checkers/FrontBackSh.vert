#version 130
// FrontBack: the house's splats.

void main() {
    ProjectSplatBall();
}

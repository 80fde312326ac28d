#include "app/startup.h"
#include "gl_fixture.h"

int main(int argc, char** argv) {
    return RunGLTests(argc, argv, InitScene);
}

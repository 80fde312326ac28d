#include "app/input.h"

#include <GL/glew.h>
// glew.h must come before any other GL header.
#include <GL/freeglut.h>

#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>

#include "app/app_state.h"
#include "app/layers_view.h"
#include "app/solid_move.h"
#include "app/status_line.h"
#include "cd/cd_state.h"
#include "cd/dispatch.h"
#include "model/model_state.h"
#include "render/camera.h"
#include "render/display.h"
#include "render/programs.h"
#include "render/render_state.h"

// Counts the inputs the handlers took (written by HandleKey and HandleMouseDrag only). A
// frame's timer that finds a newer input than its frame saw leaves the handlers off: that
// input's own frame turns them on.
static int InputSerial = 0;

// The tilt of the turn axis and the camera offsets, with the constant 3.14 the controls
// were tuned with.
static float TiltRadians() {
    return static_cast<float>(ViewTilt * 3.14 / 180.0);
}

static void ReleaseBindings() {
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    SelectProgram(0);
}

void MoveView(const float u[3]) {
    const float t = TiltRadians();
    const glm::vec3 v(u[0], std::cos(t) * u[1] + std::sin(t) * u[2],
                      std::cos(t) * u[2] - std::sin(t) * u[1]);
    const glm::mat4 view = glm::translate(glm::mat4(1.0f), v) * MatrixFromArray(ViewMatrix);
    MatrixToArray(view, ViewMatrix);
    SetDisplayViewUniforms();
    ViewDirty = true;
    ReleaseBindings();
    glutPostRedisplay();
}

// Conjugating with the view makes v a move along eye-space axes.
static void MoveElephantInEyeSpace(const glm::vec3& v) {
    const glm::mat4 view = MatrixFromArray(ViewMatrix);
    const glm::mat4 model = MatrixFromArray(ElephModelMatrix);
    const glm::mat4 moved =
        ((glm::inverse(view) * glm::translate(glm::mat4(1.0f), v)) * view) * model;
    MatrixToArray(moved, ElephModelMatrix);
}

// A handler only records that the pose moved; the frame loop tests it (RunPendingTest), so no
// GPU work waits inside a window-system callback and any frame loop can drive the same code.
static void TestCurrentPose() {
    TestPending = true;
}

// The pose a solid move resolved to.
static void PlaceElephant(const CollisionPose& pose) {
    ElephFrame = pose.frame;
    std::memcpy(ElephModelMatrix, pose.model, sizeof(ElephModelMatrix));
}

bool RunPendingTest(CollisionTestRecord* tested) {
    if (!TestPending) return false;
    TestPending = false;
    if (SolidMovePending()) PlaceElephant(ResolvePendingSolidMove(CurrentElephPose()));
    const CollisionPose pose = CurrentElephPose();
    // A solid move has tested the pose it ended in: that record is its answer.
    CollisionTestRecord record;
    if (!TakeSolidRecord(pose, &record)) record = RunCollisionTest(pose);
    NoteDisplayedPoseTest(pose, record);
    Collided = record.answer;
    NoteCollisionTest(record);
    NoteInsetTest(record, ElephFrame);
    if (tested != nullptr) *tested = record;
    return true;
}

void DrawProgramFrame() {
    RunPendingTest();
    DisplayFrame();
}

void StepElephant(int code) {
    if (LogEnabled) TimeLog << "in " << code << "\n" << std::flush;
    static const glm::vec3 axes[7] = {{0, 0, 0},  {1, 0, 0}, {-1, 0, 0}, {0, 1, 0},
                                      {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    if (SolidOn) PlaceElephant(NoteSolidMove(SolidTranslation, CurrentElephPose()));
    MoveElephantInEyeSpace(-5.0f * StepSize * axes[code]);
    TestCurrentPose();
    glutPostRedisplay();
}

void WalkElephant() {
    if (SolidOn) PlaceElephant(NoteSolidMove(SolidWalk, CurrentElephPose()));
    ElephFrame = ElephFrame + 1;
    if (ElephFrame == 49) ElephFrame = 1;
    const glm::vec4 d = (MatrixFromArray(ViewMatrix) * MatrixFromArray(ElephModelMatrix)) *
                        glm::vec4(ForwardAxis[0], ForwardAxis[1], ForwardAxis[2], ForwardAxis[3]);
    MoveElephantInEyeSpace(1.5f * StepSize * glm::vec3(d.x, d.y, d.z));
    TestCurrentPose();
    glutPostRedisplay();
}

static glm::mat4 DragRotation(int x) {
    const float degrees = static_cast<float>((x - LastMouseX) * 0.1);
    const float t = TiltRadians();
    const glm::vec3 axis(0.0f, std::cos(t), std::sin(t));
    return glm::rotate(glm::mat4(1.0f), degrees * DegreesToRadians, axis);
}

void TurnView(int x) {
    MatrixToArray(DragRotation(x) * MatrixFromArray(ViewMatrix), ViewMatrix);
    SetDisplayViewUniforms();
    ViewDirty = true;
}

void TurnElephant(int x) {
    const glm::mat4 rotation = DragRotation(x);
    if (SolidOn) PlaceElephant(NoteSolidMove(SolidTurn, CurrentElephPose(), rotation));
    MatrixToArray(rotation * MatrixFromArray(ElephModelMatrix), ElephModelMatrix);
    TestCurrentPose();
}

static void ResetScene() {
    InitCamera();
    ElephFrame = 1;
    Collided = false;
    TestPending = false;
    DropSolidMove();
    ViewDirty = true;
    NotePoseReset();
    NoteInsetReset();
    glutPostRedisplay();
}

void ApplyKey(unsigned char key, bool shiftAlone) {
    const float h = StepSize;
    // Upper and lower case act the same: only the modifier test decides.
    const unsigned char lower = (key >= 'A' && key <= 'Z') ? key - 'A' + 'a' : key;
    float u[3] = {0, 0, 0};
    int code = 0;
    switch (lower) {
        case ' ':
            WalkElephant();
            break;
        case 'a':
            u[0] = h;
            code = 1;
            break;
        case 'd':
            u[0] = -h;
            code = 2;
            break;
        case 'e':
            u[1] = -h;
            code = 4;
            break;
        case 'x':
            u[1] = h;
            code = 3;
            break;
        case 'w':
            u[2] = h;
            code = 5;
            break;
        case 's':
            u[2] = -h;
            code = 6;
            break;
        case 'p':
            TimeLog << "(" << TotalTestTime / TestCount << ") " << TotalTestTime << " " << TestCount
                    << "\n"
                    << std::flush;
            break;
        case 'r':
            ResetScene();
            return;
        case 'h':
            StatusLineOn = !StatusLineOn;
            break;
        case 'l':
            LayersInsetOn = !LayersInsetOn;
            break;
        case 'c':
            SetSolidMode(!SolidOn);
            break;
        default:
            break;
    }
    if (code != 0) {
        if (shiftAlone) {
            MoveView(u);
        } else {
            StepElephant(code);
        }
        return;
    }
    glutPostRedisplay();
}

void HandleKey(unsigned char key, int x, int y) {
    (void)x;
    (void)y;
    glutKeyboardFunc(nullptr);
    ++InputSerial;
    ApplyKey(key, glutGetModifiers() == GLUT_ACTIVE_SHIFT);
}

bool ReplayKey(unsigned char key, CollisionTestRecord* tested) {
    ApplyKey(key, false);
    return RunPendingTest(tested);
}

bool ReplayTurn(int dx, CollisionTestRecord* tested) {
    const int x = static_cast<int>(LastMouseX) + dx;
    TurnElephant(x);
    LastMouseX = x;
    return RunPendingTest(tested);
}

void HandleMouseButton(int button, int state, int x, int y) {
    (void)state;
    (void)y;
    if (button != GLUT_LEFT_BUTTON) return;
    LastMouseX = x;
    DragTurnsView = glutGetModifiers() == GLUT_ACTIVE_SHIFT;
}

void HandleMouseDrag(int x, int y) {
    (void)y;
    glutMotionFunc(nullptr);
    ++InputSerial;
    if (DragTurnsView) {
        TurnView(x);
    } else {
        TurnElephant(x);
    }
    ReleaseBindings();
    glutPostRedisplay();
    LastMouseX = x;
}

void ArmInput() {
    glutKeyboardFunc(HandleKey);
    glutMotionFunc(HandleMouseDrag);
}

void (*InputArmer)() = ArmInput;

static void ArmInputNow(int serialAtFrame) {
    if (serialAtFrame != InputSerial) return;
    InputArmer();
}

// A handler turns itself off until the frame it asks for is drawn; that frame ends with it
// still off, so input that came while the frame was tested and drawn is taken from the window
// system before the timer runs, and dropped. Input after that is the next frame's.
void RearmInput() {
    glutTimerFunc(0, ArmInputNow, InputSerial);
}

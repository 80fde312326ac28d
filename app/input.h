// Keyboard and mouse: movement keys push the elephant in the camera's frame (or, with Shift
// alone, move the camera), space walks it, a horizontal drag turns it or the camera.
#pragma once

struct CollisionTestRecord;

// The keyboard handler: the key as ApplyKey takes it, with Shift alone as GLUT reports it.
void HandleKey(unsigned char key, int x, int y);
// What a key does to the program's state (the Keys table of the README), whatever delivered
// it: the handler, or a tool replaying a key string. A move leaves its test pending.
void ApplyKey(unsigned char key, bool shiftAlone);
// One key of a replayed string as the program takes it in a frame of its own: ApplyKey
// without Shift (a capital is the same key, as the handler takes it without the Shift bit),
// then the test that frame runs. True, with the test's record in *tested when given, when the
// key moved the elephant and so ran a test. The replaying tools share it, so a replayed walk
// is the program's walk.
bool ReplayKey(unsigned char key, CollisionTestRecord* tested = nullptr);
// A left drag of dx pixels without Shift, as the handler takes it in a frame of its own: the
// elephant's turn, then its test (what ReplayKey is for keys).
bool ReplayTurn(int dx, CollisionTestRecord* tested = nullptr);
void HandleMouseButton(int button, int state, int x, int y);
void HandleMouseDrag(int x, int y);
// Registers the keyboard and motion handlers again, once the window system has handed over
// the input that came while the frame was tested and drawn: the display's frame-done hook.
// One key and one drag movement are taken per drawn frame; later ones are dropped meanwhile.
void RearmInput();
// Registers HandleKey and HandleMouseDrag now.
void ArmInput();
// What RearmInput's timer calls: ArmInput, or a program's own handlers around them (set once
// by main before the event loop).
extern void (*InputArmer)();

// The collision test of the pose the handlers last moved the elephant to, when one is pending:
// Collided and the status line get its answer, and *tested its record when given. The frame
// loop runs it before each frame. True when a test ran.
bool RunPendingTest(CollisionTestRecord* tested = nullptr);
// The program's display callback: RunPendingTest, then DisplayFrame.
void DrawProgramFrame();

// Shifts the scene in eye space by -u, as the camera sees its own move by u.
void MoveView(const float u[3]);
// Moves the elephant five steps along an eye-space axis (codes 1 to 6); the next frame tests it.
void StepElephant(int code);
// Next animation frame and 1.5 steps along the elephant's own forward axis; the next frame
// tests it.
void WalkElephant();
// 0.1 degree per pixel since LastMouseX about the (tilted) vertical axis.
void TurnView(int x);
void TurnElephant(int x);

// The process-wide state through which all subsystems share the scene, the GL objects and
// the last collision answer. Everything runs on the one thread of the GLUT event loop.
#pragma once

#include <GL/glew.h>

#include <fstream>

#include "app/settings.h"

// Window and the full-size render targets (targets and size uniforms keep the start size).
extern int WindowWidth;
extern int WindowHeight;

// The GPU program last made current; only SelectProgram changes it.
extern GLuint ActiveProgram;

// One program per shader pair.
extern GLuint CheckerProgram;
extern GLuint RejectorProgram;
extern GLuint DistanceProgram;
extern GLuint FrontBackProgram;
extern GLuint VisFrontProgram;
extern GLuint BlenderFrontProgram;
extern GLuint NormalizerFrontProgram;
extern GLuint VisFullProgram;
extern GLuint LyrFullProgram;
extern GLuint CtrFullProgram;
extern GLuint BackFullProgram;
extern GLuint BlenderFullProgram;
extern GLuint NormalizerFullProgram;
extern GLuint Vis2FullProgram;
extern GLuint HHVisProgram;
extern GLuint HHBlndProgram;
extern GLuint HHNrmProgram;
extern GLuint ElephVisProgram;
extern GLuint ElephBlndProgram;
extern GLuint ElephNrmProgram;
extern GLuint ElephMeshProgram;
extern GLuint MrgProgram;

extern std::ofstream TimeLog;  // "time.txt", opened by InitScene only when LogEnabled
extern GLuint OcclusionQuery;  // the one GL_SAMPLES_PASSED query of every checking pass
extern bool ViewDirty;         // the collision programs hold an older "view_matrix"
extern bool Collided;          // answer of the last collision test, shown as "Occ"
extern int ElephFrame;         // current animation frame, 1 to 48
extern float StepSize;         // movement step of keys and animation

extern float HHBoundsMax[3];
extern float HHBoundsMin[3];
extern float HHCenter[3];

// Column-major 4x4 matrices, as glUniformMatrix4fv reads them without transposition.
extern float ViewMatrix[16];
extern float ProjectionMatrix[16];
extern float ElephModelMatrix[16];
extern float ForwardAxis[4];

extern GLuint HHVao;
extern GLuint HHBuffers[6];  // position, color, nvec, SplatRad, Vind, element indices
extern int HHPointCount;

extern GLuint ElephVao;
extern GLuint ElephFrameBuffers[48][2];  // frame f: [f-1][0] positions, [f-1][1] normals
extern GLuint ElephRadiusBuffer;
extern GLuint ElephElementBuffer;
extern int ElephVertexCount;

extern GLuint QuadVao;
extern GLuint QuadVbo;

extern GLuint SceneFbo;
extern GLuint SceneTextures[7];
extern GLuint SceneDepthBuffer;
extern GLuint CountFbo;
extern GLuint CountTexture;

// Draw buffers of the accumulation pass of a peel.
extern const GLenum AccumDrawBuffers[2];

// Statistics of the P key: wall time in ms of every collision test, and their number.
extern double TotalTestTime;
extern int TestCount;

/*
 * Defines the shared state with its values before start-up code runs. GL object names start at 0,
 * which GL never generates for an object, so 0 reads as not created yet.
 */
#include "app/globals.h"

int WindowWidth = 1024;
int WindowHeight = 1024;

GLuint ActiveProgram = 0;

GLuint CheckerProgram = 0;
GLuint RejectorProgram = 0;
GLuint DistanceProgram = 0;
GLuint FrontBackProgram = 0;
GLuint VisFrontProgram = 0;
GLuint BlenderFrontProgram = 0;
GLuint NormalizerFrontProgram = 0;
GLuint VisFullProgram = 0;
GLuint LyrFullProgram = 0;
GLuint CtrFullProgram = 0;
GLuint BackFullProgram = 0;
GLuint BlenderFullProgram = 0;
GLuint NormalizerFullProgram = 0;
GLuint Vis2FullProgram = 0;
GLuint HHVisProgram = 0;
GLuint HHBlndProgram = 0;
GLuint HHNrmProgram = 0;
GLuint ElephVisProgram = 0;
GLuint ElephBlndProgram = 0;
GLuint ElephNrmProgram = 0;
GLuint ElephMeshProgram = 0;
GLuint MrgProgram = 0;

std::ofstream TimeLog;
GLuint OcclusionQuery = 0;
bool ViewDirty = true;
bool Collided = false;
int ElephFrame = 1;
float StepSize = 0.0f;

// The maximum starts below the minimum, an empty box: growing it by a first x of 2 sets both to 2,
// provided coordinates stay within -1000 to 1000.
float HHBoundsMax[3] = {-1000.0f, -1000.0f, -1000.0f};
float HHBoundsMin[3] = {1000.0f, 1000.0f, 1000.0f};
float HHCenter[3] = {0.0f, 0.0f, 0.0f};

// A macro, since one array cannot initialize another; the identity reads the same by rows or
// columns.
#define LAYERCD_IDENTITY \
    { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 }
float ViewMatrix[16] = LAYERCD_IDENTITY;
float ProjectionMatrix[16] = LAYERCD_IDENTITY;
float ElephModelMatrix[16] = LAYERCD_IDENTITY;
#undef LAYERCD_IDENTITY
float ForwardAxis[4] = {0.0f, 0.0f, 0.0f, 0.0f};

GLuint HHVao = 0;
GLuint HHBuffers[6] = {0, 0, 0, 0, 0, 0};
int HHPointCount = 0;

GLuint ElephVao = 0;
GLuint ElephFrameBuffers[48][2] = {};
GLuint ElephRadiusBuffer = 0;
GLuint ElephElementBuffer = 0;
int ElephVertexCount = 0;

GLuint QuadVao = 0;
GLuint QuadVbo = 0;

GLuint SceneFbo = 0;
GLuint SceneTextures[7] = {0, 0, 0, 0, 0, 0, 0};
GLuint SceneDepthBuffer = 0;
GLuint CountFbo = 0;
GLuint CountTexture = 0;

// Given to glDrawBuffers, this sends fragment output 0 to attachment 2 and output 1 to attachment
// 3.
const GLenum AccumDrawBuffers[2] = {GL_COLOR_ATTACHMENT2, GL_COLOR_ATTACHMENT3};

double TotalTestTime = 0.0;
int TestCount = 0;

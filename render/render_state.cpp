/*
 * Gives the render globals their storage and start values, which stand until start-up code has
 * asked the context and created the GL objects. A handle of 0 names no object of the caller's own,
 * and matrices start as the identity.
 */
#include "render/render_state.h"

std::string ShaderDataDir;

int WindowWidth = 1024;
int WindowHeight = 1024;
int LayerWidth = 1024;
int LayerHeight = 1024;
bool TextureBarrierOffered = false;
bool CoreProfile = false;
bool GlesContext = false;
// The least maximum point size that GL lets a context report, so it holds before the real limit is
// read.
float PointSizeLimit = 1.0f;
bool MultiDrawOffered = false;
// An empty rectangle would clip away every pixel if the scissor were on, so the flag below must
// stay false until a real one is stored.
int CollisionScissor[4] = {0, 0, 0, 0};
bool CollisionScissorOn = false;

bool CollisionCameraFitted = LAYERCD_COLLISION_FITTED != 0;
int CollisionLayerWidth = 1024;
int CollisionLayerHeight = 1024;
float CollisionProjectionMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
float CollisionMargin = 0.0f;
float CollisionEyeFromElephant[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
float CollisionViewMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
float CollisionHouseBoxMin[3] = {0.0f, 0.0f, 0.0f};
float CollisionHouseBoxMax[3] = {0.0f, 0.0f, 0.0f};
float CollisionEyeBoxMin[3] = {0.0f, 0.0f, 0.0f};
float CollisionEyeBoxMax[3] = {0.0f, 0.0f, 0.0f};
// Frames count from 1: frame 1 maps to kept layers 2 * (1 - 1) = 0 and 1, while a 0 here would
// give layer -2.
int CollisionElephFrame = 1;
float CollisionElephModel[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
GLuint CollisionFbo = 0;
GLuint CollisionTextures[7] = {};
GLuint CollisionDepthBuffer = 0;
// ShaderText compiles this number into the shaders as MARK_TARGETS, so it must be final before
// BuildPrograms. With 8, the 32 mark layers take 32 / 8 = 4 groups; with 4 they take 8.
int MarkTargets = 8;
GLuint MarkFbo = 0;
GLuint MarkTexture = 0;
GLuint PenetrationFbo = 0;
GLuint PenetrationTexture = 0;
GLuint DecisionFbo = 0;
GLuint DecisionTexture = 0;
GLuint KeptFbo = 0;
GLuint KeptTexture = 0;
float KeepNear = 0.0f;
float KeepSpan = 1.0f;

GLuint ActiveProgram = 0;

// LoadedPrograms keeps the addresses of these handles, not their values, so a program rebuilt
// through such a pointer reaches every user of the global.
GLuint CheckerProgram = 0;
GLuint PenetrationProgram = 0;
GLuint PeelCheckerProgram = 0;
GLuint DistanceProgram = 0;
GLuint HouseVisProgram = 0;
GLuint HouseBlendProgram = 0;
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
GLuint KeepLyrProgram = 0;
GLuint RestoreLyrProgram = 0;
GLuint VisMeshProgram = 0;
GLuint MeshFullProgram = 0;

GLuint QuadVao = 0;
GLuint QuadVbo = 0;

GLuint SceneFbo = 0;
GLuint HouseFbo = 0;
GLuint HouseTextures[2] = {0, 0};
// Starts false so that the first frame draws the house instead of using layers that hold nothing
// yet.
bool HouseLayersKept = false;
bool HouseCacheOn = LAYERCD_HOUSE_CACHE != 0;
GLuint SceneTextures[7] = {0, 0, 0, 0, 0, 0, 0};
GLuint SceneDepthBuffer = 0;
GLuint CopyFbo = 0;
GLuint CopyTextures[2] = {0, 0};

#define LAYERCD_IDENTITY \
    { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 }
float ViewMatrix[16] = LAYERCD_IDENTITY;
float ProjectionMatrix[16] = LAYERCD_IDENTITY;
float ElephModelMatrix[16] = LAYERCD_IDENTITY;
#undef LAYERCD_IDENTITY

int ElephFrame = 1;
bool Collided = false;

void (*FrameDoneHook)() = nullptr;
void (*OverlayHook)() = nullptr;
void (*PresentFrame)() = nullptr;

// Rendering state: the GPU programs, the off-screen targets, the matrices and pose that every
// pass draws with, and what the display shows. Write rules, one per group:
// - WindowWidth, WindowHeight: ReshapeWindow only (the size the display draws into).
// - LayerWidth, LayerHeight: fixed before InitScene (the size of every off-screen layer).
// - TextureBarrierOffered, CoreProfile, GlesContext, MarkTargets: InitScene, from the context
//   (tests clear the first to take the copy path).
// - PointSizeLimit, MultiDrawOffered: InitScene, from the context (DetectDrawLimits); tests and
//   benchmarks may lower the first to draw more splats as quads, or clear the second to take
//   the per-run draws.
// - ActiveProgram: SelectProgram only. Program handles: BuildPrograms only.
// - QuadVao, QuadVbo: CreateScreenQuad; SceneFbo ... HouseTextures: CreateRenderTargets.
// - HouseLayersKept: set by DisplayFrame when it has drawn the house; cleared by whatever
//   changes what the house's layers show: SetProjectionUniforms, SetDisplayViewUniforms,
//   CreateRenderTargets, and DisplayFrame itself after an UploadHH. HouseCacheOn: its build
//   setting; tests and benchmarks may turn it off to compare.
// - CollisionLayerWidth, CollisionLayerHeight, CollisionProjectionMatrix,
//   CollisionEyeFromElephant: FitCollisionCamera, once before CreateRenderTargets.
//   CollisionViewMatrix, CollisionHouseBoxMin/Max, CollisionEyeBoxMin/Max, CollisionElephFrame,
//   CollisionElephModel:
//   PlaceCollisionCamera, before each test.
//   Collision targets: CreateRenderTargets.
// - ProjectionMatrix, ViewMatrix, ElephModelMatrix: InitCamera, then the input handlers;
//   ViewMatrix also the probe tools' RunProbePose (cd/probe_line), a pose's view at a time.
// - ElephFrame, Collided: the input handlers (Collided holds the last collision answer).
// - FrameDoneHook: set once by main before the event loop; DisplayFrame calls it last.
// - OverlayHook: set once by main (or a tool) before drawing; DisplayFrame calls it after the
//   merge, before the swap.
// - PresentFrame: set by the window's opener (app/window.cpp) when the window exists;
//   DisplayFrame calls it after the overlay.
// - ShaderDataDir: set once by main before InitScene.
#pragma once

#include <GL/glew.h>

#include <string>

#ifndef LAYERCD_CHECKER_RATIO
#define LAYERCD_CHECKER_RATIO 0.05f
#endif

// The depth tolerance of the layer checkers in world units: the LAYERCD_CHECKER_RATIO build
// setting, sent to the programs as "ratio".
constexpr float CheckerRatio = LAYERCD_CHECKER_RATIO;
constexpr const char* ShaderRoot = "shaders/";
// The directory ShaderRoot is taken in: empty for the working directory, else a path ending
// in '/'.
extern std::string ShaderDataDir;

extern int WindowWidth;
extern int WindowHeight;

// The layers keep this size whatever the window does: every pass into SceneFbo
// draws at it and the collision programs turn pixels into rays with it, so the collision
// answer is the same at every window size. Only the merge onto the window uses the window's.
extern int LayerWidth;
extern int LayerHeight;

// The context can order a draw's texture reads after the previous draws' writes to the same
// texels (GL 4.5, ARB_texture_barrier or NV_texture_barrier).
extern bool TextureBarrierOffered;
// The context is a core profile: no fixed-function colour clamping, point sprites or alpha test.
extern bool CoreProfile;
// The context is OpenGL ES (or WebGL 2): shaders are compiled as GLSL ES 3.00.
extern bool GlesContext;
// The largest point size the context draws (GL_ALIASED_POINT_SIZE_RANGE), sent to the splat
// programs as "PointSizeMax": a splat that needs more is drawn as an instanced quad.
extern float PointSizeLimit;
// The context has glMultiDrawElements (desktop GL; ES 3.0 has not).
extern bool MultiDrawOffered;

// The layer rectangle (x, y, width, height) that the passes of a collision test draw into and
// read from, while CollisionScissorOn: the pixels that the near house points' balls can cover.
// Written by RunCollisionTest only, for the span of one test.
extern int CollisionScissor[4];
extern bool CollisionScissorOn;

#ifndef LAYERCD_COLLISION_FITTED
#define LAYERCD_COLLISION_FITTED 1
#endif
// The collision passes look through a camera of their own, fitted around the elephant and
// attached to it (LAYERCD_COLLISION_CAMERA=fitted), or through the display's camera at the
// display's layer size (=view), when they see only what the user sees. Its build setting;
// tests and tools may choose the other before InitScene.
extern bool CollisionCameraFitted;

// The collision layers' own size: with the fitted camera, just enough for the elephant's box
// at CollisionPixelSpan per pixel; with the view camera, LayerWidth x LayerHeight.
extern int CollisionLayerWidth;
extern int CollisionLayerHeight;
// Fitted camera: the projection, and the eye seen from the elephant's rigid frame (its pose
// without the scale), world units; the view of a test is CollisionEyeFromElephant times the
// inverse of that frame.
extern float CollisionProjectionMatrix[16];
// How far beyond the elephant's vertices the fitted camera sees (world units): the tolerance,
// the largest splat radii of both models and one pixel.
extern float CollisionMargin;
extern float CollisionEyeFromElephant[16];
extern float CollisionViewMatrix[16];
// World box that holds every house point the test can need: the current frame's box, placed
// and grown by the collision margin. Points outside it are never drawn by a collision pass.
extern float CollisionHouseBoxMin[3];
extern float CollisionHouseBoxMax[3];
// The current frame's box grown by the collision margin, in the fitted camera's eye space (a
// box there too: the camera rides with the elephant). A house point outside it is farther than
// the margin from every vertex of the frame.
extern float CollisionEyeBoxMin[3];
extern float CollisionEyeBoxMax[3];
// The elephant's pose that the collision passes of a test draw (frame 1 to 48, model matrix).
extern int CollisionElephFrame;
extern float CollisionElephModel[16];

extern GLuint ActiveProgram;

// One program per shader pair.
extern GLuint CheckerProgram;
extern GLuint PenetrationProgram;
extern GLuint PeelCheckerProgram;
extern GLuint DistanceProgram;  // built and given "ratio", but no pass draws with it
extern GLuint HouseVisProgram;
extern GLuint HouseBlendProgram;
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
extern GLuint ElephMeshProgram;  // the elephant's faces shaded: no pass of the frame draws it
extern GLuint MrgProgram;
extern GLuint KeepLyrProgram;
extern GLuint RestoreLyrProgram;
extern GLuint VisMeshProgram;
extern GLuint MeshFullProgram;

extern GLuint QuadVao;
extern GLuint QuadVbo;

extern GLuint SceneFbo;
extern GLuint SceneTextures[7];
extern GLuint SceneDepthBuffer;
// The collision passes' layers (seven float layers with a depth buffer), of the collision layer
// size. With the view camera they are SceneFbo's.
extern GLuint CollisionFbo;
extern GLuint CollisionTextures[7];
extern GLuint CollisionDepthBuffer;
// The full test's marks of one peel: MarkBits bits per pixel, one per depth step behind the
// layer's near side, each a channel of an RGBA8 layer of MarkTexture (a 2-D array of the
// collision layer size, sampled on unit 7). A mark pass draws into MarkTargets layers at once
// through MarkFbo (the context's draw buffers allow 8, or at least 4 on ES).
constexpr int MarkBits = 128;
constexpr int MarkLayerCount = MarkBits / 4;
extern int MarkTargets;
// The penetration pass's sums (RGBA32F, PenetrationWidth x PenetrationHeight, drawn through
// PenetrationFbo): each near house point adds to the pixel of its index, rgb the vector that
// carries the elephant's surface past it (0 outside), alpha the largest depth inside the
// elephant (negative: the clearance). Spread over a few hundred pixels, so that points seldom
// wait for each other's blending.
constexpr int PenetrationWidth = 256;
constexpr int PenetrationHeight = 4;
extern GLuint PenetrationFbo;
extern GLuint PenetrationTexture;
extern GLuint MarkFbo;
extern GLuint MarkTexture;
// The findings of the collision test's checking passes, as bits per pixel (RGBA8, the collision
// layer size), which the test reads back in one go: DecisionTexture in DecisionFbo.
extern GLuint DecisionFbo;
extern GLuint DecisionTexture;
// The elephant's kept capture layers under the fitted camera (RG16UI, two per animation frame:
// layer 2 * (frame - 1) the front, the next the back), drawn into through KeptFbo and sampled
// on unit KeptUnit. Empty with the view camera.
constexpr int KeptUnit = 12;
// The unit DecisionTexture is created on (no program samples it).
constexpr int DecisionUnit = 13;
// The elephant's distance volume of the tested frame (cd/eleph_volumes.h), read by the
// penetration pass's vertex stage.
constexpr int ElephVolumeUnit = 15;
extern GLuint KeptFbo;
extern GLuint KeptTexture;
// The ray distances a kept layer can hold: KeepNear to KeepNear + KeepSpan (FitCollisionCamera).
extern float KeepNear;
extern float KeepSpan;
// Copies of up to two layers that a pass draws into and must read from elsewhere: the copy
// of its i-th draw buffer is attachment i of CopyFbo, sampled on unit CopyUnit + i.
constexpr int CopyUnit = 8;
extern GLuint CopyFbo;
extern GLuint CopyTextures[2];
// The house's finished layers (normalised depth, colour) of the last frame that drew it, kept
// apart from the collision passes, which overwrite every layer of SceneFbo: attachments 0 and 1
// of HouseFbo, sampled on units HouseUnit and HouseUnit + 1.
constexpr int HouseUnit = 10;
extern GLuint HouseFbo;
extern GLuint HouseTextures[2];

#ifndef LAYERCD_HOUSE_CACHE
#define LAYERCD_HOUSE_CACHE 1
#endif
// True while HouseTextures show the house for the current view, projection, layer size and
// house data: a frame then draws only the elephant and the merge.
extern bool HouseLayersKept;
extern bool HouseCacheOn;  // false: every frame draws the house (LAYERCD_HOUSE_CACHE=OFF)

// Column-major 4x4 matrices, as glUniformMatrix4fv reads them without transposition.
extern float ViewMatrix[16];
extern float ProjectionMatrix[16];
extern float ElephModelMatrix[16];

extern int ElephFrame;  // current animation frame, 1 to 48
extern bool Collided;   // answer of the last collision test, shown as "Occ"

// Called as the last step of every displayed frame (the program re-arms its input there).
extern void (*FrameDoneHook)();
// Draws over the merged picture in the window's back buffer; null draws nothing.
extern void (*OverlayHook)();
// Shows the frame drawn in the back buffer (the window toolkit's swap, which this layer does
// not know); null shows nothing.
extern void (*PresentFrame)();

/*
 * Defines the storage declared in the header, each global with the value it holds before start-up
 * fills it.
 */
#include "model/model_state.h"

std::string ModelDataDir;

// The maximum starts below the minimum: an empty box, which a single point within 1000 of zero
// widens on both sides.
float HHBoundsMax[3] = {-1000.0f, -1000.0f, -1000.0f};
float HHBoundsMin[3] = {1000.0f, 1000.0f, 1000.0f};
float HHCenter[3] = {0.0f, 0.0f, 0.0f};
float StepSize = 0.0f;

GLuint HHVao = 0;
GLuint HHBuffers[3] = {0, 0, 0};
int HHPointCount = 0;
unsigned HHUploadCount = 0;
float HHMaxSplatRadius = 0.0f;
HouseGrid HHGrid;
HouseLod HHLod;
GLuint HHLodRankBuffer = 0;
int HousePointBudget = LAYERCD_HOUSE_POINT_BUDGET;

GLuint ElephVao = 0;
GLuint ElephFrameBuffers[48][2] = {};
GLuint ElephRadiusBuffer = 0;
GLuint ElephElementBuffer = 0;
int ElephVertexCount = 0;
float ElephFrameBoundsMin[48][3] = {};
float ElephFrameBoundsMax[48][3] = {};
float ElephMaxSplatRadius = 0.0f;
bool ElephStatic = false;

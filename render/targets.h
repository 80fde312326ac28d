// Render targets and the screen quad: the framebuffers every pass draws into, and the quad
// every full-screen pass draws.
#pragma once

#include <string>
#include <vector>

// At LayerWidth x LayerHeight: seven RGBA32F layers (on units 0 to 6) and a 24-bit depth
// buffer in SceneFbo, the house's two kept layers in HouseFbo (units 10 and 11) and two copy
// layers in CopyFbo (units 8 and 9). At the collision layer size: the collision set of
// SceneFbo's kind (SceneFbo itself with the view camera), the mark layers (MarkFbo, unit 7),
// DecisionFbo and, with the fitted camera, the kept elephant layers (KeptFbo); and the
// penetration pass's PenetrationFbo.
void CreateRenderTargets();

// The names of the framebuffers that the GL cannot draw into (none when all are complete).
std::vector<std::string> IncompleteRenderTargets();

// The four corners of normalised device space at depth 0.5, in QuadVao/QuadVbo.
void CreateScreenQuad();

// Draws the quad with ActiveProgram into whatever framebuffer and draw buffers are bound.
void DrawScreenQuad();

// Render targets and the screen quad: the seven-layer scene framebuffer, the mark layers, and
// the quad every full-screen pass draws.
#pragma once

#include <string>
#include <vector>

// Seven RGBA32F layers (on units 0 to 6) and a 24-bit depth buffer in SceneFbo, two RGBA32F
// copy layers on units 8 and 9 in CopyFbo, all LayerWidth x LayerHeight; the collision set of
// the same kind and the mark layers (MarkFbo, unit 7) at the collision layer size.
void CreateRenderTargets();

// The names of the framebuffers that the GL cannot draw into (none when all are complete).
std::vector<std::string> IncompleteRenderTargets();

// The four corners of normalised device space at depth 0.5, in QuadVao/QuadVbo.
void CreateScreenQuad();

// Draws the quad with ActiveProgram into whatever framebuffer and draw buffers are bound.
void DrawScreenQuad();

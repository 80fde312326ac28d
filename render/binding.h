// Feeding the two models to ActiveProgram: every model draw rebinds its streams first, so a
// pass never depends on what an earlier pass left bound. Select the program before calling.
#pragma once

// "in_position", "color", "nvec", "SplatRad", "Vind" of the house, and its element buffer.
void BindHHAttributes();
// The house never moves: the identity as "model_matrix".
void SetIdentityModelMatrix();
// "in_position" and "nvec" of frame ElephFrame, the shared "SplatRad", the element buffer.
void BindElephAttributes();
// BindElephAttributes, then ElephModelMatrix as "model_matrix".
void BindElephWithModel();

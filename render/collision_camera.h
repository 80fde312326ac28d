// The collision camera. Fitted (the default), it is attached to the elephant: it looks at the
// elephant's side along the elephant's own x axis, and its frustum holds the elephant of
// every animation frame grown by CollisionMargin, so a test sees the whole elephant and every
// house point that can touch it, whatever the display shows. Its layers are just large
// enough for a pixel to span CollisionPixelSpan at the far side of that box. With the view
// setting the collision passes use the display's camera instead.
#pragma once

// World units one collision pixel spans at most, at the far side of the elephant's box.
constexpr float CollisionPixelSpan = 0.01f;

// Fitted camera: CollisionMargin, CollisionEyeFromElephant, CollisionProjectionMatrix and the
// collision layer size, from the loaded frames' boxes, the models' splat radii and the
// elephant's start scale. View camera: the layer size of the display. Call after the models
// are loaded and before CreateRenderTargets and SetSizeUniforms.
void FitCollisionCamera();

// The pose a test draws (CollisionElephFrame, CollisionElephModel) and the house points it
// needs (SelectNearHouse); with the fitted camera also CollisionViewMatrix for the model
// matrix and CollisionHouseBoxMin/Max for the frame, and both collision matrices to the
// collision programs. The view camera's passes draw the whole house through the display's view.
void PlaceCollisionCamera(int frame, const float model[16]);

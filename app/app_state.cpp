/*
 * Defines the input handlers' shared state with its start values.
 */
#include "app/app_state.h"

double LastMouseX = 0.0;
bool DragTurnsView = false;
float ForwardAxis[4] = {0.0f, 0.0f, 0.0f, 0.0f};
bool TestPending = false;

// The layers inset: a corner of the window that shows what the collision camera saw in the
// last test (the elephant's two capture layers, the near house points' two layers, and the
// pixels whose checks settled the answer), drawn over the merged picture by a program of its
// own (shaders/Render/InsetSh.*). It only reads the collision layers: no layer, no answer and
// no pixel outside its rectangle changes.
#pragma once

#include <GL/glew.h>

#include <string>

// The inset's program. Written by BuildPrograms only.
extern GLuint InsetProgram;

// What the inset shows, from the last test's record (the caller's to keep).
struct InsetLayers {
    int keptFront = -1;     // KeptTexture layer of the elephant's front capture; -1: no elephant
    bool house = false;     // the test's house layers and check bits lie in rect
    bool fullTest = false;  // the full test ran: the house sums are the saved copy
                            // (SaveTestHouseLayers), the bits its last peel's checks
    int rect[4] = {0, 0, 0, 0};  // the test's layer rectangle (x, y, width, height)
    std::string caption;         // one line over the panels
};

// Where DrawLayersInset draws at the current window and collision layer size, in window
// pixels (rows from the bottom): two panels of the layers' shape side by side in the lower
// left corner, with a band for the caption over them, all within rect. A panel pixel at
// (i, j) from the panel's corner shows the layer pixel (i, j) * layer size / panel (rounded
// down).
struct InsetGeometry {
    int rect[4];    // x, y, width, height: every pixel the inset writes
    int origin[2];  // the front panel's lower left pixel
    int panel[2];   // a panel's width and height
    int backX;      // the back panel's left column
};
InsetGeometry LayersInsetGeometry();

// Copies the house's capture sums (slots 2 and 4 of the collision layers) inside the test's
// rectangle into the inset's own pair, before the full test draws over those slots. Called
// by the collision test only, inside its passes' state; draws nothing the test reads.
void SaveTestHouseLayers(const int rect[4]);

// Draws the inset into framebuffer 0. With the view camera the collision layers are the
// display's and hold the picture, not the test: only the caption is drawn then. Afterwards
// program 0 is current, no vertex array is bound and unit 0 is the active texture unit; the
// units it bound (0 to 2) are rebound by every pass that reads them.
void DrawLayersInset(const InsetLayers& layers);

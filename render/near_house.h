// The house points one collision test draws, chosen once per test from the house grid, and
// the layer rectangle their balls can cover: every collision pass after the house capture is
// limited to that rectangle, so a test pays for the pixels that can touch, not the layer.
#pragma once

#include <GL/glew.h>

#include <vector>

#include "model/house_runs.h"

struct NearHouse {
    // The runs of HHGrid drawn, uploaded (none with the view camera, which draws the whole
    // house).
    HouseRunBuffers runs;
    int points = 0;  // house points in the runs
    // Points whose centre lies in the collision frustum (grown by a pixel).
    int pointsInView = 0;
    // Points that can touch the elephant: within the current frame's box grown by the margin
    // (CollisionEyeBoxMin/Max); with the view camera those in view. With none, no pass need run.
    int pointsThatCanTouch = 0;
    // Points whose centre pixel lies well inside the layer and depth range: each must cover
    // that pixel in the house's capture layers, which proves the capture drew.
    int pointsSurelyInView = 0;
    // The layer rectangle (x, y, width, height) that holds every drawn ball's pixels: those of
    // balls whose centre lies beside the layer too, where their square reaches into it.
    int rect[4] = {0, 0, 0, 0};
    // The largest side in pixels of a drawn ball's square (0 when none is drawn): whether the
    // draws need quads beyond the point-size limit.
    float largestSide = 0.0f;
};

// Written only by SelectNearHouse (through PlaceCollisionCamera, once per test), but for its
// runs' splats, which the draws that need them build on first need (EnsureHouseRunSplats).
extern NearHouse NearHouseOfTest;

// NearHouseOfTest for the fitted camera's current view and house box (the grid cells that
// meet CollisionHouseBoxMin/Max), or the whole house with the view camera (its counts and
// rectangle made again only when the display's view, projection or house changed).
void SelectNearHouse();

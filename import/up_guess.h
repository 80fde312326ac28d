// The up axis of a file that does not name one, guessed when the user gives none: from what the
// format defines (LAS and glTF), what it is used for by convention (STL for 3D printing), or
// the data (a floor, a flat tile, a base to stand on). A guess that is not clear keeps the
// default the import always had (z for clouds, y for meshes), so that a file without any hint
// is placed as before.
#pragma once

#include <string>

#include "cloud_points.h"
#include "mesh_read.h"
#include "up_axis.h"

struct UpGuess {
    UpAxis up;
    bool guessed = false;  // from the format or the data, not the default
    std::string reason;    // why, for the import's report: "a floor layer across x-z holds ..."
};

// format: "LAS" for a LAS file (z up by definition), anything else for formats without an up
// axis of their own. A depth camera's image (cloud.cameraImage) stands on -y.
UpGuess GuessCloudUp(const ImportedCloud& cloud, const std::string& format);

// The format by the file's name: glTF (y up by definition), STL and AMF (z up by the
// convention of 3D printing); other meshes from their shape: very flat (a terrain) or standing
// on a flat base.
UpGuess GuessMeshUp(const ImportedMesh& mesh, const std::string& path);

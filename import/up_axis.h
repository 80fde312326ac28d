// Which way is up in a file: files name their up axis differently (y in most mesh formats and
// in camera-space scans, z in CAD, GIS and most lidar clouds). The import turns every model so
// that the file's up axis becomes +y, by a proper rotation (the house then takes the program's
// depth convention, see cloud_place.h).
#pragma once

#include <glm/glm.hpp>
#include <string>

struct UpAxis {
    int axis = 1;  // 0 x, 1 y, 2 z of the file
    bool negative = false;
};

// "x", "y", "z", "-x", "-y" or "-z" (a leading "+" is allowed); false for anything else.
bool ParseUpAxis(const std::string& text, UpAxis* up);
std::string UpAxisName(const UpAxis& up);

// The rotation that takes the up axis to +y with the smallest turn (for -y a half turn about
// x). Heights after it are the file's coordinate on that axis, negated for a negative axis.
glm::mat3 UpAxisRotation(const UpAxis& up);

// Turn by `degrees` about +y, right-handed: 90 takes +z to +x.
glm::mat3 YawRotation(double degrees);

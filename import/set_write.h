// Writes an imported model set in the program's layout: DIR/HangHausPolished.ply and
// DIR/elephant/elephant-01.ply ... elephant-48.ply (elephant-01.ply alone for a mesh of one
// pose, which the loader takes as static), binary little-endian with the properties the
// loaders read.
//
// Of DIR the tool owns only those 49 files and its temporary directories DIR/.import-XXXXXX;
// everything else there is left as it is. An existing one of the 49 is replaced only when it
// is a model file that make_models or import_models wrote (its header is one their writers
// make); any other file there is the user's, and the set is then refused before anything is
// written. The files are written into a temporary directory first and moved into place only
// when all of them are complete, so a failed write leaves DIR as it was; SIGINT, SIGTERM and
// SIGHUP while writing remove the temporary directory, and one left by a killed run (its
// owner process gone) is removed by the next run into DIR.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mesh_build.h"

constexpr uint8_t kImportGray = 160;  // colour of points whose file has none

// housePoints are world positions (y up); colors three bytes per point or empty; radii one
// "SplatRad" per point, written as the house file's "radius", or empty for none (the loader
// then gives every point the default house's). False with the file and the reason in *error;
// *bytes is the size written. *staleRemoved counts the temporary directories of killed runs
// that were removed.
bool WriteImportedSet(const std::string& dir, const ImportedElephant& elephant,
                      const std::vector<float>& housePoints, const std::vector<uint8_t>& colors,
                      const std::vector<float>& radii, size_t* bytes, std::string* error,
                      int* staleRemoved = nullptr);

// The check WriteImportedSet makes before it writes, for a refusal before the inputs are
// read: false with the file of DIR that is not the tool's to replace.
bool MayWriteSet(const std::string& dir, std::string* error);

// Whether the file at path is a model file that make_models or import_models writes: its PLY
// header is, but for its counts, one of theirs.
bool IsWrittenModelFile(const std::string& path);

// Writes an imported model set in the program's layout: DIR/HangHausPolished.ply and
// DIR/elephant/elephant-01.ply ... elephant-48.ply, binary little-endian with the properties
// the loaders read. The files are written into a temporary directory inside DIR first and
// moved into place only when all of them are complete, so a failed write leaves DIR as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mesh_build.h"

constexpr uint8_t kImportGray = 160;  // colour of points whose file has none

// housePoints are world positions (y up); colors three bytes per point or empty. False with
// the file and the reason in *error; *bytes is the size written.
bool WriteImportedSet(const std::string& dir, const ImportedElephant& elephant,
                      const std::vector<float>& housePoints, const std::vector<uint8_t>& colors,
                      size_t* bytes, std::string* error);

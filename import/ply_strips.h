// PLY meshes whose faces are triangle strips (a "tristrips" element of vertex index lists, -1
// between strips), as some scanners' software writes them. Assimp takes such a file for one
// triangle; the import reads the strips itself and the vertices with the program's own reader.
#pragma once

#include <string>

#include "mesh_read.h"
#include "ply.h"

// Whether the header declares a "tristrips" element with rows.
bool HasPlyStrips(const PlyHeader& header);

// The vertices and the strips' triangles (every second one turned back, so that all wind as
// the strip's first; the joins between strips, which have a repeated vertex, left out). False
// with "PATH: reason" in *error for data cut short, an index beyond the vertices or a file
// that has a face list beside its strips.
bool ReadPlyStripMesh(const std::string& path, const PlyHeader& header, ImportedMesh* mesh,
                      std::string* error);

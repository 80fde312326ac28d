// Reading one model file, shared by the elephant and house loaders: where the files lie, the
// header checks every file passes, and its rows read in full. Each refusal prints the loader's
// message with its reason (load_messages.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ply.h"

// The house file and elephant frame 1 as they are opened: ModelDataDir + the built-in path.
std::string HHModelFile();
std::string ElephFirstFrameFile();

// The header checks every model file passes: a regular file whose header the reader takes,
// with a "vertex" element of at least one row. Stores the header and the vertex count; on
// failure prints "Invalid file format" or the vertex message with the reason and returns false.
bool CheckVertexHeader(const std::string& path, int* vertexCount, PlyHeader* header);

// Why the element cannot be used: "no face element", "the face element has 0 rows".
std::string ElementProblem(const PlyHeader& header, const char* name);

// Targets over whole arrays of rows that the caller sized from the header's counts.
PlyTarget FloatTarget(int entity, std::vector<float>& rows, int components);
PlyTarget IntTarget(int entity, std::vector<int32_t>& rows, int components);

// ReadPlyData, and every row of the "vertex" and "face" elements read into each target the
// file feeds (a target whose entity the element lacks stays empty and does not count). A
// row that could not be read (a line with too few values, a word that is not a number, a file
// cut short) prints "Invalid file format" with the rows the file held and, in an ASCII file,
// the line, and returns false. ASCII rows followed by values their element does not declare
// are read, with one line on standard error naming the first such line.
bool ReadEveryRow(const std::string& path, const PlyHeader& header,
                  std::vector<PlyTarget>& vertexTargets, std::vector<PlyTarget>& faceTargets);

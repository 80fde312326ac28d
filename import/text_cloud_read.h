// Reader of point clouds as text, one point a line: XYZ, PTS (a count line before each scan),
// CSV (a header row of names, commas or semicolons), and the vertex lines of OBJ point lists.
// Columns are taken from a header row's names, from a list the user gives, or guessed from the
// values: x y z, then an intensity and/or red green blue where the values look like them.
// Colours are 0 ... 1, 0 ... 255 or 0 ... 65535, told by the largest value in the file.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cloud_points.h"

enum class TextColumn { kSkip, kX, kY, kZ, kIntensity, kRed, kGreen, kBlue };

// "x,y,z,i,r,g,b": x, y, z, i (or intensity), r, g, b (or red, green, blue), and _ for a
// column to skip. False with the reason when x, y and z are not there once each, a colour has
// only some of its channels, or a name is unknown.
bool ParseTextColumns(const std::string& list, std::vector<TextColumn>* columns,
                      std::string* reason);
// The list back as text, for messages ("x,y,z,i,r,g,b").
std::string TextColumnsName(const std::vector<TextColumn>& columns);

// Whether a file's first bytes are text (no NUL, no other control bytes than tabs and line ends).
bool IsTextStart(const char* start, size_t got);

// Reads the file with the given columns, or guessed ones when `columns` is empty. False with
// "PATH: reason" in *error for a file without points, a value that is no number, a line with
// fewer values than the columns, or a scan shorter than its count line. On success
// cloud->description says which columns were used and whether they were guessed.
bool ReadTextCloud(const std::string& path, const std::vector<TextColumn>& columns,
                   ImportedCloud* cloud, std::string* error);

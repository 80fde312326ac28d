// Fixture helpers of the PLY reader tests: files written from strings, byte builders, and a
// one-line description of a parsed header.
#pragma once

#include <cstdint>
#include <string>

#include "ply.h"

// Writes content to a fresh file in the test's temporary directory and returns its path.
std::string WriteTestFile(const std::string& name, const std::string& content);

std::string FloatBytes(float v, bool bigEndian);
std::string DoubleBytes(double v, bool bigEndian);
std::string Int32Bytes(uint32_t v, bool bigEndian);

// "NNP_READ_OK binary_big | vertex 3: NNP_FLOAT NNP_POSITION, ... | face 1: ..."; a list of
// other types shows them: "NNP_LIST_OTHER(NNP_INT NNP_INT) NNP_VERTEX_INDICES".
std::string DescribeHeader(const PlyHeader& header);
// Where each declared column's value goes: "x:0.0 intensity:- y:0.1 z:0.2", naming the merged
// property's index and the slot in it; "-" for a column no merged property reads.
std::string DescribeColumns(const PlyElement& element);
// Every field of a data report on one line, for comparing two readers' reports.
std::string DescribeReport(const PlyDataReport& report);

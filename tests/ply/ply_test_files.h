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

// "NNP_READ_OK binary_big | vertex 3: NNP_FLOAT NNP_POSITION, ... | face 1: ..."
std::string DescribeHeader(const PlyHeader& header);

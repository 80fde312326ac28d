// Small model files for the import tests, written by the tests themselves: box meshes in the
// formats people have, and room-like point clouds (a floor, walls) in PLY and PCD.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct FixtureMesh {
    std::vector<float> positions;         // x, y, z per vertex
    std::vector<std::vector<int>> faces;  // counter-clockwise from outside
};

// An axis-aligned box with the given half sizes around `centre`, as six quads; without the
// +y face when `open`.
FixtureMesh BoxMesh(float hx, float hy, float hz, bool open = false, float cx = 0, float cy = 0,
                    float cz = 0);
FixtureMesh Reversed(FixtureMesh mesh);  // every face wound the other way

std::string ObjText(const FixtureMesh& mesh);
std::string StlAsciiText(const FixtureMesh& mesh);
std::string StlBinaryBytes(const FixtureMesh& mesh);
// x y z and a face list, no normals.
std::string PlyMeshText(const FixtureMesh& mesh);

struct FixturePoint {
    float x, y, z;
    uint8_t r, g, b;
};

// A scanned room, z up: a floor of size x size at z = 0, walls 3 high at x = 0, x = size and
// y = 0 (the far wall of the start view), `count` points in all, seeded.
std::vector<FixturePoint> RoomCloud(float size, int count, unsigned seed);

enum class PcdData { kAscii, kBinary, kCompressed };
// Fields x y z (float) and, with `color`, rgb packed into 4 bytes; binary files also carry an
// "intensity" field the reader must skip.
std::string PcdBytes(const std::vector<FixturePoint>& points, PcdData data, bool color);
// Vertex x y z (float) and, with `color`, red green blue (uchar) without alpha.
std::string PlyCloudText(const std::vector<FixturePoint>& points, bool color);

void WriteFile(const std::string& path, const std::string& bytes);
// v as four little-endian bytes at the end of *out.
void AppendU32(std::string* out, uint32_t v);

// The whole file as it lies (empty when it cannot be read).
std::string ReadText(const std::filesystem::path& path);

/*
 * Builds complete PLY files in memory as byte strings, and writes such a string to disk in one
 * call. Each builder takes its counts from the array sizes, puts them in a text header and then
 * appends one packed record per vertex or face. A reader finds the fields by the header alone, so
 * the order of its property lines and the order of the appends in the loop must change together.
 */
#include "model/ply_write.h"

#include <cstdio>
#include <cstring>

namespace {

void AppendUint32(std::string* out, uint32_t v) {
    // Shifting rather than copying memory puts the low byte first on any host: 258 becomes the
    // bytes 2, 1, 0, 0.
    char b[4] = {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
                 static_cast<char>((v >> 16) & 0xff), static_cast<char>((v >> 24) & 0xff)};
    out->append(b, 4);
}

void AppendFloat(std::string* out, float f) {
    uint32_t bits;
    // Takes the float's bit pattern, not its converted value: 1.0f is 0x3F800000 and is stored as
    // 00 00 80 3F.
    std::memcpy(&bits, &f, sizeof bits);
    AppendUint32(out, bits);
}

}  // namespace

std::string ElephantPlyBytes(const std::vector<float>& positions, const std::vector<float>& normals,
                             const std::vector<int>& faces) {
    // The vertex count comes from positions alone, so normals must hold at least as many values;
    // the loop indexes them without a check.
    size_t vertex_count = positions.size() / 3;
    size_t face_count = faces.size() / 3;
    std::string out =
        "ply\nformat binary_little_endian 1.0\n"
        "element vertex " +
        std::to_string(vertex_count) +
        "\nproperty float x\nproperty float y\nproperty float z\n"
        "property float nx\nproperty float ny\nproperty float nz\n"
        "element face " +
        std::to_string(face_count) + "\nproperty list uchar int vertex_indices\nend_header\n";
    // A vertex is six floats, 24 bytes; a face is a length byte and three 4-byte indices, 13
    // bytes.
    out.reserve(out.size() + vertex_count * 24 + face_count * 13);
    for (size_t v = 0; v < vertex_count; ++v) {
        for (int k = 0; k < 3; ++k) AppendFloat(&out, positions[3 * v + k]);
        for (int k = 0; k < 3; ++k) AppendFloat(&out, normals[3 * v + k]);
    }
    for (size_t f = 0; f < face_count; ++f) {
        // The list property needs its own length before the indices of every face.
        out.push_back(3);
        for (int k = 0; k < 3; ++k) AppendUint32(&out, static_cast<uint32_t>(faces[3 * f + k]));
    }
    return out;
}

std::string HousePlyBytes(const std::vector<HousePoint>& points) {
    std::string out =
        "ply\nformat binary_little_endian 1.0\n"
        "element vertex " +
        std::to_string(points.size()) +
        "\nproperty float x\nproperty float y\nproperty float z\n"
        "property float nx\nproperty float ny\nproperty float nz\n"
        "property uchar red\nproperty uchar green\nproperty uchar blue\nproperty uchar alpha\n"
        "end_header\n";
    out.reserve(out.size() + points.size() * 28);
    for (const HousePoint& p : points) {
        for (int k = 0; k < 3; ++k) AppendFloat(&out, p.position[k]);
        for (int k = 0; k < 3; ++k) AppendFloat(&out, p.normal[k]);
        // Single bytes have no byte order, so the four go out as they lie in memory.
        out.append(reinterpret_cast<const char*>(p.color), 4);
    }
    return out;
}

// The house points with colours, and with a "radius" after them when radii is given.
static std::string PointsPlyBytes(const std::vector<float>& positions,
                                  const std::vector<uint8_t>& colors, uint8_t gray,
                                  const std::vector<float>* radii) {
    const size_t count = positions.size() / 3;
    std::string out =
        "ply\nformat binary_little_endian 1.0\n"
        "element vertex " +
        std::to_string(count) +
        "\nproperty float x\nproperty float y\nproperty float z\n"
        "property uchar red\nproperty uchar green\nproperty uchar blue\nproperty uchar alpha\n" +
        (radii ? "property float radius\n" : "") + "end_header\n";
    out.reserve(out.size() + count * (radii ? 20 : 16));
    // Colours count only when there are exactly three bytes per point: two points with five bytes
    // are written wholly in gray, as with an empty array.
    const bool colored = colors.size() == 3 * count;
    for (size_t i = 0; i < count; ++i) {
        for (int k = 0; k < 3; ++k) AppendFloat(&out, positions[3 * i + k]);
        for (int k = 0; k < 3; ++k)
            out.push_back(static_cast<char>(colored ? colors[3 * i + k] : gray));
        out.push_back(static_cast<char>(255));
        // A radius list that is too short is filled up with 0, which keeps every record at the 20
        // bytes the header promises.
        if (radii) AppendFloat(&out, i < radii->size() ? (*radii)[i] : 0.0f);
    }
    return out;
}

std::string ColoredPointsPlyBytes(const std::vector<float>& positions,
                                  const std::vector<uint8_t>& colors, uint8_t gray) {
    return PointsPlyBytes(positions, colors, gray, nullptr);
}

std::string SplatPointsPlyBytes(const std::vector<float>& positions,
                                const std::vector<uint8_t>& colors, uint8_t gray,
                                const std::vector<float>& radii) {
    return PointsPlyBytes(positions, colors, gray, &radii);
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The close comes first in the test so that the file is closed even after a short write; it
    // also flushes buffered bytes, so a full disk may show only here.
    return std::fclose(f) == 0 && ok;
}

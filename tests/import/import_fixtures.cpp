/*
 * Builds box meshes and room-like clouds in memory and turns them into the bytes of OBJ, STL, PLY
 * and PCD files. The mesh writers share one form, flat coordinates and polygon faces with indices
 * from 0, and each adapts it to its format: STL splits the faces into triangles, OBJ counts from
 * 1. The cloud writers take a list of points and an option for colour. Binary output is put
 * together by AppendFloat and AppendU32. The writers only return strings; a test stores them with
 * WriteFile, and nothing is kept between calls.
 */
#include "import_fixtures.h"

#include <lzf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

FixtureMesh BoxMesh(float hx, float hy, float hz, bool open, float cx, float cy, float cz) {
    FixtureMesh mesh;
    for (int k = 0; k < 8; ++k) {
        // 0 (-,-,-) 1 (+,-,-) 2 (+,+,-) 3 (-,+,-), then the same at +z.
        const int corner = k % 4;
        // With half sizes 1, 0.75 and 1.5 around the origin, corner 2 is (1, 0.75, -1.5) and
        // vertex 6 is the same at z = 1.5.
        const float x = (corner == 1 || corner == 2) ? hx : -hx;
        const float y = corner >= 2 ? hy : -hy;
        const float z = k >= 4 ? hz : -hz;
        mesh.positions.insert(mesh.positions.end(), {cx + x, cy + y, cz + z});
    }
    // In order: -z, +z, -y, +x, -x. Two neighbouring faces run along their common edge in opposite
    // directions, as a closed, consistently wound mesh needs; a changed index order would turn a
    // face inside out.
    mesh.faces = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {3, 0, 4, 7}};
    // The faces above already use all eight vertices, so an open box has no loose ones, only a
    // hole bordered by 2, 3, 7 and 6.
    if (!open) mesh.faces.push_back({2, 3, 7, 6});
    return mesh;
}

// Works on its own copy, so the caller's mesh stays as it was. {0, 3, 2, 1} becomes {1, 2, 3, 0},
// which faces inwards.
FixtureMesh Reversed(FixtureMesh mesh) {
    for (std::vector<int>& face : mesh.faces) std::reverse(face.begin(), face.end());
    return mesh;
}

std::string ObjText(const FixtureMesh& mesh) {
    std::ostringstream out;
    out << "# box\n";
    for (size_t i = 0; i < mesh.positions.size(); i += 3)
        out << "v " << mesh.positions[i] << " " << mesh.positions[i + 1] << " "
            << mesh.positions[i + 2] << "\n";
    for (const std::vector<int>& face : mesh.faces) {
        out << "f";
        // OBJ numbers vertices from 1, so index 0 is written as 1.
        for (int v : face) out << " " << v + 1;
        out << "\n";
    }
    return out.str();
}

namespace {

// Splits each face into a fan around its first vertex and keeps the winding: {0, 3, 2, 1} gives 0
// 3 2 and 0 2 1. This fits convex faces such as the box's; one with fewer than three vertices
// gives nothing. The result is flat, three indices per triangle, 36 for a closed box.
std::vector<int> Triangles(const FixtureMesh& mesh) {
    std::vector<int> triangles;
    for (const std::vector<int>& face : mesh.faces)
        for (size_t k = 1; k + 1 < face.size(); ++k)
            triangles.insert(triangles.end(), {face[0], face[k], face[k + 1]});
    return triangles;
}

// Copies the float as it lies in memory, so the result matches the little-endian files only on a
// little-endian machine.
void AppendFloat(std::string* out, float v) {
    char b[4];
    std::memcpy(b, &v, 4);
    out->append(b, 4);
}

}  // namespace

// Shifting makes the order independent of the machine: 24 becomes 18 00 00 00 in hex.
void AppendU32(std::string* out, uint32_t v) {
    for (int k = 0; k < 4; ++k) out->push_back(static_cast<char>((v >> (8 * k)) & 255));
}

std::string StlAsciiText(const FixtureMesh& mesh) {
    std::ostringstream out;
    out << "solid box\n";
    const std::vector<int> t = Triangles(mesh);
    for (size_t i = 0; i < t.size(); i += 3) {
        // A zero normal leaves the direction to the order of the vertices. STL has no shared
        // vertices, so each corner is written again for every triangle that uses it.
        out << "facet normal 0 0 0\nouter loop\n";
        for (int k = 0; k < 3; ++k)
            out << "vertex " << mesh.positions[3 * t[i + k]] << " "
                << mesh.positions[3 * t[i + k] + 1] << " " << mesh.positions[3 * t[i + k] + 2]
                << "\n";
        out << "endloop\nendfacet\n";
    }
    out << "endsolid box\n";
    return out.str();
}

std::string StlBinaryBytes(const FixtureMesh& mesh) {
    // The 80-byte header is blank because a file that starts with "solid" may be taken for ASCII
    // STL.
    std::string out(80, ' ');
    const std::vector<int> t = Triangles(mesh);
    AppendU32(&out, static_cast<uint32_t>(t.size() / 3));
    for (size_t i = 0; i < t.size(); i += 3) {
        for (int k = 0; k < 3; ++k) AppendFloat(&out, 0.0f);
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 3; ++c) AppendFloat(&out, mesh.positions[3 * t[i + k] + c]);
        // The attribute bytes complete the record of 50: 12 floats and these 2. Without them each
        // later triangle would be read from the wrong place. A closed box takes 84 + 12 x 50 = 684
        // bytes.
        out.append(2, '\0');
    }
    return out;
}

std::string PlyMeshText(const FixtureMesh& mesh) {
    std::ostringstream out;
    out << "ply\nformat ascii 1.0\nelement vertex " << mesh.positions.size() / 3
        << "\nproperty float x\nproperty float y\nproperty float z\nelement face "
        << mesh.faces.size() << "\nproperty list uchar int vertex_indices\nend_header\n";
    for (size_t i = 0; i < mesh.positions.size(); i += 3)
        out << mesh.positions[i] << " " << mesh.positions[i + 1] << " " << mesh.positions[i + 2]
            << "\n";
    for (const std::vector<int>& face : mesh.faces) {
        // The list's length comes before its indices, which count from 0 in PLY.
        out << face.size();
        for (int v : face) out << " " << v;
        out << "\n";
    }
    return out.str();
}

// Of every five points two go to the floor and one to each wall, so 3000 points give 1200 and
// three times 600. Blue is fixed per surface. All draws come from one generator, so adding or
// reordering a draw changes every point after it.
std::vector<FixturePoint> RoomCloud(float size, int count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> along(0.0f, size), up(0.0f, 3.0f);
    std::uniform_int_distribution<int> shade(60, 250);
    std::vector<FixturePoint> points;
    for (int i = 0; i < count; ++i) {
        const uint8_t r = static_cast<uint8_t>(shade(random)),
                      g = static_cast<uint8_t>(shade(random));
        const int part = i % 5;
        if (part < 2)
            points.push_back({along(random), along(random), 0.0f, r, g, 40});
        else if (part == 2)
            points.push_back({0.0f, along(random), up(random), r, g, 120});
        else if (part == 3)
            points.push_back({size, along(random), up(random), r, g, 160});
        else
            points.push_back({along(random), 0.0f, up(random), r, g, 200});
    }
    return points;
}

std::string PcdBytes(const std::vector<FixturePoint>& points, PcdData data, bool color) {
    const bool binary = data != PcdData::kAscii;
    std::ostringstream header;
    // Each optional field must appear in FIELDS, SIZE, TYPE and COUNT at the same place, rgb
    // before intensity, and the data below must follow that order. With both, the sizes are 4 4 4
    // 4 2, or 18 bytes a point.
    header << "# .PCD v0.7 - Point Cloud Data file format\nVERSION 0.7\nFIELDS x y z"
           << (color ? " rgb" : "") << (binary ? " intensity" : "") << "\nSIZE 4 4 4"
           << (color ? " 4" : "") << (binary ? " 2" : "") << "\nTYPE F F F" << (color ? " U" : "")
           << (binary ? " U" : "") << "\nCOUNT 1 1 1" << (color ? " 1" : "") << (binary ? " 1" : "")
           << "\nWIDTH " << points.size() << "\nHEIGHT 1\nVIEWPOINT 0 0 0 1 0 0 0\nPOINTS "
           << points.size() << "\nDATA "
           << (data == PcdData::kAscii    ? "ascii"
               : data == PcdData::kBinary ? "binary"
                                          : "binary_compressed")
           << "\n";
    std::string out = header.str();
    // Alpha is always 255, then red, green and blue from high to low: (1, 2, 3) gives 0xff010203,
    // which the ASCII form writes as the decimal number 4278256131.
    auto packed = [](const FixturePoint& p) {
        return 0xff000000u | static_cast<uint32_t>(p.r) << 16 | static_cast<uint32_t>(p.g) << 8 |
               p.b;
    };
    if (data == PcdData::kAscii) {
        std::ostringstream lines;
        // Nine significant digits bring back any finite float exactly.
        lines.precision(9);
        for (const FixturePoint& p : points) {
            lines << p.x << " " << p.y << " " << p.z;
            if (color) lines << " " << packed(p);
            lines << "\n";
        }
        return out + lines.str();
    }
    if (data == PcdData::kBinary) {
        for (const FixturePoint& p : points) {
            AppendFloat(&out, p.x);
            AppendFloat(&out, p.y);
            AppendFloat(&out, p.z);
            if (color) AppendU32(&out, packed(p));
            // The length is given because the second byte is zero and would otherwise end the
            // string.
            out.append("\x07\x00", 2);
        }
        return out;
    }
    // binary_compressed: one block per field, then LZF over all of it.
    std::string columns;
    // The field numbers follow FIELDS in the header: 0 to 2 are x y z, 3 is rgb and 4 is
    // intensity. Three coloured points give blocks of 12, 12, 12, 12 and 6 bytes.
    for (int field = 0; field < 5; ++field) {
        if (field == 3 && !color) continue;
        for (const FixturePoint& p : points) {
            if (field < 3) AppendFloat(&columns, field == 0 ? p.x : field == 1 ? p.y : p.z);
            if (field == 3) AppendU32(&columns, packed(p));
            if (field == 4) columns.append("\x07\x00", 2);
        }
    }
    // LZF adds about one byte per 32 to data that does not compress, so the buffer must be larger
    // than its input. lzf_compress returns the length it used, or 0 when the result does not fit.
    std::string compressed(columns.size() + columns.size() / 16 + 64, '\0');
    compressed.resize(lzf_compress(columns.data(), static_cast<unsigned>(columns.size()),
                                   &compressed[0], static_cast<unsigned>(compressed.size())));
    // The compressed size comes first, then the unpacked size, both ahead of the stream.
    AppendU32(&out, static_cast<uint32_t>(compressed.size()));
    AppendU32(&out, static_cast<uint32_t>(columns.size()));
    return out + compressed;
}

std::string PlyCloudText(const std::vector<FixturePoint>& points, bool color) {
    std::ostringstream out;
    out.precision(9);
    out << "ply\nformat ascii 1.0\nelement vertex " << points.size()
        << "\nproperty float x\nproperty float y\nproperty float z\n";
    if (color) out << "property uchar red\nproperty uchar green\nproperty uchar blue\n";
    out << "end_header\n";
    for (const FixturePoint& p : points) {
        out << p.x << " " << p.y << " " << p.z;
        // Without the conversion to int a uint8_t would be printed as a character, not as a
        // number.
        if (color) out << " " << int(p.r) << " " << int(p.g) << " " << int(p.b);
        out << "\n";
    }
    return out.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the caller opens it. Binary mode keeps line ends as they are.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

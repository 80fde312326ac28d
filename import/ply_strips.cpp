/*
 * Turns the triangle strips of a PLY file into a plain triangle list. ReadPlyStripMesh first has
 * ReadPlyData fill the vertex positions, then loads the whole file again and walks its elements in
 * header order with a DataCursor, because a strip's place is known only after everything before it
 * has been stepped over. Indices collect in a run, which is cut into triangles whenever a strip
 * ends. Normals stay empty, and a failure leaves the mesh empty.
 */
#include "ply_strips.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "input_file.h"

namespace {

// PlyTypeSize takes a whole property, so the bare type is wrapped in one.
int ScalarSize(int type) {
    PlyProperty p;
    p.type = type;
    return PlyTypeSize(p);
}

// One binary scalar of the given PLY type.
double Scalar(const uint8_t* p, int type, bool bigEndian) {
    const int size = ScalarSize(type);
    uint64_t bits = 0;
    // Builds the value from its lowest byte up, whatever the host's byte order: big-endian bytes
    // 01 02 are taken as 02, then 01 shifted by 8, giving 258.
    for (int k = 0; k < size; ++k)
        bits |= static_cast<uint64_t>(p[bigEndian ? size - 1 - k : k]) << (8 * k);
    // The narrowing casts bring back the sign: the byte 255 read as NNP_CHAR becomes -1, while
    // types left to the default keep the plain unsigned value.
    switch (type) {
        case NNP_CHAR:
            return static_cast<int8_t>(bits);
        case NNP_SHORT:
            return static_cast<int16_t>(bits);
        case NNP_INT:
            return static_cast<int32_t>(bits);
        case NNP_FLOAT: {
            const uint32_t b = static_cast<uint32_t>(bits);
            float v;
            std::memcpy(&v, &b, 4);
            return v;
        }
        case NNP_DOUBLE: {
            double v;
            std::memcpy(&v, &bits, 8);
            return v;
        }
        default:
            return static_cast<double>(bits);
    }
}

// The data as a series of values, binary or one ASCII row a line, whichever the file has.
struct DataCursor {
    const uint8_t* at = nullptr;
    const uint8_t* end = nullptr;
    bool binary = false, bigEndian = false;
    std::vector<std::string> tokens;  // ASCII: the current row's values
    size_t next = 0;

    // ASCII: the next line that holds values becomes the current row.
    bool StartRow() {
        // Binary rows have no separators, so there is nothing to find here; running out of data
        // shows up in Value or Skip instead.
        if (binary) return true;
        tokens.clear();
        next = 0;
        // Blank lines leave tokens empty and the loop goes on, so false means that no line with
        // values is left.
        while (at < end && tokens.empty()) {
            const uint8_t* lineEnd = at;
            while (lineEnd < end && *lineEnd != '\n') ++lineEnd;
            std::string word;
            for (const uint8_t* c = at; c < lineEnd; ++c) {
                if (*c == ' ' || *c == '\t' || *c == '\r') {
                    if (!word.empty()) tokens.push_back(word);
                    word.clear();
                } else {
                    word.push_back(static_cast<char>(*c));
                }
            }
            if (!word.empty()) tokens.push_back(word);
            at = lineEnd < end ? lineEnd + 1 : lineEnd;
        }
        return !tokens.empty();
    }
    // Reads one value and moves past it; on failure the cursor stays where it was. ASCII ignores
    // the type and needs the whole token to be a number, so "12x" fails.
    bool Value(int type, double* out) {
        if (!binary) {
            if (next >= tokens.size()) return false;
            char* e = nullptr;
            *out = std::strtod(tokens[next].c_str(), &e);
            return *e == '\0' && e != tokens[next].c_str() && (++next, true);
        }
        const size_t size = static_cast<size_t>(ScalarSize(type));
        if (static_cast<size_t>(end - at) < size) return false;
        *out = Scalar(at, type, bigEndian);
        at += size;
        return true;
    }
    // Steps over `count` values without reading them; false when the data holds fewer.
    bool Skip(uint64_t count, int type) {
        if (!binary) {
            if (tokens.size() - next < count) return false;
            next += count;
            return true;
        }
        const uint64_t size = static_cast<uint64_t>(ScalarSize(type));
        // Dividing the bytes left, rather than multiplying count by size, keeps a huge count from
        // wrapping around and passing the test.
        if (count > static_cast<uint64_t>(end - at) / size) return false;
        at += count * size;
        return true;
    }
};

}  // namespace

// A tristrips element declared with zero rows does not count.
bool HasPlyStrips(const PlyHeader& header) {
    for (const PlyElement& element : header.elements)
        if (element.name == "tristrips" && element.count > 0) return true;
    return false;
}

bool ReadPlyStripMesh(const std::string& path, const PlyHeader& header, ImportedMesh* mesh,
                      std::string* error) {
    *mesh = ImportedMesh();
    auto fail = [&](const std::string& why) {
        *error = path + ": " + why;
        *mesh = ImportedMesh();
        return false;
    };
    if (ElementCount(header, "face") > 0)
        return fail("it has both a face list and triangle strips (a tristrips element)");
    const int vertices = std::max(0, ElementCount(header, "vertex"));
    // Sized before the target is made, since the target is handed the raw pointer; resizing
    // positions before ReadPlyData has returned would leave it dangling.
    mesh->positions.assign(3 * static_cast<size_t>(vertices), 0.0f);
    std::vector<PlyTarget> vertexTargets = {
        MakeFloatTarget(NNP_POSITION, mesh->positions.data(), 3, vertices)};
    std::vector<PlyTarget> noFaces;
    if (!ReadPlyData(path.c_str(), vertexTargets, noFaces) || vertexTargets[0].written < vertices)
        return fail("cannot read the vertices");

    std::vector<uint8_t> bytes;
    std::string reason;
    if (!ReadWholeFile(path, &bytes, &reason)) return fail(reason);
    // The data starts after the end_header line (the caller has checked that line).
    const std::string marker = "\nend_header";
    // The leading newline in the marker keeps a header comment that merely mentions end_header
    // from matching. The search for the line's end then starts at found + 1, past that same
    // newline.
    const auto found = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
    if (found == bytes.end()) return fail("damaged PLY header (no end_header line)");
    auto start = std::find(found + 1, bytes.end(), static_cast<uint8_t>('\n'));
    if (start != bytes.end()) ++start;
    DataCursor data;
    data.at = bytes.data() + (start - bytes.begin());
    data.end = bytes.data() + bytes.size();
    data.binary = header.binary;
    data.bigEndian = header.bigEndian;

    std::vector<int32_t> run;
    // Each index from the third on closes a triangle with the two before it. Every second triangle
    // is swapped to keep one winding: 0 1 2 3 gives (0,1,2) and (2,1,3). Triangles with a repeated
    // index are dropped, but j still advances over them, so the winding of the later ones stays
    // right.
    auto flush = [&] {
        for (size_t j = 0; j + 2 < run.size(); ++j) {
            int32_t a = run[j], b = run[j + 1];
            const int32_t c = run[j + 2];
            if (j & 1) std::swap(a, b);
            if (a == b || b == c || a == c) continue;
            mesh->triangles.insert(mesh->triangles.end(), {a, b, c});
        }
        run.clear();
    };
    for (const PlyElement& element : header.elements) {
        const bool strips = element.name == "tristrips";
        bool stripList = false;  // the first list of a strip row holds its vertex indices
        for (int64_t row = 0; row < element.count; ++row) {
            if (!data.StartRow())
                return fail("the data ends before " + element.name + " row " +
                            std::to_string(row + 1) + " of " + std::to_string(element.count));
            // Reset for each row, so every row's first list is taken as a strip and its later
            // lists are skipped.
            stripList = false;
            for (const PlyColumn& column : element.columns) {
                const PlyProperty& p = column.declared;
                if (!IsPlyList(p.type)) {
                    // The value itself is not needed; reading it moves the cursor to the next
                    // column.
                    double unused;
                    if (!data.Value(p.type, &unused))
                        return fail("the data ends inside " + element.name + " row " +
                                    std::to_string(row + 1));
                    continue;
                }
                double count = 0;
                // Written as !(count >= 0) so that NaN is refused along with negative lengths.
                if (!data.Value(p.countType, &count) || !(count >= 0) || count != std::floor(count))
                    return fail(element.name + " row " + std::to_string(row + 1) +
                                " has a damaged list length");
                const uint64_t n = static_cast<uint64_t>(count);
                if (!strips || stripList) {
                    if (!data.Skip(n, p.itemType))
                        return fail("the data ends inside " + element.name + " row " +
                                    std::to_string(row + 1));
                    continue;
                }
                stripList = true;
                // The list's length is checked against the data before anything is read.
                if ((header.binary && n > static_cast<uint64_t>(data.end - data.at) /
                                              static_cast<uint64_t>(ScalarSize(p.itemType))) ||
                    (!header.binary && n > data.tokens.size() - data.next))
                    return fail("strip " + std::to_string(row + 1) + " holds " + std::to_string(n) +
                                " indices, more than the data that is left");
                for (uint64_t k = 0; k < n; ++k) {
                    double v = 0;
                    if (!data.Value(p.itemType, &v))
                        return fail("the data ends inside strip " + std::to_string(row + 1));
                    // A negative index ends one strip and starts another in the same list: 0 1 2
                    // -1 3 4 5 gives (0,1,2) and (3,4,5), with no triangle across the gap and the
                    // winding starting afresh.
                    if (v < 0) {
                        flush();
                    } else if (v >= vertices || v != std::floor(v)) {
                        return fail("strip " + std::to_string(row + 1) + " refers to vertex " +
                                    std::to_string(static_cast<long long>(v)) + " of " +
                                    std::to_string(vertices));
                    } else {
                        run.push_back(static_cast<int32_t>(v));
                    }
                }
                // The last strip of a list needs no negative index after it, and no run carries
                // over into the next row.
                flush();
            }
        }
    }
    // Reached when every run is shorter than three indices or yields only triangles with repeated
    // ones.
    if (TriangleCount(*mesh) == 0) return fail("its triangle strips hold no triangles");
    return true;
}

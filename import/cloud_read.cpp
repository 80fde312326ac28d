/*
 * Reads one point cloud file into an ImportedCloud. The first 4096 bytes decide which reader gets
 * the path, so the file's name plays no part in the choice; the PLY reader stands here and the
 * other formats go to their own. For a PLY the header comes first, to size the arrays, then the
 * data, from which points with non-finite coordinates are squeezed out while colours become bytes.
 * The cloud is emptied before reading and again when a reader fails, so a caller never sees half a
 * cloud.
 */
#include "cloud_read.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "input_file.h"
#include "las_read.h"
#include "pcd_read.h"
#include "ply.h"

namespace {

// The PLY type of the first property with the given entity in the "vertex" element.
int VertexPropertyType(const PlyHeader& header, int entity) {
    for (const PlyElement& element : header.elements) {
        if (element.name != "vertex") continue;
        for (const PlyProperty& p : element.properties)
            if (p.entity == entity) return p.type;
    }
    // No match gives the unknown type, for which ColorByte applies no scaling and takes the value
    // as 0 ... 255.
    return NNP_UNKNOWN_TYPE;
}

// Whether the reader merged the vertex's properties into one of this entity (a colour with or
// without alpha).
bool HasVertexProperty(const PlyHeader& header, int entity) {
    for (const PlyElement& element : header.elements)
        if (element.name == "vertex")
            for (const PlyProperty& p : element.properties)
                if (p.entity == entity) return true;
    return false;
}

// The entities are bits, joined over all vertex properties, so the caller's test for x, y and z
// holds whether they are listed as three properties or as one merged one.
int VertexEntities(const PlyHeader& header) {
    int entities = 0;
    for (const PlyElement& element : header.elements)
        if (element.name == "vertex")
            for (const PlyProperty& p : element.properties) entities |= p.entity;
    return entities;
}

// Colour values to bytes: floats are 0 ... 1, 16-bit channels 0 ... 65535, others 0 ... 255.
uint8_t ColorByte(float value, int type) {
    double v = value;
    if (type == NNP_FLOAT || type == NNP_DOUBLE) v *= 255.0;
    // 65535 / 257 is exactly 255, so full scale maps to full scale; 32896 gives 128.
    if (type == NNP_USHORT || type == NNP_SHORT) v /= 257.0;
    // Written as a negated comparison so that a NaN, which compares false with everything, becomes
    // 0 along with the negative values and never reaches lround.
    if (!(v > 0.0)) return 0;
    return v >= 255.0 ? 255 : static_cast<uint8_t>(std::lround(v));
}

// Expects a freshly reset cloud: it adds to nonFinite and appends to colors without clearing them.
bool ReadPlyCloud(const std::string& path, ImportedCloud* cloud, std::string* error) {
    const PlyHeader header = ReadPlyHeader(path.c_str());
    if (header.error != NNP_READ_OK) {
        *error = path + (header.error == NNP_OPEN_FAILED
                             ? ": cannot open the file"
                             : ": damaged PLY header (" + header.problem + ")");
        return false;
    }
    const int count = ElementCount(header, "vertex");
    if (count <= 0) {
        *error = path + ": no vertices";
        return false;
    }
    const int entities = VertexEntities(header);
    // All the bits of the mask must be present; a file with only x and y would otherwise leave z
    // at the zeros the array is filled with.
    if ((entities & NNP_POSITION) != NNP_POSITION) {
        *error = path + ": the vertices have no x, y and z";
        return false;
    }
    // Only the arrays the file can fill: the count is bounded by the file's size (the reader
    // refuses a count its data cannot hold), and these are all the import holds beside it.
    const size_t n = static_cast<size_t>(count);
    const bool hasRgba = HasVertexProperty(header, NNP_COLOR_RGBA);
    const bool hasRgb = !hasRgba && HasVertexProperty(header, NNP_COLOR_RGB);
    const int channels = hasRgba ? 4 : (hasRgb ? 3 : 0);
    std::vector<float> positions(3 * n, 0.0f), color(channels * n, 0.0f);
    std::vector<PlyTarget> targets = {MakeFloatTarget(NNP_POSITION, positions.data(), 3, count)};
    if (channels)
        targets.push_back(MakeFloatTarget(hasRgba ? NNP_COLOR_RGBA : NNP_COLOR_RGB, color.data(),
                                          channels, count));
    std::vector<PlyTarget> noFaces;
    if (!ReadPlyData(path.c_str(), targets, noFaces)) {
        *error = path + ": cannot read the vertex data";
        return false;
    }
    // A short file is refused, not cut: the vertices it lacks would otherwise remain as zeros and
    // pass for points at the origin.
    if (targets[0].written < count) {
        *error = path + ": the data ends after " + std::to_string(targets[0].written) + " of " +
                 std::to_string(count) + " vertices";
        return false;
    }
    // Incomplete colours are dropped and the points kept. With no channels there is no second
    // target, so the order of this test keeps targets[1] from being touched.
    const bool colors = channels && targets[1].written == count;
    const int colorType = VertexPropertyType(header, NNP_COLOR_RED);
    // The finite points move to the front of the array read, which then becomes the cloud's.
    size_t kept = 0;
    if (colors) cloud->colors.reserve(3 * n);
    for (size_t i = 0; i < n; ++i) {
        const float* p = &positions[3 * i];
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
            ++cloud->nonFinite;
            continue;
        }
        // kept never exceeds i, so the write lands on this point or on an earlier one already
        // dealt with. If point 0 is dropped, point 1 moves from floats 3 ... 5 to 0 ... 2.
        for (int k = 0; k < 3; ++k) positions[3 * kept + k] = p[k];
        ++kept;
        // Only kept points get a colour, which keeps colors in step with positions.
        if (colors) {
            const float* c = &color[channels * i];
            for (int k = 0; k < 3; ++k) cloud->colors.push_back(ColorByte(c[k], colorType));
        }
    }
    positions.resize(3 * kept);
    cloud->positions = std::move(positions);
    if (PointCount(*cloud) == 0) {
        *error = path + ": all " + std::to_string(cloud->nonFinite) +
                 " points have NaN or infinite coordinates";
        return false;
    }
    return true;
}

// Whether the first line that is not a comment starts with a PCD header word.
bool IsPcdStart(const char* start, size_t got) {
    static const char* kWords[] = {"VERSION", "FIELDS", "COLUMNS",   "SIZE",   "TYPE", "COUNT",
                                   "WIDTH",   "HEIGHT", "VIEWPOINT", "POINTS", "DATA"};
    size_t at = 0;
    while (at < got) {
        size_t end = at;
        while (end < got && start[end] != '\n') ++end;
        const std::string line(start + at, end - at);
        // May step one past got when the last line has no newline; the loop condition then ends
        // the scan.
        at = end + 1;
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        for (const char* word : kWords)
            if (line.compare(first, std::strlen(word), word) == 0) return true;
        // Only the first meaningful line counts, so a header word further down in some other text
        // does not make it a PCD.
        return false;
    }
    return false;
}

}  // namespace

bool ReadCloudFile(const std::string& path, ImportedCloud* cloud, std::string* error) {
    return ReadCloudFile(path, CloudReadOptions(), cloud, error);
}

bool ReadCloudFile(const std::string& path, const CloudReadOptions& options, ImportedCloud* cloud,
                   std::string* error) {
    *cloud = ImportedCloud();
    char start[4096];
    size_t got = 0;
    // got can be less than the buffer for a short file, which is why each test below checks it or
    // is handed it.
    if (!ReadFileStart(path, start, sizeof start, &got, error)) return false;
    // The line end after the word is required, so a text that merely begins with these letters is
    // not taken for a PLY.
    const bool ply =
        got >= 4 && std::memcmp(start, "ply", 3) == 0 && (start[3] == '\n' || start[3] == '\r');
    const bool las = IsLasStart(start, got);
    const bool pcd = !ply && !las && IsPcdStart(start, got);
    // Text is tried last, since a PCD header is itself readable text.
    const bool text = !ply && !las && !pcd && IsTextStart(start, got);
    // Checked before the --columns test so that the user gets the way to convert the file. For
    // scan.e57 the suggested output is scan.las.
    if (got >= 8 && std::memcmp(start, "ASTM-E57", 8) == 0) {
        *error = path +
                 ": an E57 scan, which this program does not read; convert it to PLY or LAS "
                 "with CloudCompare, or with PDAL: pdal translate " +
                 path + " " + std::filesystem::path(path).replace_extension(".las").string();
        return false;
    }
    if (!options.columns.empty() && !text) {
        *error = path + ": --columns is for text clouds (XYZ, PTS, CSV), and this is not one";
        return false;
    }
    bool ok = false;
    if (ply)
        ok = ReadPlyCloud(path, cloud, error);
    else if (las)
        ok = ReadLasFile(path, cloud, error);
    else if (text)
        ok = ReadTextCloud(path, options.columns, cloud, error);
    else if (pcd)
        ok = ReadPcdFile(path, cloud, error);
    else
        *error =
            path + ": not a point cloud this program reads (PLY, PCD, LAS, or XYZ, PTS, CSV text)";
    if (!ok) *cloud = ImportedCloud();
    // The last choice can only be PCD: a file that no reader took has left ok false.
    if (ok) cloud->format = ply ? "PLY" : las ? "LAS" : text ? "text" : "PCD";
    return ok;
}

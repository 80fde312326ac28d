/*
 * Turns values and parsed results into plain strings, so that tests can build files by
 * concatenation and check a whole structure with one string comparison. The byte builders share
 * one helper that handles byte order. The describing functions read their argument without
 * changing it and keep a fixed field order, so equal results give equal text.
 */
#include "ply_test_files.h"

#include <cstring>
#include <fstream>

#include "ply_names.h"

namespace {
// Copies the value as it lies in memory, so on a little-endian machine the unreversed bytes are
// the little-endian form.
std::string ValueBytes(const void* v, size_t n, bool bigEndian) {
    std::string bytes(static_cast<const char*>(v), n);
    if (bigEndian) bytes.assign(bytes.rbegin(), bytes.rend());
    return bytes;
}
}  // namespace

std::string WriteTestFile(const std::string& name, const std::string& content) {
    // An unset or empty TMPDIR falls back to /tmp.
    const char* dir = getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/ply_test_" + name + ".ply";
    // The stream is a temporary, closed at the end of this statement, so a reader can open the
    // path as soon as it is returned. An earlier file of the same name is overwritten.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

std::string FloatBytes(float v, bool bigEndian) {
    return ValueBytes(&v, 4, bigEndian);
}
std::string DoubleBytes(double v, bool bigEndian) {
    return ValueBytes(&v, 8, bigEndian);
}
std::string Int32Bytes(uint32_t v, bool bigEndian) {
    return ValueBytes(&v, 4, bigEndian);
}

std::string DescribeHeader(const PlyHeader& header) {
    std::string text = PlyErrorName(header.error);
    // After an error the text is the error name alone, with no format or elements.
    if (header.error != NNP_READ_OK) return text;
    text += header.binary ? (header.bigEndian ? " binary_big" : " binary_little") : " ascii";
    for (const PlyElement& e : header.elements) {
        text += " | " + e.name + " " + std::to_string(e.count) + ":";
        for (size_t i = 0; i < e.properties.size(); ++i) {
            text += i ? ", " : " ";
            const PlyProperty& p = e.properties[i];
            text += PlyTypeName(p.type);
            if (p.type == NNP_LIST_OTHER) {
                text += std::string("(") + PlyTypeName(p.countType) + " " +
                        PlyTypeName(p.itemType) + ")";
            }
            text += std::string(" ") + PlyEntityName(p.entity);
        }
    }
    return text;
}

std::string DescribeColumns(const PlyElement& element) {
    std::string text;
    for (const PlyColumn& c : element.columns) {
        if (!text.empty()) text += " ";
        text += c.name + ":";
        text += c.merged < 0 ? "-" : std::to_string(c.merged) + "." + std::to_string(c.component);
    }
    return text;
}

std::string DescribeReport(const PlyDataReport& report) {
    return "long " + std::to_string(report.longLines) + " from line " +
           std::to_string(report.firstLongLine) + " " + report.firstLongElement + ", stop " +
           std::to_string(report.stop) + " at line " + std::to_string(report.stopLine) + " " +
           report.stopElement + " row " + std::to_string(report.stopRow);
}

// ReadPlyData: the header, then every element in header order, read or skipped.
#include <cstring>
#include <string>

#include "ply.h"
#include "ply_steps.h"

namespace {

void ReadElementRows(PlyStream& stream, const PlyElement& element, std::vector<PlyTarget>& targets,
                     bool binary) {
    if (binary) {
        ReadBinaryElementRows(stream, element, targets);
    } else {
        ReadAsciiElementRows(stream, element, targets);
    }
}

// Rows of an element nobody asked for still occupy the file, so the stream must pass over them to
// reach the element declared next.
void SkipElement(PlyStream& stream, const PlyElement& element, bool binary) {
    if (binary) {
        SkipBinaryElement(stream, element);
    } else {
        SkipAsciiElement(stream, element);
    }
}

}  // namespace

// False means the file could not be opened, its header was refused or the seek failed. Data that
// stop early still give true; the rows stored are counted in each target's `written`.
bool ReadPlyData(const char* path, std::vector<PlyTarget>& vertexTargets,
                 std::vector<PlyTarget>& faceTargets, PlyDataReport* report) {
    // Takes the place of a null report, so the reset and the stream always have one to write to.
    PlyDataReport unused;
    if (!report) report = &unused;
    *report = PlyDataReport();
    // One open file for header and data: what is read is what the header just parsed describes.
    // The targets bring their own capacities, so a file that changed since the caller sized
    // them cannot make the reader store more.
    FILE* file = fopen(path, "rb");
    if (!file) return false;
    int64_t dataStart = 0;
    int64_t dataLine = 0;
    PlyHeader header = ParsePlyHeader(file, &dataStart, &dataLine);
    // A successful parse leaves the position at the end of the file, where it measured the data,
    // so the seek back is needed. The error is tested first because dataStart is -1 without an
    // "end_header" line.
    if (header.error != NNP_READ_OK || fseeko(file, dataStart, SEEK_SET) != 0) {
        fclose(file);
        return false;
    }
    PlyStream stream;
    OpenPlyStream(stream, file, header.bigEndian, dataLine, report);
    for (const PlyElement& element : header.elements) {
        // The parser lower-cases names and refuses duplicates, so "Vertex" matches too and at most
        // one element fills these targets.
        if (element.name == "vertex" && !vertexTargets.empty()) {
            ReadElementRows(stream, element, vertexTargets, header.binary);
        } else if (element.name == "face" && !faceTargets.empty()) {
            ReadElementRows(stream, element, faceTargets, header.binary);
        } else {
            SkipElement(stream, element, header.binary);
        }
    }
    fclose(file);
    return true;
}

std::string PlyLongLinesWarning(const PlyDataReport& report) {
    if (report.longLines == 0) return std::string();
    std::string text = "line " + std::to_string(report.firstLongLine) +
                       ": values after the last property of a " + report.firstLongElement +
                       " row are skipped";
    if (report.longLines > 1) {
        text += " (" + std::to_string(report.longLines) + " such lines, this the first)";
    }
    return text;
}

std::string PlyStopReason(const PlyDataReport& report) {
    const std::string line = "line " + std::to_string(report.stopLine) + ": ";
    const std::string row = report.stopElement + " row " + std::to_string(report.stopRow);
    switch (report.stop) {
        case NNP_STOP_LINE_ENDS:
            return line + row + " has too few values";
        case NNP_STOP_FILE_ENDS:
            return line + "the file ends before " + row + " is complete";
        case NNP_STOP_NOT_A_NUMBER:
            return line + row + " has a value that is not a number";
        default:
            return std::string();
    }
}

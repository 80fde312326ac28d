#include "model/model_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "model/load_messages.h"
#include "model/model_state.h"

std::string HHModelFile() {
    return ModelDataDir + HHModelPath;
}

std::string ElephFirstFrameFile() {
    return ModelDataDir + ElephFirstFramePath;
}

namespace {

// Empty for a regular file, else why it is not read: the reader would block opening a pipe,
// and take a directory for a file it cannot read.
std::string NotARegularFile(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return std::string("cannot open: ") + std::strerror(errno);
    if (S_ISDIR(info.st_mode)) return std::string("cannot open: ") + std::strerror(EISDIR);
    if (!S_ISREG(info.st_mode)) return "cannot open: not a regular file";
    return std::string();
}

bool Refuse(const std::string& path, const char* message, const std::string& reason) {
    PrintLoadMessage(message);
    ReportLoadProblem(path, reason);
    return false;
}

const PlyElement* FindElement(const PlyHeader& header, const char* name) {
    const auto e = std::find_if(header.elements.begin(), header.elements.end(),
                                [name](const PlyElement& x) { return x.name == name; });
    return e != header.elements.end() ? &*e : nullptr;
}

// Rows that every target the element feeds received; the element's count when it feeds none.
int RowsRead(const PlyElement& element, const std::vector<PlyTarget>& targets) {
    int rows = element.count;
    for (const PlyTarget& t : targets) {
        const bool fed = std::any_of(element.properties.begin(), element.properties.end(),
                                     [&t](const PlyProperty& p) { return p.entity == t.entity; });
        if (fed) rows = std::min(rows, t.written);
    }
    return rows;
}

// The reader stops at the first row it cannot read: in a binary file only the end of the
// file does that, in an ASCII file also a line with too few values or a word that is not a
// number, which the report names.
bool AllRowsRead(const std::string& path, const PlyHeader& header, const char* name,
                 const std::vector<PlyTarget>& targets, const PlyDataReport& report) {
    const PlyElement* element = FindElement(header, name);
    if (targets.empty() || element == nullptr) return true;
    const int rows = RowsRead(*element, targets);
    if (rows >= element->count) return true;
    std::string reason = "shorter than its header says: it holds " + std::to_string(rows) + " of " +
                         std::to_string(element->count) + " " + name + " rows";
    const std::string stop = PlyStopReason(report);
    if (!stop.empty()) reason += " (" + stop + ")";
    return Refuse(path, "Invalid file format", reason);
}

}  // namespace

bool CheckVertexHeader(const std::string& path, int* vertexCount, PlyHeader* header) {
    const std::string notFile = NotARegularFile(path);
    if (!notFile.empty()) return Refuse(path, "Invalid file format", notFile);
    *header = ReadPlyHeader(path.c_str());
    if (header->error != NNP_READ_OK) return Refuse(path, "Invalid file format", header->problem);
    *vertexCount = ElementCount(*header, "vertex");
    if (*vertexCount <= 0) {
        return Refuse(path, "The file doesn't contain any vertex.",
                      ElementProblem(*header, "vertex"));
    }
    return true;
}

std::string ElementProblem(const PlyHeader& header, const char* name) {
    if (FindElement(header, name) == nullptr) return std::string("no ") + name + " element";
    return std::string("the ") + name + " element has " +
           std::to_string(ElementCount(header, name)) + " rows";
}

PlyTarget FloatTarget(int entity, std::vector<float>& rows, int components) {
    return MakeFloatTarget(entity, rows.data(), components,
                           static_cast<int>(rows.size() / components));
}

PlyTarget IntTarget(int entity, std::vector<int32_t>& rows, int components) {
    return MakeIntTarget(entity, rows.data(), components,
                         static_cast<int>(rows.size() / components));
}

bool ReadEveryRow(const std::string& path, const PlyHeader& header,
                  std::vector<PlyTarget>& vertexTargets, std::vector<PlyTarget>& faceTargets) {
    PlyDataReport report;
    if (!ReadPlyData(path.c_str(), vertexTargets, faceTargets, &report)) {
        // Its header was taken a moment ago: the file changed or went away since.
        const PlyHeader again = ReadPlyHeader(path.c_str());
        return Refuse(path, "Invalid file format",
                      again.problem.empty() ? "cannot be read again"
                                            : "cannot be read again: " + again.problem);
    }
    if (!AllRowsRead(path, header, "vertex", vertexTargets, report) ||
        !AllRowsRead(path, header, "face", faceTargets, report)) {
        return false;
    }
    // Rows are kept whole: the values after them are only named.
    const std::string warning = PlyLongLinesWarning(report);
    if (!warning.empty()) ReportLoadProblem(path, warning);
    return true;
}

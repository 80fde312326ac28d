// Header parsing: lines are read with fgets into a 4096-byte buffer, so a longer line arrives in
// pieces of at most 4095 characters and every piece is treated as a line of its own.
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ply.h"
#include "ply_steps.h"

namespace {

// The header lines of one open file, one at a time. The offset after the first line that begins
// with "end_header" is kept: the data reader starts there.
struct HeaderLines {
    FILE* file = nullptr;
    char line[kPlyLineBufferSize] = {};
    bool atEnd = false;
    long dataStart = -1;
};

bool NextHeaderLine(HeaderLines& lines) {
    if (!fgets(lines.line, sizeof lines.line, lines.file)) {
        lines.line[0] = '\0';
        lines.atEnd = true;
        return false;
    }
    if (lines.dataStart < 0 && strncmp(lines.line, "end_header", 10) == 0) {
        lines.dataStart = ftell(lines.file);
    }
    return true;
}

bool Contains(const char* line, const char* word) {
    return strstr(line, word) != nullptr;
}

// A line holding "element" only after its first word (an obj_info line, say) is no element line.
bool IsElementLine(const char* line) {
    line += strspn(line, " \t");
    return strncmp(line, "element", 7) == 0 && strchr(" \t\r\n", line[7]) != nullptr;
}

// Lower-case words of a line; '\r' separates too, so CRLF headers read like LF ones.
std::vector<std::string> LowerCaseWords(const char* line) {
    std::vector<std::string> words;
    std::string word;
    for (const char* c = line; *c; ++c) {
        if (*c == ' ' || *c == '\t' || *c == '\n' || *c == '\r') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(tolower(static_cast<unsigned char>(*c)));
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

int ScalarType(const std::string& keyword) {
    struct Keyword {
        const char* name;
        int type;
    };
    static const Keyword kKeywords[] = {
        {"float", NNP_FLOAT},    {"float32", NNP_FLOAT}, {"double", NNP_DOUBLE},
        {"float64", NNP_DOUBLE}, {"char", NNP_CHAR},     {"int8", NNP_CHAR},
        {"short", NNP_SHORT},    {"int16", NNP_SHORT},   {"int", NNP_INT},
        {"int32", NNP_INT},      {"uchar", NNP_UCHAR},   {"uint8", NNP_UCHAR},
        {"ushort", NNP_USHORT},  {"uint16", NNP_USHORT}, {"uint", NNP_UINT},
        {"uint32", NNP_UINT},
    };
    for (const Keyword& k : kKeywords) {
        if (keyword == k.name) return k.type;
    }
    return NNP_UNKNOWN_TYPE;
}

int ListType(const std::string& countType, const std::string& itemType) {
    int count = ScalarType(countType);
    int item = ScalarType(itemType);
    if (count == NNP_UCHAR && item == NNP_UINT) return NNP_LIST_UCHAR_UINT;
    if (count == NNP_CHAR && item == NNP_UINT) return NNP_LIST_CHAR_UINT;
    if (count == NNP_UCHAR && item == NNP_INT) return NNP_LIST_UCHAR_INT;
    if (count == NNP_CHAR && item == NNP_INT) return NNP_LIST_CHAR_INT;
    return NNP_UNKNOWN_TYPE;
}

// Tested in this order, and every hit replaces the previous one: "nx" is a normal although it
// contains "x", "quality" is a quality although it contains "y".
int EntityOfName(const std::string& name) {
    struct Pattern {
        const char* text;
        int entity;
    };
    static const Pattern kPatterns[] = {
        {"x", NNP_POSITION_X},
        {"y", NNP_POSITION_Y},
        {"z", NNP_POSITION_Z},
        {"nx", NNP_NORMAL_X},
        {"ny", NNP_NORMAL_Y},
        {"nz", NNP_NORMAL_Z},
        {"red", NNP_COLOR_RED},
        {"green", NNP_COLOR_GREEN},
        {"blue", NNP_COLOR_BLUE},
        {"alpha", NNP_COLOR_ALPHA},
        {"scale", NNP_SCALE},
        {"density", NNP_RADIUS},
        {"radius", NNP_RADIUS},
        {"quality", NNP_QUALITY},
        {"reflectance", NNP_REFLECTANCE},
        {"vertex_index", NNP_VERTEX_INDICES},
        {"vertex_indices", NNP_VERTEX_INDICES},
    };
    int entity = NNP_OTHER;
    for (const Pattern& p : kPatterns) {
        if (name.find(p.text) != std::string::npos) entity = p.entity;
    }
    return entity;
}

// Smallest number of bytes one row of the element can occupy in a binary file: lists with no
// items. An element without properties counts one byte per row, so that its count is bounded too.
int64_t SmallestBinaryRow(const PlyElement& element) {
    int64_t bytes = 0;
    for (const PlyProperty& p : element.properties) {
        bytes += p.type >= NNP_LIST_UCHAR_UINT ? 1 : PlyTypeSize(p) * ComponentCount(p);
    }
    return bytes > 0 ? bytes : 1;
}

// Rows of the element that dataBytes can hold at most. ASCII rows need a character and a
// separator, except that the last row may end the file without one.
int64_t MostRows(const PlyHeader& header, const PlyElement& element, int64_t dataBytes) {
    if (header.binary) return dataBytes / SmallestBinaryRow(element);
    return (dataBytes + 1) / 2;
}

// A count the data section cannot hold would only make callers allocate arrays for rows that do
// not exist: the first element whose count does not fit, or null.
const PlyElement* ElementNotFitting(const PlyHeader& header, int64_t dataBytes) {
    for (const PlyElement& e : header.elements) {
        if (e.count > 0 && e.count > MostRows(header, e, dataBytes)) return &e;
    }
    return nullptr;
}

// A header line as a message quotes it: without its line end, printable, at most 60 characters.
std::string Quoted(const char* line) {
    std::string text;
    for (const char* c = line; *c && *c != '\n' && *c != '\r' && text.size() < 60; ++c) {
        text += (*c >= 32 && *c < 127) ? *c : '?';
    }
    return "\"" + text + "\"";
}

int Refuse(PlyHeader& header, int error, const std::string& problem) {
    header.problem = problem;
    return error;
}

}  // namespace

bool ParsePropertyLine(const char* line, PlyElement& element) {
    std::vector<std::string> words = LowerCaseWords(line);
    words.resize(std::max<size_t>(words.size(), 5));  // missing words read as empty
    PlyProperty property;
    size_t nameWord = 2;
    if (words[1] == "list") {
        property.type = ListType(words[2], words[3]);
        nameWord = 4;
    } else {
        property.type = ScalarType(words[1]);
    }
    if (property.type == NNP_UNKNOWN_TYPE) return false;
    property.entity = EntityOfName(words[nameWord]);
    element.properties.push_back(property);
    return true;
}

void MergeComponents(PlyElement& element) {
    int bits = 0;
    for (const PlyProperty& p : element.properties) bits |= p.entity;
    std::vector<PlyProperty> merged;
    for (const PlyProperty& p : element.properties) {
        switch (p.entity) {
            case NNP_POSITION_X:
            case NNP_POSITION_Y:
            case NNP_NORMAL_X:
            case NNP_NORMAL_Y:
            case NNP_COLOR_RED:
            case NNP_COLOR_GREEN:
                break;
            case NNP_POSITION_Z:
                merged.push_back({p.type, NNP_POSITION});
                break;
            case NNP_NORMAL_Z:
                merged.push_back({p.type, NNP_NORMAL});
                break;
            case NNP_COLOR_BLUE:
                if (!(bits & NNP_COLOR_ALPHA)) merged.push_back({p.type, NNP_COLOR_RGB});
                break;
            case NNP_COLOR_ALPHA:
                merged.push_back({p.type, NNP_COLOR_RGBA});
                break;
            default:
                merged.push_back(p);
        }
    }
    element.properties = merged;
}

namespace {

// Reads the element line in lines.line and the property lines after it; leaves the first other
// line in the buffer. False on a property type outside the type table.
bool ParseElementLine(HeaderLines& lines, PlyElement& element) {
    std::vector<std::string> words = LowerCaseWords(lines.line);
    element.name = words.size() > 1 ? words[1] : std::string();
    element.count = 0;  // stays 0 when the line has no readable count
    if (sscanf(lines.line, "%*s %*s %i", &element.count) != 1) element.count = 0;
    while (NextHeaderLine(lines) && Contains(lines.line, "property")) {
        if (!ParsePropertyLine(lines.line, element)) return false;
    }
    MergeComponents(element);
    return true;
}

int ParseFormatLine(const char* line, PlyHeader& header) {
    if (strncmp(line, "format", 6) != 0) return NNP_BAD_FORMAT;
    if (Contains(line, "ascii") || Contains(line, "ASCII")) {
        header.binary = false;
    } else if (Contains(line, "binary") || Contains(line, "BINARY")) {
        header.binary = true;
        header.bigEndian = Contains(line, "binary_big") || Contains(line, "BINARY_BIG");
    } else {
        return NNP_BAD_FORMAT;
    }
    return NNP_READ_OK;
}

int ParseHeaderLines(HeaderLines& lines, PlyHeader& header) {
    NextHeaderLine(lines);
    if (strncmp(lines.line, "PLY", 3) != 0 && strncmp(lines.line, "ply", 3) != 0) {
        // A directory opens like a file on some systems and fails only at the first read.
        if (ferror(lines.file)) {
            return Refuse(header, NNP_NOT_PLY, std::string("cannot read: ") + strerror(errno));
        }
        if (lines.atEnd) return Refuse(header, NNP_NOT_PLY, "not a PLY file: the file is empty");
        return Refuse(header, NNP_NOT_PLY,
                      "not a PLY file: the first line is " + Quoted(lines.line) + ", not \"ply\"");
    }
    NextHeaderLine(lines);
    if (ParseFormatLine(lines.line, header) != NNP_READ_OK) {
        return Refuse(header, NNP_BAD_FORMAT, "bad format line " + Quoted(lines.line));
    }
    NextHeaderLine(lines);
    while (!lines.atEnd && strncmp(lines.line, "end_header", 10) != 0) {
        if (Contains(lines.line, "comment") || Contains(lines.line, "COMMENT")) {
            NextHeaderLine(lines);
        } else if (Contains(lines.line, "element") && IsElementLine(lines.line)) {
            PlyElement element;
            if (!ParseElementLine(lines, element)) {
                return Refuse(header, NNP_BAD_FORMAT,
                              "bad property line " + Quoted(lines.line) + ": unknown type");
            }
            header.elements.push_back(element);
        } else {
            NextHeaderLine(lines);  // obj_info, blank and unknown lines are skipped like comments
        }
    }
    if (lines.atEnd) return Refuse(header, NNP_BAD_FORMAT, "bad header: no end_header line");
    if (fseek(lines.file, 0, SEEK_END) != 0) {
        return Refuse(header, NNP_BAD_FORMAT, std::string("cannot read: ") + strerror(errno));
    }
    const int64_t dataBytes = ftell(lines.file) - lines.dataStart;
    if (const PlyElement* e = ElementNotFitting(header, dataBytes)) {
        return Refuse(header, NNP_BAD_FORMAT,
                      "a count the file cannot hold: element " + e->name + " has " +
                          std::to_string(e->count) + " rows, the " + std::to_string(dataBytes) +
                          " bytes of data hold at most " +
                          std::to_string(MostRows(header, *e, dataBytes)));
    }
    return NNP_READ_OK;
}

}  // namespace

PlyHeader ReadPlyHeader(const char* path) {
    PlyHeader header;
    HeaderLines lines;
    lines.file = fopen(path, "r");
    if (!lines.file) {
        header.error =
            Refuse(header, NNP_OPEN_FAILED, std::string("cannot open: ") + strerror(errno));
        return header;
    }
    header.error = ParseHeaderLines(lines, header);
    fclose(lines.file);
    if (header.error != NNP_READ_OK) header.elements.clear();
    return header;
}

int ElementCount(const PlyHeader& header, const char* name) {
    for (const PlyElement& e : header.elements) {
        if (e.name == name) return e.count;
    }
    return -1;
}

int PlyTypeSize(const PlyProperty& property) {
    switch (property.type) {
        case NNP_FLOAT:
        case NNP_INT:
        case NNP_UINT:
            return 4;
        case NNP_DOUBLE:
            return 8;
        case NNP_SHORT:
        case NNP_USHORT:
            return 2;
        case NNP_CHAR:
        case NNP_UCHAR:
        case NNP_LIST_UCHAR_UINT:
        case NNP_LIST_CHAR_UINT:
        case NNP_LIST_UCHAR_INT:
        case NNP_LIST_CHAR_INT:
            return 1;
        default:
            return 0;
    }
}

int ComponentCount(const PlyProperty& property) {
    switch (property.entity) {
        case NNP_POSITION:
        case NNP_NORMAL:
        case NNP_COLOR_RGB:
            return 3;
        case NNP_COLOR_RGBA:
            return 4;
        default:
            return 1;
    }
}

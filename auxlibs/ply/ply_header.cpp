// Header parsing: lines are read whole into a 4096-byte buffer; of a longer line only the first
// 4095 characters are kept and examined, the rest of it is passed over.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ply.h"
#include "ply_steps.h"

namespace {

// The header lines of one open file, one at a time. The offset after the first line that begins
// with "end_header" is kept: the data start there.
struct HeaderLines {
    FILE* file = nullptr;
    char line[kPlyLineBufferSize] = {};
    bool atEnd = false;
    int64_t lineNumber = 0;  // of the line in the buffer
    int64_t dataStart = -1;
    int64_t dataLine = 0;  // the number of the data's first line
};

bool NextHeaderLine(HeaderLines& lines) {
    size_t n = 0;
    bool any = false;
    int c;
    while ((c = getc(lines.file)) != EOF) {
        any = true;
        if (n + 1 < sizeof lines.line) lines.line[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    lines.line[n] = '\0';
    if (!any) {
        lines.atEnd = true;
        return false;
    }
    ++lines.lineNumber;
    if (lines.dataStart < 0 && strncmp(lines.line, "end_header", 10) == 0) {
        lines.dataStart = ftello(lines.file);
        lines.dataLine = lines.lineNumber + 1;
    }
    return true;
}

bool Contains(const char* line, const char* word) {
    return strstr(line, word) != nullptr;
}

bool IsEndHeader(const char* line) {
    return strncmp(line, "end_header", 10) == 0;
}

// The first word of the line (after blanks) is keyword, in any letter case. Only the first word
// tells what a line is: an element named "comments" or a property named "comment_id" is no
// comment, and an obj_info line that mentions "element" or "property" is no element or
// property line.
bool FirstWordIs(const char* line, const char* keyword) {
    line += strspn(line, " \t");
    size_t n = strlen(keyword);
    return strncasecmp(line, keyword, n) == 0 && strchr(" \t\r\n", line[n]) != nullptr;
}

bool IsElementLine(const char* line) {
    return FirstWordIs(line, "element");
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

// The four common shapes keep their own enumerators; any other pair of scalar types is
// NNP_LIST_OTHER, read by the sizes of its count and item types.
int ListType(int count, int item) {
    if (count == NNP_UNKNOWN_TYPE || item == NNP_UNKNOWN_TYPE) return NNP_UNKNOWN_TYPE;
    if (count == NNP_UCHAR && item == NNP_UINT) return NNP_LIST_UCHAR_UINT;
    if (count == NNP_CHAR && item == NNP_UINT) return NNP_LIST_CHAR_UINT;
    if (count == NNP_UCHAR && item == NNP_INT) return NNP_LIST_UCHAR_INT;
    if (count == NNP_CHAR && item == NNP_INT) return NNP_LIST_CHAR_INT;
    return NNP_LIST_OTHER;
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

// The components of a merged property, the last one being the column the merge replaces by
// it, with the names that make a column that component beyond doubt.
struct ComponentSet {
    int merged;
    int count;
    int entities[4];
    const char* names[4];
};
const ComponentSet kPositionSet = {
    NNP_POSITION, 3, {NNP_POSITION_X, NNP_POSITION_Y, NNP_POSITION_Z}, {"x", "y", "z"}};
const ComponentSet kNormalSet = {
    NNP_NORMAL, 3, {NNP_NORMAL_X, NNP_NORMAL_Y, NNP_NORMAL_Z}, {"nx", "ny", "nz"}};
const ComponentSet kRgbSet = {
    NNP_COLOR_RGB, 3, {NNP_COLOR_RED, NNP_COLOR_GREEN, NNP_COLOR_BLUE}, {"red", "green", "blue"}};
const ComponentSet kRgbaSet = {NNP_COLOR_RGBA,
                               4,
                               {NNP_COLOR_RED, NNP_COLOR_GREEN, NNP_COLOR_BLUE, NNP_COLOR_ALPHA},
                               {"red", "green", "blue", "alpha"}};

// A merged property and the declared column it stands for.
struct Anchor {
    int column;
    int merged;
    const ComponentSet* set;
};

// The anchor's name with its component word replaced by component k's: normal_x for normal_z,
// py for pz, diffuse_red for diffuse_blue. Empty when the anchor's name lacks the word.
std::string SiblingName(const std::string& anchor, const ComponentSet& set, int k) {
    const std::string own = set.names[set.count - 1];
    size_t at = anchor.rfind(own);
    if (at == std::string::npos) return std::string();
    return anchor.substr(0, at) + set.names[k] + anchor.substr(at + own.size());
}

// The column that gives component k of the anchor's property, among the unclaimed scalar
// columns of that component: the one named like the anchor (normal_x beside normal_z), else the
// one named exactly as the component (x, nx, red, ...) wherever it stands, else the only one
// before the anchor. Names such as intensity or opacity classify as components too; they are
// taken only when nothing else can be meant. -1 when there is none; *ambiguous when two columns
// could be meant.
int ComponentColumn(const PlyElement& element, const std::vector<bool>& claimed, const Anchor& a,
                    int k, bool* ambiguous) {
    const int entity = a.set->entities[k];
    const std::string sibling = SiblingName(element.columns[a.column].name, *a.set, k);
    int found[3] = {-1, -1, -1};  // sibling, exact name, before the anchor
    int counts[3] = {0, 0, 0};
    for (int i = 0; i < static_cast<int>(element.columns.size()); ++i) {
        const PlyColumn& c = element.columns[i];
        if (claimed[i] || c.declared.entity != entity || IsPlyList(c.declared.type)) continue;
        int kind = c.name == sibling ? 0 : c.name == a.set->names[k] ? 1 : i < a.column ? 2 : -1;
        if (kind < 0) continue;
        found[kind] = i;
        ++counts[kind];
    }
    for (int kind = 0; kind < 3; ++kind) {
        if (counts[kind] > 0) {
            *ambiguous = counts[kind] > 1;
            return found[kind];
        }
    }
    *ambiguous = false;
    return -1;
}

// Smallest number of bytes one row of the element can occupy in a binary file: every declared
// value at its own size, lists with no items. An element without properties counts one byte per
// row, so that its count is bounded too.
int64_t SmallestBinaryRow(const PlyElement& element) {
    int64_t bytes = 0;
    for (const PlyColumn& c : element.columns) bytes += PlyTypeSize(c.declared);
    return bytes > 0 ? bytes : 1;
}

// Rows of the element that dataBytes can hold at most. In ASCII every declared value (a list's
// count too) needs a character and a separator, except that the last row may end the file
// without one.
int64_t MostRows(const PlyHeader& header, const PlyElement& element, int64_t dataBytes) {
    if (header.binary) return dataBytes / SmallestBinaryRow(element);
    const int64_t values = std::max<int64_t>(1, static_cast<int64_t>(element.columns.size()));
    return (dataBytes + 1) / (2 * values);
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

// The count word as "%i" reads it (decimal, hexadecimal after 0x, octal after 0, with a sign),
// but a count outside int is refused instead of wrapped. A line without a number gives 0.
bool ParseElementCount(const char* line, int* count) {
    *count = 0;
    int start = -1;
    sscanf(line, "%*s %*s %n", &start);
    if (start < 0) return true;
    const char* word = line + start;
    char* end = nullptr;
    errno = 0;
    long long value = strtoll(word, &end, 0);
    if (end == word) return true;
    if (errno == ERANGE || value > INT_MAX || value < INT_MIN) return false;
    *count = static_cast<int>(value);
    return true;
}

}  // namespace

int PlyScalarSize(int type) {
    switch (type) {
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
            return 1;
        default:
            return 0;
    }
}

bool ParsePropertyLine(const char* line, PlyElement& element) {
    std::vector<std::string> words = LowerCaseWords(line);
    words.resize(std::max<size_t>(words.size(), 5));  // missing words read as empty
    PlyProperty property;
    size_t nameWord = 2;
    if (words[1] == "list") {
        property.countType = ScalarType(words[2]);
        property.itemType = ScalarType(words[3]);
        property.type = ListType(property.countType, property.itemType);
        nameWord = 4;
    } else {
        property.type = ScalarType(words[1]);
    }
    if (property.type == NNP_UNKNOWN_TYPE) return false;
    property.entity = EntityOfName(words[nameWord]);
    element.properties.push_back(property);
    PlyColumn column;
    column.name = words[nameWord];
    column.declared = property;
    element.columns.push_back(column);
    return true;
}

bool MergeComponents(PlyElement& element) {
    int bits = 0;
    for (const PlyColumn& c : element.columns) bits |= c.declared.entity;
    std::vector<PlyProperty> merged;
    std::vector<Anchor> anchors;
    for (int i = 0; i < static_cast<int>(element.columns.size()); ++i) {
        PlyColumn& c = element.columns[i];
        c.merged = -1;
        c.component = 0;
        const ComponentSet* set = nullptr;
        switch (c.declared.entity) {
            case NNP_POSITION_X:
            case NNP_POSITION_Y:
            case NNP_NORMAL_X:
            case NNP_NORMAL_Y:
            case NNP_COLOR_RED:
            case NNP_COLOR_GREEN:
                continue;
            case NNP_POSITION_Z:
                set = &kPositionSet;
                break;
            case NNP_NORMAL_Z:
                set = &kNormalSet;
                break;
            case NNP_COLOR_BLUE:
                if (bits & NNP_COLOR_ALPHA) continue;
                set = &kRgbSet;
                break;
            case NNP_COLOR_ALPHA:
                set = &kRgbaSet;
                break;
            default:
                c.merged = static_cast<int>(merged.size());
                merged.push_back(c.declared);
                continue;
        }
        PlyProperty p = c.declared;
        p.entity = set->merged;
        anchors.push_back({i, static_cast<int>(merged.size()), set});
        merged.push_back(p);
    }
    // A column named z claims its x and y before a psz or normal_z does.
    std::stable_partition(anchors.begin(), anchors.end(), [&](const Anchor& a) {
        return element.columns[a.column].name == a.set->names[a.set->count - 1];
    });
    std::vector<bool> claimed(element.columns.size(), false);
    for (const Anchor& a : anchors) {
        PlyColumn& last = element.columns[a.column];
        if (IsPlyList(last.declared.type)) {
            last.merged = a.merged;  // a list is one value group of its own
            continue;
        }
        int picked[4] = {-1, -1, -1, -1};
        picked[a.set->count - 1] = a.column;
        bool complete = true;
        for (int k = 0; k + 1 < a.set->count && complete; ++k) {
            bool ambiguous = false;
            picked[k] = ComponentColumn(element, claimed, a, k, &ambiguous);
            if (ambiguous) return false;
            complete = picked[k] >= 0;
        }
        if (!complete) continue;  // no values: no target is given this property
        for (int k = 0; k < a.set->count; ++k) {
            claimed[picked[k]] = true;
            element.columns[picked[k]].merged = a.merged;
            element.columns[picked[k]].component = k;
        }
    }
    element.properties = merged;
    return true;
}

namespace {

// Reads the element line in lines.line and the lines of its block, up to the next element line
// or "end_header", which is left in the buffer. Property lines are parsed; comment, obj_info and
// blank lines inside the block are passed over and the block goes on. Returns why the element
// cannot be read, or an empty text.
std::string ParseElementLine(HeaderLines& lines, PlyElement& element) {
    std::vector<std::string> words = LowerCaseWords(lines.line);
    element.name = words.size() > 1 ? words[1] : std::string();
    if (!ParseElementCount(lines.line, &element.count)) {
        return "a count the file cannot hold: element line " + Quoted(lines.line);
    }
    while (NextHeaderLine(lines) && !IsElementLine(lines.line) && !IsEndHeader(lines.line)) {
        if (FirstWordIs(lines.line, "property") && !ParsePropertyLine(lines.line, element)) {
            return "bad property line " + Quoted(lines.line) + ": unknown type";
        }
    }
    if (!MergeComponents(element)) {
        return "bad properties of element " + element.name +
               ": two properties could be the same component";
    }
    return std::string();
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
    while (!lines.atEnd && !IsEndHeader(lines.line)) {
        if (IsElementLine(lines.line)) {
            PlyElement element;
            const std::string problem = ParseElementLine(lines, element);
            if (!problem.empty()) return Refuse(header, NNP_BAD_FORMAT, problem);
            // Readers look elements up by name: the rows of a second element of that name
            // would be taken for, or hidden by, the first one's.
            for (const PlyElement& earlier : header.elements) {
                if (earlier.name == element.name) {
                    return Refuse(
                        header, NNP_BAD_FORMAT,
                        "ambiguous header: two elements are named " + Quoted(element.name.c_str()));
                }
            }
            header.elements.push_back(element);
        } else {
            NextHeaderLine(lines);  // comment, obj_info, blank and unknown lines
        }
    }
    if (lines.atEnd) return Refuse(header, NNP_BAD_FORMAT, "bad header: no end_header line");
    if (fseeko(lines.file, 0, SEEK_END) != 0) {
        return Refuse(header, NNP_BAD_FORMAT, std::string("cannot read: ") + strerror(errno));
    }
    const int64_t dataBytes = ftello(lines.file) - lines.dataStart;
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

PlyHeader ParsePlyHeader(FILE* file, int64_t* dataStart, int64_t* dataLine) {
    PlyHeader header;
    HeaderLines lines;
    lines.file = file;
    header.error = ParseHeaderLines(lines, header);
    if (header.error != NNP_READ_OK) header.elements.clear();
    *dataStart = lines.dataStart;
    if (dataLine) *dataLine = lines.dataLine;
    return header;
}

PlyHeader ReadPlyHeader(const char* path) {
    FILE* file = fopen(path, "rb");
    if (!file) {
        PlyHeader header;
        header.error =
            Refuse(header, NNP_OPEN_FAILED, std::string("cannot open: ") + strerror(errno));
        return header;
    }
    int64_t dataStart = 0;
    PlyHeader header = ParsePlyHeader(file, &dataStart);
    fclose(file);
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
        case NNP_LIST_UCHAR_UINT:
        case NNP_LIST_CHAR_UINT:
        case NNP_LIST_UCHAR_INT:
        case NNP_LIST_CHAR_INT:
            return 1;
        case NNP_LIST_OTHER:
            return PlyScalarSize(property.countType);
        default:
            return PlyScalarSize(property.type);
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

// PLY reader: parses a PLY header into elements with merged properties, and reads the
// element data (ASCII, binary little- or big-endian) into caller-provided targets.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

enum PlyError {
    NNP_READ_OK = 0,
    NNP_OPEN_FAILED = 1,
    NNP_NOT_PLY = 2,
    NNP_BAD_FORMAT = 4,
};

enum PlyType {
    NNP_UNKNOWN_TYPE = 0,
    NNP_FLOAT = 0x1,
    NNP_DOUBLE = 0x2,
    NNP_CHAR = 0x10,
    NNP_SHORT = 0x20,
    NNP_INT = 0x40,
    NNP_UCHAR = 0x100,
    NNP_USHORT = 0x200,
    NNP_UINT = 0x400,
    NNP_LIST_UCHAR_UINT = 0x1000,
    NNP_LIST_CHAR_UINT = 0x2000,
    NNP_LIST_UCHAR_INT = 0x4000,
    NNP_LIST_CHAR_INT = 0x8000,
    // Any other list of two scalar types (list int int, list uchar float, list uint uint, ...);
    // the property's countType and itemType say which.
    NNP_LIST_OTHER = 0x10000,
};

// Every list type is at least NNP_LIST_UCHAR_UINT, every scalar type below it.
inline bool IsPlyList(int type) {
    return type >= NNP_LIST_UCHAR_UINT;
}

enum PlyEntity {
    NNP_OTHER = 0,
    NNP_POSITION_X = 0x1,
    NNP_POSITION_Y = 0x2,
    NNP_POSITION_Z = 0x4,
    NNP_POSITION = 0x7,
    NNP_NORMAL_X = 0x10,
    NNP_NORMAL_Y = 0x20,
    NNP_NORMAL_Z = 0x40,
    NNP_NORMAL = 0x70,
    NNP_COLOR_RED = 0x100,
    NNP_COLOR_GREEN = 0x200,
    NNP_COLOR_BLUE = 0x400,
    NNP_COLOR_ALPHA = 0x800,
    NNP_COLOR_RGB = 0x700,
    NNP_COLOR_RGBA = 0xF00,
    NNP_RADIUS = 0x1000,
    NNP_SCALE = 0x2000,
    NNP_QUALITY = 0x4000,
    NNP_REFLECTANCE = 0x8000,
    NNP_VERTEX_INDICES = 0x20000,
};

// Value type of a target's destination array.
enum PlyValueType {
    NNP_TARGET_FLOAT = 0,  // 32-bit float
    NNP_TARGET_INT32 = 1,  // 32-bit signed int
};

struct PlyProperty {
    int type = NNP_UNKNOWN_TYPE;
    int entity = NNP_OTHER;
    // Lists only: the scalar types of the count and of the items (NNP_UNKNOWN_TYPE otherwise),
    // for the four named list types too.
    int countType = NNP_UNKNOWN_TYPE;
    int itemType = NNP_UNKNOWN_TYPE;
};

// One property line as the file declares it, before merging: what each row holds, in file
// order. The data reader walks these, so that every declared value is read or stepped over
// by its own type at its own place.
struct PlyColumn {
    std::string name;      // lower-case
    PlyProperty declared;  // the entity is the name's classification
    // Index in the element's merged properties of the property this column's value belongs
    // to, and its place among that property's values; -1 when no merged property reads it
    // (a component the merge drops, or one whose companions are missing). A merged property
    // that no column belongs to holds no values and is never given to a target.
    int merged = -1;
    int component = 0;
};

struct PlyElement {
    std::string name;                     // lower-case
    int count = 0;                        // rows as written in the header
    std::vector<PlyProperty> properties;  // merged
    std::vector<PlyColumn> columns;       // declared
};

struct PlyHeader {
    int error = NNP_READ_OK;
    // Why the file was refused, for messages: "cannot open: ...", "not a PLY file: ...",
    // "bad format line ...", "a count the file cannot hold: ...". Empty when error is
    // NNP_READ_OK.
    std::string problem;
    bool binary = false;
    bool bigEndian = false;
    std::vector<PlyElement> elements;
};

// One requested entity of one element: row r is stored at data[r*components ...]. The array
// holds capacity rows, as its owner sized it; the reader never stores more, whatever the file
// says by the time it is read. A target takes at most one property of a row (the first one
// with its entity that no earlier target took), so that row r always lands at index r.
struct PlyTarget {
    int written = 0;
    int entity = NNP_OTHER;
    void* data = nullptr;
    int valueType = NNP_TARGET_FLOAT;
    int components = 0;
    int capacity = 0;  // rows
};

inline PlyTarget MakeFloatTarget(int entity, float* data, int components, int capacity) {
    PlyTarget t;
    t.entity = entity;
    t.data = data;
    t.valueType = NNP_TARGET_FLOAT;
    t.components = components;
    t.capacity = capacity;
    return t;
}

inline PlyTarget MakeIntTarget(int entity, int32_t* data, int components, int capacity) {
    PlyTarget t;
    t.entity = entity;
    t.data = data;
    t.valueType = NNP_TARGET_INT32;
    t.components = components;
    t.capacity = capacity;
    return t;
}

PlyHeader ReadPlyHeader(const char* path);
int ElementCount(const PlyHeader& header, const char* name);
// Bytes of one stored value; for a list, of its count.
int PlyTypeSize(const PlyProperty& property);
int ComponentCount(const PlyProperty& property);

// Why the reading of an ASCII file's rows stopped before the header's counts were read.
enum PlyStop {
    NNP_NOT_STOPPED = 0,
    NNP_STOP_LINE_ENDS = 1,     // the row's line holds too few values
    NNP_STOP_FILE_ENDS = 2,     // the file ends before or inside the row
    NNP_STOP_NOT_A_NUMBER = 3,  // a value of the row is no number
};

// What the reading of an ASCII file's rows met, for the caller's messages. In ASCII every row
// is one line: values after a row's last one are skipped, never carried into the next row.
// Lines are numbered from 1 at the file's start, the header's lines counted. Only the elements
// read into targets are looked at; skipped elements pass line by line. Binary files leave it
// empty: their rows have no end to check.
struct PlyDataReport {
    int64_t longLines = 0;      // lines holding values after their row's last value
    int64_t firstLongLine = 0;  // the first of them
    std::string firstLongElement;
    PlyStop stop = NNP_NOT_STOPPED;
    int64_t stopLine = 0;
    int64_t stopRow = 0;  // 1-based, of stopElement
    std::string stopElement;
};

// Reads the "vertex" rows into vertexTargets and the "face" rows into faceTargets (which may
// be empty); every other element is skipped. The header is parsed from the same open file as
// the data. False when the file cannot be opened or its header is refused. A report, when
// given, is filled in.
bool ReadPlyData(const char* path, std::vector<PlyTarget>& vertexTargets,
                 std::vector<PlyTarget>& faceTargets, PlyDataReport* report = nullptr);
// "line 12: values after the last property of a face row are skipped (1000 such lines, this
// the first)", or empty when the report has no such line.
std::string PlyLongLinesWarning(const PlyDataReport& report);
// "line 13: vertex row 11 has too few values", "... has a value that is not a number", "line
// 13: the file ends before vertex row 11 is complete", or empty when the reading did not stop.
std::string PlyStopReason(const PlyDataReport& report);

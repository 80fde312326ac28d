// Element data: byte orders, conversions, lists, skipped properties and elements, truncated
// files. Every case is also read by the reference reader, which must agree bit for bit.
#include <gtest/gtest.h>

#include <cstring>

#include "ply.h"
#include "ply_steps.h"
#include "ply_test_files.h"
#include "reference_reader.h"

namespace {

// Each target array is filled with this value before a read. A slot that still holds it afterwards
// was not stored to, which is how the tests tell a short or refused read from one that wrote
// zeros.
constexpr double kUntouched = -7;  // every target slot starts with it

// What one target of a case asks for, before any memory exists: the property entity, whether the
// array is float or int32, and the values stored per row. MakeTargets turns it into an array and a
// PlyTarget.
struct TargetSpec {
    int entity;
    bool isFloat;
    int components;
};

// One row of the table: the bytes of a file, the targets to ask for in its vertex and face
// elements, and what a read must leave behind. Both readers are held to the same expectations, so
// a new case needs no second set for the reference reader.
struct DataCase {
    const char* label;
    std::string file;
    std::vector<TargetSpec> vertex, face;
    bool returns;
    // Counts whole rows, not single values. In truncated_fixed_rows the second vertex row breaks
    // off inside its last value, so the position target has 2 rows and the normal target, with
    // only two of its three components there, has 1.
    std::vector<int> written;                 // per target, vertex targets first
    // Lists every slot the header's count gives the target, so rows that must not be stored appear
    // as U. An entry is needed for each target, even one that gets no rows.
    std::vector<std::vector<double>> values;  // per target, the whole array
    // What the report says: PlyLongLinesWarning and PlyStopReason.
    std::string warning = "";
    std::string stop = "";
};

// Arrays and targets for one read, sized by the header's counts as the loaders size them.
struct TargetSet {
    // Owns the memory that the targets below point into. The set has to live as long as its
    // targets are used. Copying a target, as the table test does, copies the pointer and not the
    // array.
    std::vector<std::vector<float>> floats;
    std::vector<std::vector<int32_t>> ints;
    std::vector<PlyTarget> vertex, face;
};

// Appends one array to the set and one target to the list for each spec, in the order of the
// specs. That order is what a case's written and values entries are matched against.
void MakeTargets(const std::vector<TargetSpec>& specs, int count, TargetSet& set,
                 std::vector<PlyTarget>& targets) {
    // A negative count is taken as no rows. Without this it would turn into a huge size_t and the
    // allocation below would fail. With 2 rows and 3 components, the array gets 6 slots.
    size_t rows = count > 0 ? count : 0;
    for (const TargetSpec& s : specs) {
        if (s.isFloat) {
            // The array has to exist before its target is made, because the target is given the
            // address of the array's elements. The last argument of the target is its capacity in
            // rows, not in slots.
            set.floats.emplace_back(rows * s.components, static_cast<float>(kUntouched));
            targets.push_back(
                MakeFloatTarget(s.entity, set.floats.back().data(), s.components, int(rows)));
        } else {
            set.ints.emplace_back(rows * s.components, static_cast<int32_t>(kUntouched));
            targets.push_back(
                MakeIntTarget(s.entity, set.ints.back().data(), s.components, int(rows)));
        }
    }
}

// Sizes the arrays from the header of the file on disk, so the file must be written first. The
// table test calls it once for each reader, which gives each its own arrays and keeps one reader's
// results from hiding an omission of the other.
void PrepareTargets(const DataCase& c, const char* path, TargetSet& set) {
    PlyHeader header = ReadPlyHeader(path);
    // Room for eight arrays of each type up front, so adding the arrays of a case with no more
    // than eight does not move the earlier ones while targets are being made.
    set.floats.reserve(8);
    set.ints.reserve(8);
    // Vertex targets come before face targets whatever the order of the elements in the file,
    // which keeps the arrays in step with the order the table uses.
    MakeTargets(c.vertex, ElementCount(header, "vertex"), set, set.vertex);
    MakeTargets(c.face, ElementCount(header, "face"), set, set.face);
}

// Copies out a target's whole array as doubles so that float and int targets compare with the same
// table column. It goes by the element count and not by the rows written, so stray stores after
// the last valid row show up too. The count must not exceed the one the array was sized with.
std::vector<double> Contents(const PlyTarget& t, int count) {
    std::vector<double> values;
    size_t n = count > 0 ? static_cast<size_t>(count) * t.components : 0;
    for (size_t i = 0; i < n; ++i) {
        // The data pointer carries no type of its own; valueType decides which kind of array it is
        // read as.
        values.push_back(t.valueType == NNP_TARGET_FLOAT ? static_cast<float*>(t.data)[i]
                                                         : static_cast<int32_t*>(t.data)[i]);
    }
    return values;
}

std::string Ascii(const std::string& elements, const std::string& data) {
    return "ply\nformat ascii 1.0\n" + elements + "end_header\n" + data;
}
// The flag only picks the word in the format line. The data has to be built in the same byte order
// by the caller, and it starts right after the line end of end_header.
std::string Binary(bool big, const std::string& elements, const std::string& data) {
    return std::string("ply\nformat ") + (big ? "binary_big_endian" : "binary_little_endian") +
           " 1.0\n" + elements + "end_header\n" + data;
}
// The byte order must match the one given to Binary; it defaults to little endian in the helpers
// for floats, ints and shorts alike.
std::string Floats(std::initializer_list<float> values, bool big = false) {
    std::string bytes;
    for (float v : values) bytes += FloatBytes(v, big);
    return bytes;
}
// Takes unsigned values so that bit patterns above the int range can be written down. 4294967295
// becomes four bytes of FF, which an int property reads as -1.
std::string Ints(std::initializer_list<uint32_t> values, bool big = false) {
    std::string bytes;
    for (uint32_t v : values) bytes += Int32Bytes(v, big);
    return bytes;
}
// Writes a list count of one byte, or a single uchar value. Values from 128 up are allowed: 0x80
// is the count that a signed char property reads as -128.
std::string Byte(int b) {
    return std::string(1, static_cast<char>(b));
}
std::string Shorts(std::initializer_list<uint16_t> values, bool big = false) {
    std::string bytes;
    for (uint16_t v : values) {
        // The first byte is the high one in big endian and the low one in little endian. 300 is
        // 0x012C, so it is written as 01 2C in big endian and as 2C 01 in little endian.
        bytes += Byte(big ? v >> 8 : v & 0xFF);
        bytes += Byte(big ? v & 0xFF : v >> 8);
    }
    return bytes;
}

// Two rows of the layout of a Gaussian-splat file, value i of row r being 100 r + i.
std::string GaussianSplat() {
    // Every property is a float, so a row is 17 values or 68 bytes. The value tells where it came
    // from: f_dc_0 is property 6 and scale_0 is property 10, so the two rows hold 6 and 106 for
    // the first and 10 and 110 for the second.
    std::string names;
    for (const char* n : {"x", "y", "z", "nx", "ny", "nz", "f_dc_0", "f_dc_1", "f_dc_2", "opacity",
                          "scale_0", "scale_1", "scale_2", "rot_0", "rot_1", "rot_2", "rot_3"}) {
        names += std::string("property float ") + n + "\n";
    }
    std::string data;
    for (int r = 0; r < 2; ++r) {
        // The bound has to equal the number of names above. With any other number the second row
        // would no longer start where the header says it does.
        for (int i = 0; i < 17; ++i) data += FloatBytes(static_cast<float>(100 * r + i), false);
    }
    return Binary(false, "element vertex 2\n" + names, data);
}

// A comment of 5000 characters whose characters from offset 4095 on begin with "end_header".
std::string LongCommentLine() {
    // "comment " takes 8 characters, so 4087 letters bring the word to offset 4095. The line is
    // 4105 characters long at that point and 895 more fill it to 5000. A reader that took lines in
    // pieces of 4095 characters would find the word at the start of a piece and end the header too
    // early.
    std::string line = "comment " + std::string(4095 - 8, 'a') + "end_header";
    return line + std::string(5000 - line.size(), 'b') + "\n";
}

const std::string kXyz = "property float x\nproperty float y\nproperty float z\n";
const std::string kNormals = "property float nx\nproperty float ny\nproperty float nz\n";
// The count is one byte and the items are four-byte ints, so a binary triangle takes 13 bytes and
// a quad 17.
const std::string kFaceList = "property list uchar int vertex_indices\n";
const TargetSpec kPosition = {NNP_POSITION, true, 3};
const TargetSpec kNormal = {NNP_NORMAL, true, 3};
// Three slots a face whatever the length of its list. The quad 0 1 2 3 is stored as 0 1 2 with its
// fourth corner read and dropped, and the pair 5 6 leaves the third slot untouched.
const TargetSpec kIndices = {NNP_VERTEX_INDICES, false, 3};
// A short name for the table below, where it marks the slots a read must leave alone.
const double U = kUntouched;

// Some expected numbers follow from the target's type. 4294967295 has no exact float and becomes
// 4294967296, while the same bits in an int32 are -1. In small_types_ascii, 70000 cut to 16 bits
// is 70000 - 65536 = 4464, and -1 read as a uchar keeps 32 bits and so also ends at 4294967296 as
// a float. Doubles lose their fraction towards zero, so 2.75 gives 2 and -2.75 gives -2.
std::vector<DataCase> DataCases() {
    // The count byte 0x80 is treated in two ways, and the two cases that use this file fix both. A
    // skipped list steps over 128 items of 4 bytes, the 512 zeros, so the vertex is 1 2 3. A list
    // that is read takes the count as negative and so as no items; the vertex then starts at the
    // zeros and becomes 0 0 0.
    const std::string charListThenVertex = Binary(
        false, "element face 1\nproperty list char int vertex_indices\nelement vertex 1\n" + kXyz,
        Byte(0x80) + std::string(512, '\0') + Floats({1, 2, 3}));
    return {
        {"big_endian_float",
         Binary(true, "element vertex 1\n" + kXyz,
                std::string("\x3F\x80\x00\x00", 4) + Floats({2, -0.5f}, true)),
         {kPosition},
         {},
         true,
         {1},
         {{1, 2, -0.5}}},
        {"little_endian_float",
         Binary(false, "element vertex 1\n" + kXyz,
                std::string("\x00\x00\x80\x3F", 4) + Floats({2, -0.5f})),
         {kPosition},
         {},
         true,
         {1},
         {{1, 2, -0.5}}},
        {"uint_max_binary",
         Binary(false, "element vertex 1\nproperty uint quality\nproperty uint radius\n",
                Ints({4294967295u, 4294967295u})),
         {{NNP_QUALITY, true, 1}, {NNP_RADIUS, false, 1}},
         {},
         true,
         {1, 1},
         {{4294967296.0}, {-1}}},
        {"uint_max_ascii",
         Ascii("element vertex 1\nproperty uint quality\nproperty uint radius\n",
               "4294967295 4294967295\n"),
         {{NNP_QUALITY, true, 1}, {NNP_RADIUS, false, 1}},
         {},
         true,
         {1, 1},
         {{4294967296.0}, {-1}}},
        {"double_to_int_binary",
         Binary(true, "element vertex 2\nproperty double quality\n",
                DoubleBytes(2.75, true) + DoubleBytes(-2.75, true)),
         {{NNP_QUALITY, false, 1}},
         {},
         true,
         {2},
         {{2, -2}}},
        {"double_to_int_ascii",
         Ascii("element vertex 2\nproperty double quality\n", "2.75\n-2.75\n"),
         {{NNP_QUALITY, false, 1}},
         {},
         true,
         {2},
         {{2, -2}}},
        // Halfway between 1 and the next float only after rounding to double: read as a double
        // it ends at 1, read as a float it rounds up.
        {"ascii_double_precision",
         Ascii("element vertex 1\nproperty double quality\nproperty float radius\n",
               "1.00000005960464477539062501 1.00000005960464477539062501\n"),
         {{NNP_QUALITY, true, 1}, {NNP_RADIUS, true, 1}},
         {},
         true,
         {1, 1},
         {{1.0}, {1.00000011920928955078125}}},
        {"small_types_binary",
         Binary(false,
                "element vertex 1\nproperty char quality\nproperty uchar radius\n"
                "property short scale\nproperty ushort reflectance\n",
                "\xFF\xFF\xFF\xFF\xFF\xFF"),
         {{NNP_QUALITY, true, 1},
          {NNP_RADIUS, true, 1},
          {NNP_SCALE, false, 1},
          {NNP_REFLECTANCE, false, 1}},
         {},
         true,
         {1, 1, 1, 1},
         {{-1}, {255}, {-1}, {65535}}},
        // ASCII char and uchar keep 32 bits; short and ushort keep 16.
        {"small_types_ascii",
         Ascii("element vertex 1\nproperty char quality\nproperty uchar radius\n"
               "property short scale\nproperty ushort reflectance\n",
               "300 -1 70000 -1\n"),
         {{NNP_QUALITY, true, 1},
          {NNP_RADIUS, true, 1},
          {NNP_SCALE, false, 1},
          {NNP_REFLECTANCE, false, 1}},
         {},
         true,
         {1, 1, 1, 1},
         {{300}, {4294967296.0}, {4464}, {65535}}},
        {"rgba_to_float",
         Binary(false,
                "element vertex 1\nproperty uchar red\nproperty uchar green\n"
                "property uchar blue\nproperty uchar alpha\n",
                std::string("\xFF\x00\x80\x07", 4)),
         {{NNP_COLOR_RGBA, true, 4}},
         {},
         true,
         {1},
         {{255, 0, 128, 7}}},
        {"big_endian_uint_list",
         Binary(true, "element face 1\nproperty list uint8 uint32 vertex_index\n",
                Byte(3) + Ints({4294967295u, 1, 2}, true)),
         {},
         {kIndices},
         true,
         {1},
         {{-1, 1, 2}}},
        {"char_count_read",
         Binary(false, "element face 2\nproperty list char int vertex_indices\n",
                Byte(0x80) + Byte(3) + Ints({7, 8, 9})),
         {},
         {kIndices},
         true,
         {2},
         {{U, U, U, 7, 8, 9}}},
        {"char_count_skipped", charListThenVertex, {kPosition}, {}, true, {1}, {{1, 2, 3}}},
        {"char_count_read_then_vertex",
         charListThenVertex,
         {kPosition},
         {kIndices},
         true,
         {1, 1},
         {{0, 0, 0}, {U, U, U}}},
        {"quad_and_pair_binary",
         Binary(false, "element face 2\n" + kFaceList,
                Byte(4) + Ints({0, 1, 2, 3}) + Byte(2) + Ints({5, 6})),
         {},
         {kIndices},
         true,
         {2},
         {{0, 1, 2, 5, 6, U}}},
        {"quad_and_pair_ascii",
         Ascii("element face 2\n" + kFaceList, "4 0 1 2 3\n2 5 6\n"),
         {},
         {kIndices},
         true,
         {2},
         {{0, 1, 2, 5, 6, U}}},
        {"skipped_quality_binary",
         Binary(false, "element vertex 2\n" + kXyz + "property float quality\n",
                Floats({1, 2, 3, 9, 4, 5, 6, 9})),
         {kPosition},
         {},
         true,
         {2},
         {{1, 2, 3, 4, 5, 6}}},
        {"skipped_quality_ascii",
         Ascii("element vertex 2\n" + kXyz + "property float quality\n", "1 2 3 9\n4 5 6 9\n"),
         {kPosition},
         {},
         true,
         {2},
         {{1, 2, 3, 4, 5, 6}}},
        {"material_before_vertex_ascii",
         Ascii("element material 2\nproperty float a\nproperty list uchar int b\n"
               "element vertex 1\n" +
                   kXyz,
               "0.5 3 1 2 3\n9 9 9 9 9 9 9\n1 2 3\n"),
         {kPosition},
         {},
         true,
         {1},
         {{1, 2, 3}}},
        {"material_before_vertex_binary",
         Binary(
             false,
             "element material 2\nproperty float a\nproperty list uchar int b\n"
             "element vertex 1\n" +
                 kXyz,
             Floats({0.5f}) + Byte(2) + Ints({1, 2}) + Floats({9}) + Byte(0) + Floats({1, 2, 3})),
         {kPosition},
         {},
         true,
         {1},
         {{1, 2, 3}}},
        // A skip right after values read starts on the next line, not on the rest of this one.
        {"skip_after_read_ascii",
         Ascii("element vertex 1\n" + kXyz + "element material 1\nproperty float a\n" +
                   "element face 1\n" + kFaceList,
               "1 2 3\n77\n3 0 1 2\n"),
         {kPosition},
         {kIndices},
         true,
         {1, 1},
         {{1, 2, 3}, {0, 1, 2}}},
        {"count_zero",
         Ascii("element vertex 0\n" + kXyz + "element face 1\n" + kFaceList, "3 0 1 2\n"),
         {kPosition},
         {kIndices},
         true,
         {0, 1},
         {{}, {0, 1, 2}}},
        {"faces_before_vertices",
         Ascii("element face 1\n" + kFaceList + "element vertex 1\n" + kXyz, "3 0 1 2\n1 2 3\n"),
         {kPosition},
         {kIndices},
         true,
         {1, 1},
         {{1, 2, 3}, {0, 1, 2}}},
        // Neither element is taken for the other's rows.
        {"repeated_vertex_refused",
         Ascii("element vertex 1\n" + kXyz + "element vertex 2\n" + kXyz, "1 2 3\n4 5 6\n7 8 9\n"),
         {kPosition},
         {},
         false,
         {0},
         {{}}},
        // A negative count is no items; the items written after it are no second row.
        {"negative_ascii_char_count",
         Ascii("element face 2\nproperty list char int vertex_indices\n", "-3 1 2 3\n"),
         {},
         {kIndices},
         true,
         {1},
         {{U, U, U, U, U, U}},
         "line 6: values after the last property of a face row are skipped",
         "line 7: the file ends before face row 2 is complete"},
        // Values a row's properties do not declare stay on their line: every face keeps its
        // corners, and the vertex after the faces its position.
        {"undeclared_face_values_ascii",
         Ascii("element face 3\n" + kFaceList + "element vertex 1\n" + kXyz,
               "3 0 1 2 255 0 0\n3 2 1 0 0 255 0 1.5\n3 4 5 6\n1 2 3 0.5 0.5\n"),
         {kPosition},
         {kIndices},
         true,
         {1, 3},
         {{1, 2, 3}, {0, 1, 2, 2, 1, 0, 4, 5, 6}},
         "line 10: values after the last property of a face row are skipped (3 such lines, this "
         "the first)"},
        {"undeclared_vertex_value_in_skipped_element",
         Ascii("element vertex 2\n" + kXyz + "element face 1\n" + kFaceList,
               "1 2 3\n4 5 6 7\n3 0 1 1 9\n"),
         {kPosition},
         {},
         true,
         {2},
         {{1, 2, 3, 4, 5, 6}},
         "line 11: values after the last property of a vertex row are skipped"},
        // A row is one line: a line with too few values is no row, even when the next line
        // would complete it.
        {"row_split_over_two_lines",
         Ascii("element vertex 3\n" + kXyz, "1 2 3\n4 5\n6\n7 8 9\n"),
         {kPosition},
         {},
         true,
         {1},
         {{1, 2, 3, U, U, U, U, U, U}},
         "",
         "line 9: vertex row 2 has too few values"},
        {"blank_line_between_rows",
         Ascii("element vertex 2\n" + kXyz, "1 2 3\n\r\n4 5 6\n"),
         {kPosition},
         {},
         true,
         {1},
         {{1, 2, 3, U, U, U}},
         "",
         "line 9: vertex row 2 has too few values"},
        {"short_face_list",
         Ascii("element face 2\n" + kFaceList, "3 0 1 2\n3 4 5\n"),
         {},
         {kIndices},
         true,
         {1},
         {{0, 1, 2, U, U, U}},
         "",
         "line 7: face row 2 has too few values"},
        {"word_that_is_not_a_number",
         Ascii("element vertex 2\n" + kXyz, "1 2 3\n4 abc 6\n"),
         {kPosition},
         {},
         true,
         {1},
         {{1, 2, 3, U, U, U}},
         "",
         "line 9: vertex row 2 has a value that is not a number"},
        // CRLF line ends, blanks and tabs around the values, no line end after the last row.
        {"crlf_and_blanks_ascii",
         Ascii("element vertex 2\n" + kXyz, " 1\t2  3 \r\n4 5 6"),
         {kPosition},
         {},
         true,
         {2},
         {{1, 2, 3, 4, 5, 6}}},
        {"truncated_fixed_rows",
         Binary(false, "element material 1\nproperty float a\nelement vertex 2\n" + kXyz + kNormals,
                Floats({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) + "\x01\x02\x03\x04"),
         {kPosition, kNormal},
         {},
         true,
         {2, 1},
         {{1, 2, 3, 7, 8, 9}, {4, 5, 6, U, U, U}}},
        {"truncated_list_rows",
         Binary(false, "element vertex 2\n" + kXyz + kFaceList,
                Floats({1, 2, 3}) + Byte(0) + Floats({4, 5, 6}) + Byte(5) + Ints({1, 2})),
         {kPosition, {NNP_VERTEX_INDICES, false, 1}},
         {},
         true,
         {2, 1},
         {{1, 2, 3, 4, 5, 6}, {U, U}}},
        {"truncated_ascii",
         // Long enough for three rows by the header's bound (two bytes a value), cut in row 2.
         Ascii("element vertex 3\n" + kXyz, "1 2 3\n4.000 5.000"),
         {kPosition},
         {},
         true,
         {1},
         {{1, 2, 3, U, U, U, U, U, U}},
         "",
         "line 9: the file ends before vertex row 2 is complete"},
        // Components the merge drops keep their place in the row.
        {"intensity_after_z_ascii",
         Ascii("element vertex 2\n" + kXyz +
                   "property float confidence\nproperty float intensity\nelement face 1\n" +
                   kFaceList,
               "1 2 3 0.9 0.5\n4 5 6 0.8 0.25\n3 0 1 1\n"),
         {kPosition},
         {kIndices},
         true,
         {2, 1},
         {{1, 2, 3, 4, 5, 6}, {0, 1, 1}}},
        {"intensity_after_z_binary",
         Binary(false,
                "element vertex 2\n" + kXyz +
                    "property float confidence\nproperty float intensity\nelement face 1\n" +
                    kFaceList,
                Floats({1, 2, 3, 0.9f, 0.5f, 4, 5, 6, 0.8f, 0.25f}) + Byte(3) + Ints({0, 1, 1})),
         {kPosition},
         {kIndices},
         true,
         {2, 1},
         {{1, 2, 3, 4, 5, 6}, {0, 1, 1}}},
        // The first property of an entity goes to the first target that asks for it: f_dc_0
        // is the first other property, scale_0 the first scale.
        {"gaussian_splat",
         GaussianSplat(),
         {kPosition, kNormal, {NNP_SCALE, true, 1}, {NNP_OTHER, true, 1}},
         {},
         true,
         {2, 2, 2, 2},
         {{0, 1, 2, 100, 101, 102}, {3, 4, 5, 103, 104, 105}, {10, 110}, {6, 106}}},
        {"texture_after_normals_ascii",
         Ascii("element vertex 2\n" + kXyz + kNormals +
                   "property float texture_u\nproperty float texture_v\nelement face 1\n" +
                   kFaceList,
               "1 2 3 0 0 1 0.25 0.75\n4 5 6 0 1 0 0.5 0.5\n3 1 0 1\n"),
         {kPosition, kNormal},
         {kIndices},
         true,
         {2, 2, 1},
         {{1, 2, 3, 4, 5, 6}, {0, 0, 1, 0, 1, 0}, {1, 0, 1}}},
        // psz is a position of its own that holds no values: the second position target gets
        // nothing.
        {"psz_big_endian",
         Binary(true, "element vertex 2\n" + kXyz + "property float psz\n",
                Floats({1, 2, 3, 0.5f, 4, 5, 6, 0.75f}, true)),
         {kPosition, kPosition},
         {},
         true,
         {2, 0},
         {{1, 2, 3, 4, 5, 6}, {U, U, U, U, U, U}}},
        {"intensity_between_components_binary",
         Binary(false,
                "element vertex 2\nproperty float x\nproperty float intensity\n"
                "property float y\nproperty float z\n",
                Floats({1, 9, 2, 3, 4, 9, 5, 6})),
         {kPosition},
         {},
         true,
         {2},
         {{1, 2, 3, 4, 5, 6}}},
        {"mixed_component_types_big_endian",
         Binary(true,
                "element vertex 1\nproperty double x\nproperty float y\nproperty short z\n"
                "property uchar red\nproperty ushort green\nproperty uchar blue\n",
                DoubleBytes(1.5, true) + FloatBytes(2.5f, true) + Shorts({0xFFFD}, true) +
                    Byte(10) + Shorts({300}, true) + Byte(20)),
         {kPosition, {NNP_COLOR_RGB, true, 3}},
         {},
         true,
         {1, 1},
         {{1.5, 2.5, -3}, {10, 300, 20}}},
        {"mixed_component_types_ascii",
         Ascii("element vertex 1\nproperty double x\nproperty float y\nproperty short z\n"
               "property uchar red\nproperty ushort green\nproperty uchar blue\n",
               "1.5 2.5 -3 10 300 20\n"),
         {kPosition, {NNP_COLOR_RGB, true, 3}},
         {},
         true,
         {1, 1},
         {{1.5, 2.5, -3}, {10, 300, 20}}},
        // Two properties of one entity in a row: each target takes one.
        {"one_property_per_target_and_row",
         Binary(false, "element vertex 2\nproperty float quality\nproperty float quality_b\n",
                Floats({1, 2, 3, 4})),
         {{NNP_QUALITY, true, 1}, {NNP_QUALITY, true, 1}},
         {},
         true,
         {2, 2},
         {{1, 3}, {2, 4}}},
        {"comment_between_properties",
         Ascii("element vertex 1\nproperty float x\ncomment scanner output\nproperty float y\n"
               "property float z\n",
               "1 2 3\n"),
         {kPosition},
         {},
         true,
         {1},
         {{1, 2, 3}}},
        {"comment_with_end_header_at_4095",
         Ascii(LongCommentLine() + "element vertex 1\n" + kXyz, "1 2 3\n"),
         {kPosition},
         {},
         true,
         {1},
         {{1, 2, 3}}},
        {"long_end_header_line_binary",
         "ply\nformat binary_little_endian 1.0\nelement vertex 1\n" + kXyz + "end_header" +
             std::string(6000, ' ') + "\n" + Floats({1, 2, 3}),
         {kPosition},
         {},
         true,
         {1},
         {{1, 2, 3}}},
        // A skipped ASCII element's line is one row however long it is.
        {"long_line_in_skipped_element",
         [] {
             // Builds header and row together so that the line has exactly one value for each
             // declared property. 1100 values of 4 characters make a line of 4400 characters.
             std::string properties, row;
             for (int i = 0; i < 1100; ++i) {
                 properties += "property float p" + std::to_string(i) + "\n";
                 row += " 0.5";
             }
             // The vertex comes after the long row, so its position is right only if the skip
             // ended at the line end and not somewhere within the row.
             return Ascii("element material 1\n" + properties + "element vertex 1\n" + kXyz,
                          row + "\n1 2 3\n");
         }(),
         {kPosition},
         {},
         true,
         {1},
         {{1, 2, 3}}},
        {"count_beyond_int",
         Ascii("element vertex 4294967297\n" + kXyz, "1 2 3\n"),
         {kPosition},
         {},
         false,
         {0},
         {{}}},
        // Faces of other list types; the vertex after them shows that every item was consumed.
        {"faces_list_int_int_binary",
         Binary(false,
                "element face 3\nproperty list int int vertex_indices\nelement vertex 1\n" + kXyz,
                Ints({3, 0, 1, 2, 4, 3, 2, 1, 0, 2, 5, 6}) + Floats({7, 8, 9})),
         {kPosition},
         {kIndices},
         true,
         {1, 3},
         {{7, 8, 9}, {0, 1, 2, 3, 2, 1, 5, 6, U}}},
        {"faces_list_int_int_ascii",
         Ascii("element face 3\nproperty list int int vertex_indices\nelement vertex 1\n" + kXyz,
               "3 0 1 2\n4 3 2 1 0\n2 5 6\n7 8 9\n"),
         {kPosition},
         {kIndices},
         true,
         {1, 3},
         {{7, 8, 9}, {0, 1, 2, 3, 2, 1, 5, 6, U}}},
        {"faces_list_uint_uint_big_endian",
         Binary(true, "element face 2\nproperty list uint uint vertex_indices\n",
                Ints({3, 7, 8, 4294967295u, 3, 1, 2, 3}, true)),
         {},
         {kIndices},
         true,
         {2},
         {{7, 8, -1, 1, 2, 3}}},
        {"faces_list_ushort_uchar",
         Binary(false, "element face 1\nproperty list ushort uchar vertex_indices\n",
                Shorts({3}) + "\x05\x06\xFF"),
         {},
         {kIndices},
         true,
         {1},
         {{5, 6, 255}}},
        {"faces_with_texcoord_binary",
         Binary(false,
                "element vertex 1\n" + kXyz + "element face 2\n" + kFaceList +
                    "property list uchar float texcoord\n",
                Floats({1, 2, 3}) + Byte(3) + Ints({0, 1, 2}) + Byte(6) +
                    Floats({0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}) + Byte(3) + Ints({2, 1, 0}) +
                    Byte(6) + Floats({0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f})),
         {kPosition},
         {kIndices},
         true,
         {1, 2},
         {{1, 2, 3}, {0, 1, 2, 2, 1, 0}}},
        {"faces_with_texcoord_ascii",
         Ascii("element vertex 1\n" + kXyz + "element face 2\n" + kFaceList +
                   "property list uchar float texcoord\n",
               "1 2 3\n3 0 1 2 6 0.1 0.2 0.3 0.4 0.5 0.6\n3 2 1 0 6 0.6 0.5 0.4 0.3 0.2 0.1\n"),
         {kPosition},
         {kIndices},
         true,
         {1, 2},
         {{1, 2, 3}, {0, 1, 2, 2, 1, 0}}},
        // Lists with counts of two bytes and of a float type, skipped by their own sizes.
        {"wide_and_float_counts_skipped",
         Binary(false,
                "element material 2\nproperty list ushort uchar a\nproperty list float double b\n"
                "element vertex 1\n" +
                    kXyz,
                Shorts({3}) + "abc" + FloatBytes(2, false) + DoubleBytes(1, false) +
                    DoubleBytes(2, false) + Shorts({0}) + FloatBytes(1, false) +
                    DoubleBytes(3, false) + Floats({1, 2, 3})),
         {kPosition},
         {},
         true,
         {1},
         {{1, 2, 3}}},
        {"bad_header_reads_nothing",
         Ascii("element vertex 1\nproperty float16 x\n", "1\n"),
         {kPosition},
         {},
         false,
         {0},
         {{}}},
    };
}

// Writes each case to disk, reads it with both readers into separate arrays, then checks the fast
// reader against the table and the reference reader against the fast one. Each message carries the
// label, since one test runs through the whole table.
TEST(PlyData, ReadsTableOfFiles) {
    for (const DataCase& c : DataCases()) {
        std::string path = WriteTestFile(std::string("data_") + c.label, c.file);
        TargetSet fast, reference;
        // The targets need their arrays and capacities before the read, so both sets are prepared
        // from the file's header first.
        PrepareTargets(c, path.c_str(), fast);
        PrepareTargets(c, path.c_str(), reference);
        PlyDataReport report, referenceReport;
        // A return value that differs is reported without ending the test, so the stored rows of
        // the same case are still compared and help to find the cause.
        EXPECT_EQ(ReadPlyData(path.c_str(), fast.vertex, fast.face, &report), c.returns) << c.label;
        EXPECT_EQ(
            ReferenceReadPlyData(path.c_str(), reference.vertex, reference.face, &referenceReport),
            c.returns)
            << c.label;
        // Only the fast reader's report is compared with the table. The comparison of the two
        // descriptions below ties the reference reader's report to it.
        EXPECT_EQ(PlyLongLinesWarning(report), c.warning) << c.label;
        EXPECT_EQ(PlyStopReason(report), c.stop) << c.label;
        EXPECT_EQ(DescribeReport(referenceReport), DescribeReport(report)) << c.label;
        // The header is read again because the target sets do not keep the element counts that
        // Contents needs.
        PlyHeader header = ReadPlyHeader(path.c_str());
        // These copies must be made after the reads, since the number of rows written is stored in
        // the targets themselves. Their data pointers still lead to the arrays of the two sets.
        std::vector<PlyTarget> all = fast.vertex, allReference = reference.vertex;
        // Adding the face targets behind the vertex targets gives the order in which a case lists
        // written and values.
        all.insert(all.end(), fast.face.begin(), fast.face.end());
        allReference.insert(allReference.end(), reference.face.begin(), reference.face.end());
        // Ends the test at once when the numbers differ, because the loop below uses the same
        // index for the targets and for the case's entries.
        ASSERT_EQ(all.size(), c.written.size()) << c.label;
        for (size_t i = 0; i < all.size(); ++i) {
            // Indices below the number of vertex targets belong to the vertex element and the rest
            // to the face element, whose row counts can differ.
            int count = ElementCount(header, i < fast.vertex.size() ? "vertex" : "face");
            EXPECT_EQ(all[i].written, c.written[i]) << c.label << " target " << i;
            // Compares the slots after the last row written as well, so a reader that stores part
            // of an unfinished row fails here even when its row count is right.
            EXPECT_EQ(Contents(all[i], count), c.values[i]) << c.label << " target " << i;
            EXPECT_EQ(allReference[i].written, all[i].written) << c.label << " target " << i;
            EXPECT_EQ(Contents(allReference[i], count), Contents(all[i], count))
                << c.label << " target " << i;
        }
    }
}

// The file grows between the caller's header and its data read: the targets store no more rows
// than the capacities they were given, and the slots after them stay as they were.
TEST(PlyData, TargetsNeverStorePastTheirCapacity) {
    // Builds the same layout for any number of rows, in either format. The first row is 1 1 1 and
    // the first face 0 0 0 in both formats, so one set of expected values serves for both.
    auto file = [](bool binary, int rows) {
        std::string vertices, faces;
        for (int r = 0; r < rows; ++r) {
            float v = static_cast<float>(r + 1);
            vertices += binary ? Floats({v, v, v}) : "1 1 1\n";
            faces += binary ? Byte(3) + Ints({0, 0, 0}) : "3 0 0 0\n";
        }
        std::string elements = "element vertex " + std::to_string(rows) + "\n" + kXyz +
                               "element face " + std::to_string(rows) + "\n" + kFaceList;
        return binary ? Binary(false, elements, vertices + faces)
                      : Ascii(elements, vertices + faces);
    };
    for (bool binary : {false, true}) {
        // The header read from this one-row file is what the capacities below are taken from, as
        // by a caller that sized its arrays before the file grew.
        std::string path = WriteTestFile("capacity", file(binary, 1));
        PlyHeader header = ReadPlyHeader(path.c_str());
        const int vertices = ElementCount(header, "vertex"), faces = ElementCount(header, "face");
        ASSERT_EQ(vertices, 1);
        // The same name replaces the file behind the path already in use. Its header now promises
        // 5000 rows while the counts taken above still say 1.
        WriteTestFile("capacity", file(binary, 5000));
        // One more row than the target is told about: 3 slots for the single vertex and 3 behind
        // them as a guard. A store past the capacity lands in the guard and shows up in the
        // comparison, not in foreign memory.
        std::vector<float> positions(3 * vertices + 3, -7.0f);
        std::vector<int32_t> indices(3 * faces + 3, -7);
        std::vector<PlyTarget> vertexTargets = {
            MakeFloatTarget(NNP_POSITION, positions.data(), 3, vertices)};
        std::vector<PlyTarget> faceTargets = {
            MakeIntTarget(NNP_VERTEX_INDICES, indices.data(), 3, faces)};
        // A file with more rows than the targets can hold is no failure. The read succeeds, and
        // each target reports the one row it had room for.
        ASSERT_TRUE(ReadPlyData(path.c_str(), vertexTargets, faceTargets));
        EXPECT_EQ(vertexTargets[0].written, 1) << binary;
        EXPECT_EQ(faceTargets[0].written, 1) << binary;
        EXPECT_EQ(positions, std::vector<float>({1, 1, 1, -7, -7, -7})) << binary;
        EXPECT_EQ(indices, std::vector<int32_t>({0, 0, 0, -7, -7, -7})) << binary;
    }
}

// Faces with int counts over more than one block, one of them longer than a block,
// then a vertex, in both byte orders; the last case ends inside the long face.
TEST(PlyData, WideCountFacesAcrossBlocks) {
    // The long face alone has 300000 items of 4 bytes, 1200000 bytes. It lies in the middle, so
    // 45000 short faces come before it and 44999 after it.
    const int faces = 90000, longFace = 45000, longItems = 300000;
    // Variant 0 is little endian, variant 1 big endian, and variant 2 little endian again but cut
    // off inside the long face.
    for (int variant = 0; variant < 3; ++variant) {
        const bool big = variant == 1, truncated = variant == 2;
        std::string data;
        std::vector<int32_t> expected;
        for (int f = 0; f < faces; ++f) {
            // The other faces have 3, 4 or 5 items in turn, so rows are 16, 20 or 24 bytes long
            // and no fixed row size would find their starts.
            int items = f == longFace ? longItems : 3 + f % 3;
            data += Int32Bytes(items, big);
            // Item i of face f is f + i, so face 10 begins 10 11 12. A row that is lost, repeated
            // or shifted therefore gives wrong numbers in every row after it.
            for (int i = 0; i < items; ++i) data += Int32Bytes(f + i, big);
            // In the cut file only the faces before the long one are complete, so only their
            // corners are expected.
            if (!truncated || f < longFace) {
                for (int i = 0; i < 3; ++i) expected.push_back(f + i);
            }
        }
        data += Floats({1, 2, 3}, big);
        // Finds the long face by its count. 300000 is E0 93 04 00 in little endian, and no earlier
        // bytes can match, as every value before it is below 65536 and has two zero upper bytes.
        // Keeping 4000 bytes from there leaves the count and 999 items, and drops the later faces
        // and the vertex.
        if (truncated) data.resize(data.find(Int32Bytes(longItems, false)) + 4 * 1000);
        std::string elements = "element face " + std::to_string(faces) +
                               "\nproperty list int int vertex_indices\nelement vertex 1\n" + kXyz;
        std::string path = WriteTestFile("wide_faces", Binary(big, elements, data));
        std::vector<int32_t> indices(3 * faces, -7), referenceIndices(3 * faces, -7);
        std::vector<float> position(3, -7), referencePosition(3, -7);
        std::vector<PlyTarget> vertex = {MakeFloatTarget(NNP_POSITION, position.data(), 3, 1)};
        std::vector<PlyTarget> face = {MakeIntTarget(NNP_VERTEX_INDICES, indices.data(), 3, faces)};
        std::vector<PlyTarget> referenceVertex = {
            MakeFloatTarget(NNP_POSITION, referencePosition.data(), 3, 1)};
        std::vector<PlyTarget> referenceFace = {
            MakeIntTarget(NNP_VERTEX_INDICES, referenceIndices.data(), 3, faces)};
        // Running out of data in the middle of a row still counts as a successful read; what is
        // missing shows only in the rows written.
        ASSERT_TRUE(ReadPlyData(path.c_str(), vertex, face));
        ASSERT_TRUE(ReferenceReadPlyData(path.c_str(), referenceVertex, referenceFace));
        // Faces are numbered from 0, so 45000 whole faces lie before the long one. The long face
        // is not counted although its first three corners are in the file.
        const int rows = truncated ? longFace : faces;
        EXPECT_EQ(face[0].written, rows) << variant;
        // The vertex follows all faces, so it can be read only when every item of every list was
        // consumed.
        EXPECT_EQ(vertex[0].written, truncated ? 0 : 1) << variant;
        // Fills the expectation up to the full array with the value the arrays started with. For
        // the cut file that covers the long face and everything after it; for the whole files the
        // size is already right and nothing changes.
        expected.resize(3 * faces, -7);
        EXPECT_TRUE(indices == expected) << variant;
        EXPECT_EQ(position, truncated ? std::vector<float>(3, -7) : std::vector<float>({1, 2, 3}))
            << variant;
        // The reference reader must agree on the cut file too: the same number of faces, the same
        // untouched slots and no vertex.
        EXPECT_EQ(referenceFace[0].written, face[0].written) << variant;
        EXPECT_TRUE(referenceIndices == indices) << variant;
        EXPECT_EQ(referencePosition, position) << variant;
    }
}

TEST(PlyData, SwapBytesReversesEachValue) {
    unsigned char bytes[] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Two values of four bytes each. Were the two numbers taken the other way round, four values
    // of two bytes, the result would begin 2 1 4 3 and the comparison would fail.
    SwapBytes(2, bytes, 4);
    const unsigned char expected[] = {4, 3, 2, 1, 8, 7, 6, 5};
    EXPECT_EQ(memcmp(bytes, expected, 8), 0);
}

}  // namespace

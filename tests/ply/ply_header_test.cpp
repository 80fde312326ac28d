// Header parsing: first line, format line, element and property lines, classification of
// property names and the merge of components.
#include <gtest/gtest.h>

#include "ply.h"
#include "ply_names.h"
#include "ply_steps.h"
#include "ply_test_files.h"

namespace {

// One row of a header table. Two tests share the type but read `expected` differently: the table
// of headers compares it with the DescribeHeader summary, the refusal test with the header's
// `problem` text.
struct HeaderCase {
    // Becomes part of the test file's name and is printed when a check fails, so it must be unique
    // within its table and usable in a file name.
    const char* label;
    // The complete file, header and data together. It is a std::string rather than a C string
    // because the binary cases append zero bytes, and a C string would end at the first of them.
    std::string text;
    std::string expected;
};

// Being a std::string, this lets the cases append literals with +, which two bare literals cannot
// do. It holds both the first line and the format line, so a case starting from it goes straight
// on to elements.
const std::string kAsciiStart = "ply\nformat ascii 1.0\n";
// Three float columns that merge into one position. A binary row of them takes 3 * 4 = 12 bytes.
// An ASCII row takes at least 6, a digit and a separator per value, though the last separator of
// the file may be absent.
const std::string kXyzText = "property float x\nproperty float y\nproperty float z\n";

// Builds the table for ParsesTableOfHeaders. A refused header is expected as its error name alone.
// An accepted one gives the error name and format, then for each element " | name count:" and its
// merged properties, separated by commas. Element names come out in lower case whatever the file's
// spelling, so "VERTEX" is expected as "vertex".
std::vector<HeaderCase> HeaderCases() {
    // Counts follow C notation: "010" is 8, "0x10" is 16, and an absent count is 0. 4294967297 is
    // 2^32 + 1, which cut to 32 bits would be 1 and match the single data row, so only a range
    // check before narrowing refuses it. 0x80000000 is one above the largest int. 2147483647 does
    // fit an int and is refused because two bytes of data cannot hold that many rows. The smallest
    // int, -2147483648, is accepted and kept as it stands.
    return {
        {"upper_magic", "PLY\nformat ascii 1.0\nend_header\n", "NNP_READ_OK ascii"},
        {"mixed_magic", "Ply\nformat ascii 1.0\nend_header\n", "NNP_NOT_PLY"},
        {"empty_file", "", "NNP_NOT_PLY"},
        {"little", "ply\nformat binary_little_endian 1.0\nend_header\n",
         "NNP_READ_OK binary_little"},
        {"big", "ply\nformat binary_big_endian 1.0\nend_header\n", "NNP_READ_OK binary_big"},
        {"upper_ascii", "ply\nformat ASCII 1.0\nend_header\n", "NNP_READ_OK ascii"},
        {"format_none", "ply\nformat none 1.0\nend_header\n", "NNP_BAD_FORMAT"},
        {"comment_before_format", "ply\ncomment made here\nformat ascii 1.0\nend_header\n",
         "NNP_BAD_FORMAT"},
        {"no_end_header", kAsciiStart + "element vertex 0\nproperty float x\n", "NNP_BAD_FORMAT"},
        {"name_and_counts",
         kAsciiStart + "element VERTEX 010\nelement Face 0x10\nelement edge\nend_header\n" +
             std::string(40, '0'),
         "NNP_READ_OK ascii | vertex 8: | face 16: | edge 0:"},
        {"lone_x_dropped", kAsciiStart + "element vertex 0\nproperty FLOAT32 X\nend_header\n",
         "NNP_READ_OK ascii | vertex 0:"},
        {"merge_rgba",
         kAsciiStart +
             "element vertex 0\nproperty float x\nproperty float y\nproperty float z\n"
             "property float nx\nproperty float ny\nproperty float nz\nproperty uchar red\n"
             "property uchar green\nproperty uchar blue\nproperty uchar alpha\nend_header\n",
         "NNP_READ_OK ascii | vertex 0: NNP_FLOAT NNP_POSITION, NNP_FLOAT NNP_NORMAL, NNP_UCHAR "
         "NNP_COLOR_RGBA"},
        {"merge_rgb_keeps_others",
         kAsciiStart +
             "element vertex 0\nproperty float s\nproperty double x\nproperty double y\n"
             "property double z\nproperty uchar red\nproperty uchar green\nproperty uchar blue\n"
             "property float t\nend_header\n",
         "NNP_READ_OK ascii | vertex 0: NNP_FLOAT NNP_OTHER, NNP_DOUBLE NNP_POSITION, NNP_UCHAR "
         "NNP_COLOR_RGB, NNP_FLOAT NNP_OTHER"},
        {"lists",
         kAsciiStart + "element face 0\nproperty list uchar int vertex_indices\n"
                       "property list uint8 uint32 vertex_index\nproperty list char uint a\n"
                       "property list int8 int32 b\nend_header\n",
         "NNP_READ_OK ascii | face 0: NNP_LIST_UCHAR_INT NNP_VERTEX_INDICES, NNP_LIST_UCHAR_UINT "
         "NNP_VERTEX_INDICES, NNP_LIST_CHAR_UINT NNP_OTHER, NNP_LIST_CHAR_INT NNP_OTHER"},
        {"other_lists",
         kAsciiStart + "element face 0\nproperty list int int vertex_indices\n"
                       "property list uint32 uint32 vertex_index\nproperty list uchar float "
                       "texcoord\nproperty list double ushort s\nend_header\n",
         "NNP_READ_OK ascii | face 0: NNP_LIST_OTHER(NNP_INT NNP_INT) NNP_VERTEX_INDICES, "
         "NNP_LIST_OTHER(NNP_UINT NNP_UINT) NNP_VERTEX_INDICES, NNP_LIST_OTHER(NNP_DOUBLE "
         "NNP_USHORT) NNP_OTHER"},
        {"list_unknown_item",
         kAsciiStart + "element face 0\nproperty list uchar float16 vertex_indices\nend_header\n",
         "NNP_BAD_FORMAT"},
        {"unknown_type", kAsciiStart + "element vertex 0\nproperty float16 x\nend_header\n",
         "NNP_BAD_FORMAT"},
        // Comment and obj_info lines inside a block are passed over and the block goes on.
        {"comment_between_properties",
         kAsciiStart + "element vertex 0\nproperty float x\ncomment y is up\nproperty float y\n"
                       "obj_info property list\nproperty float z\nend_header\n",
         "NNP_READ_OK ascii | vertex 0: NNP_FLOAT NNP_POSITION"},
        {"comment_with_element",
         kAsciiStart + "comment element vertex 5\nelement face 0\nend_header\n",
         "NNP_READ_OK ascii | face 0:"},
        // Only a line's first word makes it a comment.
        {"element_named_comments",
         kAsciiStart + "element comments 0\nproperty int comment_id\nelement face 0\nend_header\n",
         "NNP_READ_OK ascii | comments 0: NNP_INT NNP_OTHER | face 0:"},
        {"count_beyond_int",
         kAsciiStart + "element vertex 4294967297\nproperty float x\nend_header\n1\n",
         "NNP_BAD_FORMAT"},
        {"count_beyond_int_hex",
         kAsciiStart + "element vertex 0x80000000\nproperty float x\nend_header\n1\n",
         "NNP_BAD_FORMAT"},
        {"count_int_max_too_large_for_data",
         kAsciiStart + "element vertex 2147483647\nproperty float x\nend_header\n1\n",
         "NNP_BAD_FORMAT"},
        {"count_negative",
         kAsciiStart + "element vertex -2147483648\nproperty float x\nend_header\n",
         "NNP_READ_OK ascii | vertex -2147483648:"},
        {"crlf_obj_info_blank",
         "ply\r\nformat binary_little_endian 1.0\r\nobj_info scanned element 3\r\n\r\n"
         "element vertex 1\r\nproperty float x\r\nproperty float y\r\nproperty float z\r\n"
         "end_header\r\n" +
             std::string(12, '\0'),
         "NNP_READ_OK binary_little | vertex 1: NNP_FLOAT NNP_POSITION"},
        // Counts the data cannot hold are refused before any caller sizes arrays by them.
        {"binary_count_too_large",
         "ply\nformat binary_little_endian 1.0\nelement vertex 2\nproperty float x\n"
         "property float y\nproperty float z\nend_header\n" +
             std::string(23, '\0'),
         "NNP_BAD_FORMAT"},
        // Values the merge drops still occupy their bytes.
        {"binary_dropped_component_counted",
         "ply\nformat binary_little_endian 1.0\nelement vertex 1\n" + kXyzText +
             "property float psz\nend_header\n" + std::string(12, '\0'),
         "NNP_BAD_FORMAT"},
        {"binary_dropped_component_fits",
         "ply\nformat binary_little_endian 1.0\nelement vertex 1\n" + kXyzText +
             "property float psz\nend_header\n" + std::string(16, '\0'),
         "NNP_READ_OK binary_little | vertex 1: NNP_FLOAT NNP_POSITION, NNP_FLOAT NNP_POSITION"},
        {"binary_wide_list_count_counted",
         "ply\nformat binary_little_endian 1.0\nelement face 2\n"
         "property list int int vertex_indices\nend_header\n" +
             std::string(7, '\0'),
         "NNP_BAD_FORMAT"},
        {"binary_list_rows_fit",
         "ply\nformat binary_little_endian 1.0\nelement face 3\n"
         "property list uchar int vertex_indices\nend_header\n" +
             std::string(3, '\0'),
         "NNP_READ_OK binary_little | face 3: NNP_LIST_UCHAR_INT NNP_VERTEX_INDICES"},
        {"ascii_count_too_large",
         kAsciiStart + "element vertex 2000000000\nproperty float x\nend_header\n1\n2\n",
         "NNP_BAD_FORMAT"},
        {"ascii_last_row_without_newline",
         kAsciiStart + "element vertex 2\nproperty float x\nend_header\n1\n2",
         "NNP_READ_OK ascii | vertex 2:"},
        // Every ASCII value takes two bytes: 11 bytes hold two rows of x y z, not three.
        {"ascii_values_counted",
         kAsciiStart + "element vertex 3\n" + kXyzText + "end_header\n1 2 3\n4 5 6",
         "NNP_BAD_FORMAT"},
        {"ascii_values_fit",
         kAsciiStart + "element vertex 2\n" + kXyzText + "end_header\n1 2 3\n4 5 6",
         "NNP_READ_OK ascii | vertex 2: NNP_FLOAT NNP_POSITION"},
    };
}

// The summary is compared as one string, so a case fixes the error, the format, and the order,
// names, counts and merged properties of the elements all at once. An unexpected extra element or
// property fails it just as a missing one does.
TEST(PlyHeader, ParsesTableOfHeaders) {
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports each failing case by its
    // label.
    for (const HeaderCase& c : HeaderCases()) {
        std::string path = WriteTestFile(std::string("header_") + c.label, c.text);
        EXPECT_EQ(DescribeHeader(ReadPlyHeader(path.c_str())), c.expected) << c.label;
    }
}

// A refused header says why, in words a message can pass on; an accepted one says nothing.
TEST(PlyHeader, RefusalsNameTheirReason) {
    // Three floats make a 12-byte row, so the 30 bytes of the binary_count case hold two whole
    // rows with 6 bytes left over. That is where "at most 2" in its message comes from.
    const std::string binaryStart = "ply\nformat binary_little_endian 1.0\n";
    // Apart from the size cases, the data is big enough for the declared rows, so that a count
    // cannot be the reason for refusal. In two_candidates the four values fill the one row of four
    // columns, and in two_vertex_elements five lines serve 2 + 3 rows. Messages quote the
    // offending line without its line ending, even after "\r\n", and give a repeated element name
    // in lower case: Material and MATERIAL are both "material".
    const HeaderCase cases[] = {
        {"empty", "", "not a PLY file: the file is empty"},
        {"not_ply", "solid cube\r\nfacet\n",
         "not a PLY file: the first line is \"solid cube\", not \"ply\""},
        {"format", "ply\nformat text 1.0\nend_header\n", "bad format line \"format text 1.0\""},
        {"property", kAsciiStart + "element vertex 0\nproperty half x\nend_header\n",
         "bad property line \"property half x\": unknown type"},
        {"no_end", kAsciiStart + "element vertex 0\n", "bad header: no end_header line"},
        {"binary_count",
         binaryStart +
             "element vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
             "end_header\n" +
             std::string(30, '\0'),
         "a count the file cannot hold: element vertex has 3 rows, the 30 bytes of data hold at "
         "most 2"},
        {"ascii_count", kAsciiStart + "element face 1000000000\nproperty float x\nend_header\n1\n",
         "a count the file cannot hold: element face has 1000000000 rows, the 2 bytes of data "
         "hold at most 1"},
        {"count_beyond_int",
         kAsciiStart + "element vertex 4294967297\nproperty float x\nend_header\n",
         "a count the file cannot hold: element line \"element vertex 4294967297\""},
        {"two_candidates",
         kAsciiStart + "element vertex 1\nproperty float x\nproperty float x\nproperty float y\n"
                       "property float z\nend_header\n1 2 3 4\n",
         "bad properties of element vertex: two properties could be the same component"},
        // Which of two like-named elements holds the rows is anybody's guess: the file is
        // refused, whatever the spelling of the name.
        {"two_vertex_elements",
         kAsciiStart + "element vertex 2\n" + kXyzText + "element vertex 3\n" + kXyzText +
             "end_header\n1 2 3\n4 5 6\n7 8 9\n10 11 12\n13 14 15\n",
         "ambiguous header: two elements are named \"vertex\""},
        {"two_material_elements_apart",
         kAsciiStart + "element Material 1\nproperty float a\nelement vertex 1\n" + kXyzText +
             "element MATERIAL 1\nproperty float b\nend_header\n1\n1 2 3\n2\n",
         "ambiguous header: two elements are named \"material\""},
        {"accepted", kAsciiStart + "element vertex 1\nproperty float x\nend_header\n1\n", ""},
    };
    // An empty `expected` marks the accepted case.
    for (const HeaderCase& c : cases) {
        const std::string path = WriteTestFile(std::string("refused_") + c.label, c.text);
        const PlyHeader header = ReadPlyHeader(path.c_str());
        EXPECT_EQ(header.problem, c.expected) << c.label;
        // Ties the two fields together: `problem` is empty exactly when `error` is NNP_READ_OK.
        // Without this check a refusal could carry the right words and still report success.
        EXPECT_EQ(header.error == NNP_READ_OK, c.expected.empty()) << c.label;
    }
    // The ending of this message and of the directory one below is the system's own wording for
    // the error, as Linux gives it, so a platform with other error texts would fail here.
    const PlyHeader missing = ReadPlyHeader("/nonexistent/dir/file.ply");
    EXPECT_EQ(missing.problem, "cannot open: No such file or directory");
    // A directory can be opened for reading on Linux, and it is the first read that fails. The
    // expected error is therefore NNP_NOT_PLY with "cannot read", not the NNP_OPEN_FAILED of a
    // path that does not exist.
    const PlyHeader directory = ReadPlyHeader(::testing::TempDir().c_str());
    EXPECT_EQ(directory.error, NNP_NOT_PLY);
    EXPECT_EQ(directory.problem, "cannot read: Is a directory");
}

// Checks the error code for a path that cannot be opened, and the lookup of a row count by element
// name.
TEST(PlyHeader, MissingFileAndElementCount) {
    EXPECT_EQ(ReadPlyHeader("/nonexistent/dir/file.ply").error, NNP_OPEN_FAILED);
    // The two data lines are needed: with fewer bytes the count of 2 would be refused and there
    // would be no element to look up.
    std::string path = WriteTestFile(
        "points", kAsciiStart + "element vertex 2\nproperty float x\nend_header\n1\n2\n");
    PlyHeader header = ReadPlyHeader(path.c_str());
    EXPECT_EQ(ElementCount(header, "vertex"), 2);
    // An element the header does not declare gives -1 and not 0, because 0 is a valid count for an
    // element that is declared but has no rows.
    EXPECT_EQ(ElementCount(header, "face"), -1);
}

// Property lines before the merge: type keywords and classification of names by substring,
// where the last hit in table order wins.
TEST(PlyHeader, ClassifiesPropertyLines) {
    // The expected values are the raw constants of a single column, such as NNP_POSITION_X. The
    // merge later turns these into whole properties such as NNP_POSITION.
    struct Case {
        const char* line;
        int type;
        int entity;
    };
    // Matching by substring gives some surprising results that the merge has to cope with.
    // "intensity", "opacity" and "face_type" contain a y and become NNP_POSITION_Y, "texture_u"
    // and "texcoord" contain an x, and "psz" contains a z. "density" and "quality" contain a y
    // too, but a later table entry also matches and wins. Changing the order of the name table
    // would therefore change these results. The lines also vary in case, in tabs or spaces, and in
    // ending with "\n", "\r\n" or nothing.
    const Case cases[] = {
        {"property FLOAT32 X\n", NNP_FLOAT, NNP_POSITION_X},
        {"property float nx\n", NNP_FLOAT, NNP_NORMAL_X},
        {"property float ny\n", NNP_FLOAT, NNP_NORMAL_Y},
        {"property double nz\n", NNP_DOUBLE, NNP_NORMAL_Z},
        {"property float density\n", NNP_FLOAT, NNP_RADIUS},
        {"property float radius\n", NNP_FLOAT, NNP_RADIUS},
        {"property float quality\n", NNP_FLOAT, NNP_QUALITY},
        {"property float intensity\n", NNP_FLOAT, NNP_POSITION_Y},
        {"property float scale\n", NNP_FLOAT, NNP_SCALE},
        {"property float reflectance\n", NNP_FLOAT, NNP_REFLECTANCE},
        {"property int8 s\n", NNP_CHAR, NNP_OTHER},
        {"property int16 t\n", NNP_SHORT, NNP_OTHER},
        {"property uint16 u\n", NNP_USHORT, NNP_OTHER},
        {"property int32 v\n", NNP_INT, NNP_OTHER},
        {"property uint green\r\n", NNP_UINT, NNP_COLOR_GREEN},
        {"property\tuchar\tRed", NNP_UCHAR, NNP_COLOR_RED},
        {"property list uchar int vertex_index\n", NNP_LIST_UCHAR_INT, NNP_VERTEX_INDICES},
        {"property list char uint vertex_indices\n", NNP_LIST_CHAR_UINT, NNP_VERTEX_INDICES},
        {"property list int int vertex_indices\n", NNP_LIST_OTHER, NNP_VERTEX_INDICES},
        {"property list uchar float texcoord\n", NNP_LIST_OTHER, NNP_POSITION_X},
        {"property uchar face_type\n", NNP_UCHAR, NNP_POSITION_Y},
        {"property float opacity\n", NNP_FLOAT, NNP_POSITION_Y},
        {"property float texture_u\n", NNP_FLOAT, NNP_POSITION_X},
        {"property float psz\n", NNP_FLOAT, NNP_POSITION_Z},
    };
    for (const Case& c : cases) {
        // A fresh element for each line, because ParsePropertyLine appends to the one it is given
        // and the checks below read index 0.
        PlyElement element;
        ASSERT_TRUE(ParsePropertyLine(c.line, element)) << c.line;
        // ASSERT rather than EXPECT, since the next checks index the vector and must not run if it
        // is empty.
        ASSERT_EQ(element.properties.size(), 1u);
        // Comparing names instead of numbers makes a failure readable. Wrapping one side in
        // std::string makes the comparison one of text and not of pointers.
        EXPECT_EQ(PlyTypeName(element.properties[0].type), std::string(PlyTypeName(c.type)))
            << c.line;
        EXPECT_EQ(PlyEntityName(element.properties[0].entity), std::string(PlyEntityName(c.entity)))
            << c.line;
    }
    // Count and item types of lists. A pair without a constant of its own becomes NNP_LIST_OTHER,
    // and then these two fields are the only record of how to read the row.
    PlyElement element;
    ASSERT_TRUE(ParsePropertyLine("property list ushort int8 vertex_indices\n", element));
    EXPECT_EQ(element.properties[0].countType, NNP_USHORT);
    EXPECT_EQ(element.properties[0].itemType, NNP_CHAR);
    // Parsed into the same element, so this property lands at index 1. Even a list type whose name
    // already tells both parts has its count and item types filled in.
    ASSERT_TRUE(ParsePropertyLine("property list uint8 int32 vertex_indices\n", element));
    EXPECT_EQ(element.properties[1].type, NNP_LIST_UCHAR_INT);
    EXPECT_EQ(element.properties[1].countType, NNP_UCHAR);
    EXPECT_EQ(element.properties[1].itemType, NNP_INT);
    // Starts again from an empty element so that the last check can show that a rejected line
    // appends nothing.
    element = PlyElement();
    // The three refusals are an unknown item type, a list that ends after one type, and a line
    // with nothing after the keyword.
    EXPECT_FALSE(ParsePropertyLine("property list int half vertex_indices\n", element));
    EXPECT_FALSE(ParsePropertyLine("property list float\n", element));
    EXPECT_FALSE(ParsePropertyLine("property\n", element));
    EXPECT_TRUE(element.properties.empty());
}

// Checks the two figures that describe a merged property: the bytes of one value and the number of
// values it stands for.
TEST(PlyHeader, SizesAndComponentCounts) {
    struct Case {
        // Initialised in the order type, entity, count type, item type. The last two may be left
        // out where the type alone settles the size.
        PlyProperty property;
        // For a list this is the size of its count, not of an item: a ushort count with float
        // items gives 2. An unknown type gives 0.
        int size;
        // 3 for positions, normals and RGB, 4 for RGBA, and 1 for the other entities tested, lists
        // included.
        int components;
    };
    const Case cases[] = {
        {{NNP_DOUBLE, NNP_POSITION}, 8, 3},
        {{NNP_FLOAT, NNP_NORMAL}, 4, 3},
        {{NNP_UCHAR, NNP_COLOR_RGB}, 1, 3},
        {{NNP_USHORT, NNP_COLOR_RGBA}, 2, 4},
        {{NNP_SHORT, NNP_QUALITY}, 2, 1},
        {{NNP_UINT, NNP_OTHER}, 4, 1},
        {{NNP_LIST_CHAR_INT, NNP_VERTEX_INDICES}, 1, 1},
        {{NNP_LIST_OTHER, NNP_VERTEX_INDICES, NNP_UINT, NNP_UINT}, 4, 1},
        {{NNP_LIST_OTHER, NNP_OTHER, NNP_USHORT, NNP_FLOAT}, 2, 1},
        {{NNP_UNKNOWN_TYPE, NNP_OTHER}, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlyTypeSize(c.property), c.size) << PlyTypeName(c.property.type);
        EXPECT_EQ(ComponentCount(c.property), c.components) << PlyEntityName(c.property.entity);
    }
}

// Of a header line longer than the line buffer only the first 4095 characters are examined;
// a later piece that begins with a keyword is no line of its own.
TEST(PlyHeader, LongLinesAreExaminedByTheirFirstPiece) {
    // One row of x y z follows each long comment. It shows that parsing picks up again properly at
    // the next real line.
    const std::string vertex = "element vertex 1\n" + kXyzText;
    struct Case {
        const char* label;
        std::string text;
        std::string expected;
    };
    // A 5000-character comment whose characters from offset 4095 on read "end_header", and a
    // long comment with an element line and property lines at the piece boundaries.
    std::string endAt4095 = "comment " + std::string(4095 - 8, 'a') + "end_header";
    // The text so far is 4095 + 10 = 4105 characters, so 895 more bring the line to 5000 before
    // its newline.
    endAt4095 += std::string(5000 - endAt4095.size(), 'b') + "\n";
    // "comment " is 8 characters, so the padding puts "element" exactly at offset 4095, the first
    // character after the examined piece. Taken for a line of its own, it would add a face element
    // to the summary.
    std::string elementAt4095 = "comment " + std::string(4095 - 8, 'a') + "element face 1";
    // The same placing with a prefix of 23 characters. The first piece must still count as the
    // quality property, while the "property float w" behind it must not become a fifth column.
    std::string propertyAt4095 =
        "property float quality " + std::string(4095 - 23, 'q') + "property float w\n";
    // The property case has four values in its row, for x, y, z and quality. If w were counted as
    // well, the row would need more data than the file has.
    const Case cases[] = {
        {"end_header", kAsciiStart + endAt4095 + vertex + "end_header\n1 2 3\n",
         "NNP_READ_OK ascii | vertex 1: NNP_FLOAT NNP_POSITION"},
        {"element", kAsciiStart + elementAt4095 + "\n" + vertex + "end_header\n1 2 3\n",
         "NNP_READ_OK ascii | vertex 1: NNP_FLOAT NNP_POSITION"},
        {"property", kAsciiStart + vertex + propertyAt4095 + "end_header\n1 2 3 4\n",
         "NNP_READ_OK ascii | vertex 1: NNP_FLOAT NNP_POSITION, NNP_FLOAT NNP_QUALITY"},
    };
    for (const Case& c : cases) {
        std::string path = WriteTestFile(std::string("long_line_") + c.label, c.text);
        EXPECT_EQ(DescribeHeader(ReadPlyHeader(path.c_str())), c.expected) << c.label;
    }
}

// Which declared column feeds which merged property: components the merge drops (intensity,
// opacity, texture_u, face_type, psz) feed none, components are found where they stand, and two
// columns that could both be one component make the file unreadable.
TEST(PlyHeader, LinksColumnsToMergedProperties) {
    struct Case {
        const char* label;
        std::string properties;
        std::string merged;   // DescribeHeader of the element
        // Each entry is the declared column name, then the index of the merged property it feeds
        // and the component within it, as in "ny:1.1" for the second component of property 1. A
        // dash means the column's value goes nowhere.
        std::string columns;  // DescribeColumns
    };
    // Writes one float property line per name, in the order given. The order matters because
    // several cases differ only in where a column stands.
    auto floats = [](std::initializer_list<const char*> names) {
        std::string lines;
        for (const char* n : names) lines += std::string("property float ") + n + "\n";
        return lines;
    };
    // The merged list and the column list are numbered differently. In gaussian_splat 17 columns
    // become 12 properties: x y z and nx ny nz shrink to two, opacity feeds none, and so scale_0,
    // the twelfth column, feeds property 5. In psz_before_z the position made from psz comes
    // first, which moves x y z to property 1. In mixed_types the merged type is that of z or blue,
    // the last component. In missing_y the position stays in the list although no column feeds it,
    // so quality is still property 1.
    const Case cases[] = {
        {"intensity_after_z", floats({"x", "y", "z", "intensity"}), "NNP_FLOAT NNP_POSITION",
         "x:0.0 y:0.1 z:0.2 intensity:-"},
        {"gaussian_splat",
         floats({"x", "y", "z", "nx", "ny", "nz", "f_dc_0", "f_dc_1", "f_dc_2", "opacity",
                 "scale_0", "scale_1", "scale_2", "rot_0", "rot_1", "rot_2", "rot_3"}),
         "NNP_FLOAT NNP_POSITION, NNP_FLOAT NNP_NORMAL, NNP_FLOAT NNP_OTHER, NNP_FLOAT NNP_OTHER, "
         "NNP_FLOAT NNP_OTHER, NNP_FLOAT NNP_SCALE, NNP_FLOAT NNP_SCALE, NNP_FLOAT NNP_SCALE, "
         "NNP_FLOAT NNP_OTHER, NNP_FLOAT NNP_OTHER, NNP_FLOAT NNP_OTHER, NNP_FLOAT NNP_OTHER",
         "x:0.0 y:0.1 z:0.2 nx:1.0 ny:1.1 nz:1.2 f_dc_0:2.0 f_dc_1:3.0 f_dc_2:4.0 opacity:- "
         "scale_0:5.0 scale_1:6.0 scale_2:7.0 rot_0:8.0 rot_1:9.0 rot_2:10.0 rot_3:11.0"},
        {"texture_after_normals",
         floats({"x", "y", "z", "nx", "ny", "nz", "texture_u", "texture_v"}),
         "NNP_FLOAT NNP_POSITION, NNP_FLOAT NNP_NORMAL",
         "x:0.0 y:0.1 z:0.2 nx:1.0 ny:1.1 nz:1.2 texture_u:- texture_v:-"},
        // psz is merged into a position of its own, which holds no values.
        {"psz", floats({"x", "y", "z", "psz"}), "NNP_FLOAT NNP_POSITION, NNP_FLOAT NNP_POSITION",
         "x:0.0 y:0.1 z:0.2 psz:-"},
        {"psz_before_z", floats({"x", "y", "psz", "z"}),
         "NNP_FLOAT NNP_POSITION, NNP_FLOAT NNP_POSITION", "x:1.0 y:1.1 psz:- z:1.2"},
        {"intensity_between", floats({"x", "intensity", "y", "z"}), "NNP_FLOAT NNP_POSITION",
         "x:0.0 intensity:- y:0.1 z:0.2"},
        {"reversed", floats({"z", "y", "x"}), "NNP_FLOAT NNP_POSITION", "z:0.2 y:0.1 x:0.0"},
        {"mixed_types",
         "property double x\nproperty float y\nproperty short z\nproperty uchar red\n"
         "property ushort green\nproperty uchar blue\n",
         "NNP_SHORT NNP_POSITION, NNP_UCHAR NNP_COLOR_RGB",
         "x:0.0 y:0.1 z:0.2 red:1.0 green:1.1 blue:1.2"},
        {"second_position_by_other_names",
         floats({"x", "y", "z", "normal_x", "normal_y", "normal_z"}),
         "NNP_FLOAT NNP_POSITION, NNP_FLOAT NNP_POSITION",
         "x:0.0 y:0.1 z:0.2 normal_x:1.0 normal_y:1.1 normal_z:1.2"},
        {"missing_y", floats({"x", "z", "quality"}),
         "NNP_FLOAT NNP_POSITION, NNP_FLOAT NNP_QUALITY", "x:- z:- quality:1.0"},
        {"lone_alpha", "property uchar alpha\n", "NNP_UCHAR NNP_COLOR_RGBA", "alpha:-"},
        {"diffuse_colour",
         "property uchar diffuse_red\nproperty uchar diffuse_green\nproperty uchar "
         "diffuse_blue\n",
         "NNP_UCHAR NNP_COLOR_RGB", "diffuse_red:0.0 diffuse_green:0.1 diffuse_blue:0.2"},
        {"faces_with_texcoord",
         "property list uchar int vertex_indices\nproperty list uchar float texcoord\n"
         "property uchar face_type\n",
         "NNP_LIST_UCHAR_INT NNP_VERTEX_INDICES", "vertex_indices:0.0 texcoord:- face_type:-"},
        // Components named like their last one are found before any other candidate.
        {"named_like_the_last", floats({"px", "py", "intensity", "pz"}), "NNP_FLOAT NNP_POSITION",
         "px:0.0 py:0.1 intensity:- pz:0.2"},
        {"normals_named_like_the_last", floats({"intensity", "normal_x", "normal_y", "normal_z"}),
         "NNP_FLOAT NNP_POSITION", "intensity:- normal_x:0.0 normal_y:0.1 normal_z:0.2"},
        {"two_unnamed_candidates", floats({"x", "intensity", "opacity", "z"}), "", ""},
        {"two_named_candidates", floats({"x", "x", "y", "z"}), "", ""},
    };
    for (const Case& c : cases) {
        // The element has zero rows, so no data is needed and a refusal can only come from the
        // properties themselves.
        std::string text = kAsciiStart + "element vertex 0\n" + c.properties + "end_header\n";
        PlyHeader header =
            ReadPlyHeader(WriteTestFile(std::string("columns_") + c.label, text).c_str());
        // An empty `merged` marks a case that must be refused because two columns could be the
        // same component. The column check is skipped, as a refused header has no links worth
        // comparing.
        if (c.merged.empty()) {
            EXPECT_EQ(header.error, NNP_BAD_FORMAT) << c.label;
            continue;
        }
        // Stops the test before elements[0] is read from an empty vector.
        ASSERT_EQ(header.elements.size(), 1u) << c.label;
        EXPECT_EQ(DescribeHeader(header), "NNP_READ_OK ascii | vertex 0: " + c.merged) << c.label;
        EXPECT_EQ(DescribeColumns(header.elements[0]), c.columns) << c.label;
    }
}

}  // namespace

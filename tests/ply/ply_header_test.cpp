// Header parsing: first line, format line, element and property lines, classification of
// property names and the merge of components.
#include <gtest/gtest.h>

#include "ply.h"
#include "ply_names.h"
#include "ply_steps.h"
#include "ply_test_files.h"

namespace {

struct HeaderCase {
    const char* label;
    std::string text;
    std::string expected;
};

const std::string kAsciiStart = "ply\nformat ascii 1.0\n";

std::vector<HeaderCase> HeaderCases() {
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
        {"list_int_count",
         kAsciiStart + "element face 0\nproperty list int int vertex_indices\nend_header\n",
         "NNP_BAD_FORMAT"},
        {"unknown_type", kAsciiStart + "element vertex 0\nproperty float16 x\nend_header\n",
         "NNP_BAD_FORMAT"},
        // Inside a block a line with "property" is a property line; its second word is the type.
        {"comment_property_in_block",
         kAsciiStart + "element vertex 0\ncomment uchar alpha property\nend_header\n",
         "NNP_READ_OK ascii | vertex 0: NNP_UCHAR NNP_COLOR_RGBA"},
        {"comment_property_bad_type",
         kAsciiStart + "element vertex 0\ncomment this property is x\nend_header\n",
         "NNP_BAD_FORMAT"},
        {"comment_with_element",
         kAsciiStart + "comment element vertex 5\nelement face 0\nend_header\n",
         "NNP_READ_OK ascii | face 0:"},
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
    };
}

TEST(PlyHeader, ParsesTableOfHeaders) {
    for (const HeaderCase& c : HeaderCases()) {
        std::string path = WriteTestFile(std::string("header_") + c.label, c.text);
        EXPECT_EQ(DescribeHeader(ReadPlyHeader(path.c_str())), c.expected) << c.label;
    }
}

// A refused header says why, in words a message can pass on; an accepted one says nothing.
TEST(PlyHeader, RefusalsNameTheirReason) {
    const std::string binaryStart = "ply\nformat binary_little_endian 1.0\n";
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
        {"accepted", kAsciiStart + "element vertex 1\nproperty float x\nend_header\n1\n", ""},
    };
    for (const HeaderCase& c : cases) {
        const std::string path = WriteTestFile(std::string("refused_") + c.label, c.text);
        const PlyHeader header = ReadPlyHeader(path.c_str());
        EXPECT_EQ(header.problem, c.expected) << c.label;
        EXPECT_EQ(header.error == NNP_READ_OK, c.expected.empty()) << c.label;
    }
    const PlyHeader missing = ReadPlyHeader("/nonexistent/dir/file.ply");
    EXPECT_EQ(missing.problem, "cannot open: No such file or directory");
    const PlyHeader directory = ReadPlyHeader(::testing::TempDir().c_str());
    EXPECT_EQ(directory.error, NNP_NOT_PLY);
    EXPECT_EQ(directory.problem, "cannot read: Is a directory");
}

TEST(PlyHeader, MissingFileAndElementCount) {
    EXPECT_EQ(ReadPlyHeader("/nonexistent/dir/file.ply").error, NNP_OPEN_FAILED);
    std::string path = WriteTestFile(
        "points", kAsciiStart + "element vertex 2\nproperty float x\nend_header\n1\n2\n");
    PlyHeader header = ReadPlyHeader(path.c_str());
    EXPECT_EQ(ElementCount(header, "vertex"), 2);
    EXPECT_EQ(ElementCount(header, "face"), -1);
}

// Property lines before the merge: type keywords and classification of names by substring,
// where the last hit in table order wins.
TEST(PlyHeader, ClassifiesPropertyLines) {
    struct Case {
        const char* line;
        int type;
        int entity;
    };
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
    };
    for (const Case& c : cases) {
        PlyElement element;
        ASSERT_TRUE(ParsePropertyLine(c.line, element)) << c.line;
        ASSERT_EQ(element.properties.size(), 1u);
        EXPECT_EQ(PlyTypeName(element.properties[0].type), std::string(PlyTypeName(c.type)))
            << c.line;
        EXPECT_EQ(PlyEntityName(element.properties[0].entity), std::string(PlyEntityName(c.entity)))
            << c.line;
    }
    PlyElement element;
    EXPECT_FALSE(ParsePropertyLine("property list int int vertex_indices\n", element));
    EXPECT_FALSE(ParsePropertyLine("property\n", element));
    EXPECT_TRUE(element.properties.empty());
}

TEST(PlyHeader, SizesAndComponentCounts) {
    struct Case {
        PlyProperty property;
        int size;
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
        {{NNP_UNKNOWN_TYPE, NNP_OTHER}, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlyTypeSize(c.property), c.size) << PlyTypeName(c.property.type);
        EXPECT_EQ(ComponentCount(c.property), c.components) << PlyEntityName(c.property.entity);
    }
}

// A header line longer than the line buffer arrives in pieces; no piece may overflow or be
// taken for the end of the header.
TEST(PlyHeader, LongLinesAreReadInPieces) {
    std::string text = kAsciiStart + "comment " + std::string(10000, 'a') + "\n" +
                       "element vertex 1\nproperty float x\nproperty float y\nproperty float z\n"
                       "end_header\n1 2 3\n";
    PlyHeader header = ReadPlyHeader(WriteTestFile("long_line", text).c_str());
    EXPECT_EQ(DescribeHeader(header), "NNP_READ_OK ascii | vertex 1: NNP_FLOAT NNP_POSITION");
}

}  // namespace

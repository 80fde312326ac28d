// Text clouds (XYZ, PTS, CSV, OBJ vertex lists) and PCD field names: the columns are taken from
// a header row, from the user's list or from the values as scanners write them, colours in any
// of their usual scales come out as the same bytes, and a file that is not what it seems is
// refused with its name, the line and the reason.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "import/cloud_read.h"
#include "import_fixtures.h"
#include "scratch_files_test.h"

namespace fs = std::filesystem;

namespace {

class TextFiles : public ScratchFilesTest {};

struct TextCase {
    const char* name;
    std::string text;
    const char* columns;  // --columns, or "" for the reader's own choice
    // The first two points as read: x y z of each, then their colours and intensities
    // (empty when the cloud has none).
    std::vector<float> positions;
    std::vector<uint8_t> colors;
    std::vector<float> intensity;
};

const TextCase kTextCases[] = {
    {"xyz", "1 2 3\n4 5 6\n", "", {1, 2, 3, 4, 5, 6}, {}, {}},
    {"xyzTabsAndBlankLines", "\n1\t2\t3\n\n  4\t5 6  \r\n", "", {1, 2, 3, 4, 5, 6}, {}, {}},
    {"xyzIntensity", "1 2 3 0.5\n4 5 6 0.25\n", "", {1, 2, 3, 4, 5, 6}, {}, {0.5f, 0.25f}},
    // An intensity no float holds shades as 0.
    {"xyzIntensityBeyondFloat", "1 2 3 7e60\n4 5 6 nan\n", "", {1, 2, 3, 4, 5, 6}, {}, {0, 0}},
    // PTS: a count line, then x y z intensity r g b (intensity in -2048 ... 2047).
    {"pts",
     "2\n1 2 3 -1200 255 128 0\n4 5 6 37 0 10 20\n",
     "",
     {1, 2, 3, 4, 5, 6},
     {255, 128, 0, 0, 10, 20},
     {-1200, 37}},
    // Two scans, each with its count.
    {"ptsTwoScans",
     "1\n1 2 3 5 1 2 3\n1\n4 5 6 6 4 5 6\n",
     "",
     {1, 2, 3, 4, 5, 6},
     {1, 2, 3, 4, 5, 6},
     {5, 6}},
    {"rgb255",
     "1 2 3 255 0 100\n4 5 6 10 20 30\n",
     "",
     {1, 2, 3, 4, 5, 6},
     {255, 0, 100, 10, 20, 30},
     {}},
    {"rgbUnit",
     "1 2 3 1 0 0.5\n4 5 6 0.2 0.4 0.6\n",
     "",
     {1, 2, 3, 4, 5, 6},
     {255, 0, 128, 51, 102, 153},
     {}},
    {"rgbSixteen",
     "1 2 3 65535 0 257\n4 5 6 51400 0 0\n",
     "",
     {1, 2, 3, 4, 5, 6},
     {255, 0, 1, 200, 0, 0},
     {}},
    // Unit normals are not colours, though they are in 0 ... 1 here and there.
    {"normals", "1 2 3 0 0 1\n4 5 6 0.6 0.8 0\n", "", {1, 2, 3, 4, 5, 6}, {}, {}},
    {"normalsThenRgb",
     "1 2 3 0 0 1 9 8 7\n4 5 6 0 -1 0 1 2 3\n",
     "",
     {1, 2, 3, 4, 5, 6},
     {9, 8, 7, 1, 2, 3},
     {}},
    {"csvHeader",
     "X,Y,Z,Intensity,Red,Green,Blue\n1,2,3,9,10,20,30\n4,5,6,8,40,50,60\n",
     "",
     {1, 2, 3, 4, 5, 6},
     {10, 20, 30, 40, 50, 60},
     {9, 8}},
    {"csvByteOrderMark", "\xef\xbb\xbfx,y,z\n1,2,3\n4,5,6\n", "", {1, 2, 3, 4, 5, 6}, {}, {}},
    // A header row in another order, with columns the reader does not take.
    {"csvHeaderOrder",
     "\"time\",\"z\",\"x\",\"y\"\n0.5,3,1,2\n0.7,6,4,5\n",
     "",
     {1, 2, 3, 4, 5, 6},
     {},
     {}},
    // CloudCompare's commented header.
    {"commentedHeader",
     "//X,Y,Z,R,G,B\n1,2,3,7,8,9\n4,5,6,1,1,1\n",
     "",
     {1, 2, 3, 4, 5, 6},
     {7, 8, 9, 1, 1, 1},
     {}},
    {"semicolonsDecimalCommas", "1,5;2;3\n4;5,25;6\n", "", {1.5f, 2, 3, 4, 5.25f, 6}, {}, {}},
    {"objPoints",
     "# points\nv 1 2 3\nvn 0 0 1\nv 4 5 6\nf 1 2 1\n",
     "",
     {1, 2, 3, 4, 5, 6},
     {},
     {}},
    // As MeshLab writes them: a material library, groups and normals before the first vertex.
    {"objStatementsFirst",
     "####\n# OBJ File\nmtllib ./a.obj.mtl\n\nvn 0 0 1\nv 1 2 3 1 0 0\nvn 0 1 0\n"
     "v 4 5 6 0 0.5 1\nusemtl m\nf 1//1 2//2 1//1\n",
     "",
     {1, 2, 3, 4, 5, 6},
     {255, 0, 0, 0, 128, 255},
     {}},
    {"objGroupFirst",
     "o scan\ng part\ns off\nvt 0 1\nv 1 2 3\nv 4 5 6\n",
     "",
     {1, 2, 3, 4, 5, 6},
     {},
     {}},
    {"objVertexColours",
     "v 1 2 3 1 0 0\nv 4 5 6 0 0.5 1\n",
     "",
     {1, 2, 3, 4, 5, 6},
     {255, 0, 0, 0, 128, 255},
     {}},
    // The user's columns override the guess and a header row.
    {"columnsGiven", "a b c d\n3 2 1 7\n6 5 4 8\n", "z,y,x,i", {1, 2, 3, 4, 5, 6}, {}, {7, 8}},
    {"columnsSkip",
     "1 9 2 3 10 20 30\n4 9 5 6 40 50 60\n",
     "x,_,y,z,r,g,b",
     {1, 2, 3, 4, 5, 6},
     {10, 20, 30, 40, 50, 60},
     {}},
};

TEST_F(TextFiles, ColumnsAreTakenAsTheFileOrTheUserSays) {
    for (const TextCase& c : kTextCases) {
        CloudReadOptions options;
        std::string reason;
        if (*c.columns)
            ASSERT_TRUE(ParseTextColumns(c.columns, &options.columns, &reason)) << reason;
        ImportedCloud cloud;
        std::string error;
        ASSERT_TRUE(
            ReadCloudFile(Write(std::string(c.name) + ".txt", c.text), options, &cloud, &error))
            << c.name << ": " << error;
        ASSERT_EQ(PointCount(cloud), 2u) << c.name;
        for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(cloud.positions[i], c.positions[i]) << c.name;
        EXPECT_EQ(cloud.colors, c.colors) << c.name << " (" << cloud.description << ")";
        EXPECT_EQ(cloud.intensity, c.intensity) << c.name << " (" << cloud.description << ")";
    }
}

TEST_F(TextFiles, TheReportSaysWhetherColumnsWereGuessed) {
    ImportedCloud cloud;
    std::string error;
    ASSERT_TRUE(ReadCloudFile(Write("g.xyz", "1 2 3 4 5 6 7\n"), &cloud, &error)) << error;
    EXPECT_NE(cloud.description.find("columns x,y,z,i,r,g,b (guessed"), std::string::npos)
        << cloud.description;
}

TEST_F(TextFiles, ManyLinesPastTheGuessedOnesAreRead) {
    // More lines than the guess looks at: the rest are read with the same columns.
    std::string text;
    for (int i = 0; i < 2500; ++i)
        text += std::to_string(i) + " 0 0 " + std::to_string(i % 256) + " 0 0\n";
    ImportedCloud cloud;
    std::string error;
    ASSERT_TRUE(ReadCloudFile(Write("long.xyz", text), &cloud, &error)) << error;
    ASSERT_EQ(PointCount(cloud), 2500u);
    ASSERT_EQ(cloud.colors.size(), 3 * 2500u);
    EXPECT_EQ(cloud.positions[3 * 2499], 2499.0f);
    EXPECT_EQ(cloud.colors[3 * 2499], 2499 % 256);
}

TEST_F(TextFiles, BadFilesNameTheLineAndTheReason) {
    struct Bad {
        const char* name;
        std::string text;
        const char* columns;
        const char* reason;
    };
    const Bad cases[] = {
        {"words", "hello world\n", "", "neither a PLY, PCD, LAS nor a text point cloud"},
        {"ptsShort", "3\n1 2 3\n4 5 6\n", "", "the scan counted on line 1 ends after 2 of 3"},
        {"ptsShortFirstScan", "3\n1 2 3\n2\n4 5 6\n7 8 9\n", "", "ends after 1 of 3"},
        {"notNumber", "1 2 3\n4 x 6\n", "", "line 2: \"x\" is not a number"},
        {"tooFew", "1 2 3\n4 5\n", "", "line 2 has 2 values, the columns x,y,z need 3"},
        {"tooFewGiven", "1 2 3\n", "x,y,z,i", "line 1 has 3 values, the columns x,y,z,i need 4"},
        {"twoValues", "1 2\n3 4\n", "", "has 2 values"},
        {"noLines", "# only a comment\n", "", "no points"},
        {"headerWithoutZ", "x,y,intensity\n1,2,3\n", "", "neither a PLY, PCD, LAS nor"},
        {"allNan", "nan 1 2\n1 inf 2\n", "", "NaN or infinite"},
    };
    for (const Bad& bad : cases) {
        CloudReadOptions options;
        std::string reason;
        if (*bad.columns) ASSERT_TRUE(ParseTextColumns(bad.columns, &options.columns, &reason));
        const std::string path = Write(std::string(bad.name) + ".xyz", bad.text);
        ImportedCloud cloud;
        std::string error;
        EXPECT_FALSE(ReadCloudFile(path, options, &cloud, &error)) << bad.name;
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(bad.reason), std::string::npos) << bad.name << ": " << error;
        EXPECT_EQ(PointCount(cloud), 0u) << bad.name;
    }
}

TEST(TextColumns, ListsWithoutXyzOrWithPartColoursAreRefused) {
    const char* bad[] = {"x,y", "x,y,z,r,g", "x,x,y,z", "x,y,z,q", "x,y,z,i,i", ""};
    for (const char* list : bad) {
        std::vector<TextColumn> columns;
        std::string reason;
        EXPECT_FALSE(ParseTextColumns(list, &columns, &reason)) << list;
        EXPECT_FALSE(reason.empty()) << list;
    }
    std::vector<TextColumn> columns;
    std::string reason;
    ASSERT_TRUE(ParseTextColumns("X,Y,Z,Intensity,_,Red,Green,Blue", &columns, &reason)) << reason;
    EXPECT_EQ(TextColumnsName(columns), "x,y,z,i,_,r,g,b");
}

TEST_F(TextFiles, ColumnsAreRefusedForFilesThatAreNotText) {
    const std::string path = Write("c.ply", PlyCloudText({{1, 2, 3, 0, 0, 0}}, /*color=*/false));
    CloudReadOptions options;
    std::string reason;
    ASSERT_TRUE(ParseTextColumns("x,y,z", &options.columns, &reason));
    ImportedCloud cloud;
    std::string error;
    EXPECT_FALSE(ReadCloudFile(path, options, &cloud, &error));
    EXPECT_NE(error.find("--columns is for text clouds"), std::string::npos) << error;
}

TEST_F(TextFiles, PcdFieldNamesInAnyCase) {
    // As a common point-data library writes PCD: upper-case names, colour as separate fields.
    const std::string text =
        "VERSION 0.7\nFIELDS X Y Z Intensity Red Green Blue\nSIZE 8 8 8 2 2 2 2\n"
        "TYPE F F F U U U U\nCOUNT 1 1 1 1 1 1 1\nWIDTH 2\nHEIGHT 1\nVIEWPOINT 0 0 0 1 0 0 0\n"
        "POINTS 2\nDATA ascii\n1 2 3 7 10 20 30\n4 5 6 8 40 50 60\n";
    ImportedCloud cloud;
    std::string error;
    ASSERT_TRUE(ReadCloudFile(Write("upper.pcd", text), &cloud, &error)) << error;
    ASSERT_EQ(PointCount(cloud), 2u);
    EXPECT_EQ(cloud.positions, (std::vector<float>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(cloud.colors, (std::vector<uint8_t>{10, 20, 30, 40, 50, 60}));
    EXPECT_EQ(cloud.intensity, (std::vector<float>{7, 8}));
}

TEST_F(TextFiles, PcdAsciiValuesSeparatedByCommas) {
    // As a common point-data library writes them when asked for commas.
    const std::string text =
        "VERSION 0.7\nFIELDS X Y Z\nSIZE 4 4 4\nTYPE F F F\nCOUNT 1 1 1\nWIDTH 2\nHEIGHT 1\n"
        "POINTS 2\nDATA ascii\n1.5,2,3\n4,5,6.25\n";
    ImportedCloud cloud;
    std::string error;
    ASSERT_TRUE(ReadCloudFile(Write("comma.pcd", text), &cloud, &error)) << error;
    EXPECT_EQ(cloud.positions, (std::vector<float>{1.5f, 2, 3, 4, 5, 6.25f}));
}

TEST_F(TextFiles, PcdIntensityIsKeptInEveryLayout) {
    // The fixtures' binary layouts carry an intensity of 7 for every point, the ASCII one none.
    const std::vector<FixturePoint> points = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 1, 2, 3}};
    const std::pair<PcdData, std::vector<float>> layouts[] = {
        {PcdData::kAscii, {}}, {PcdData::kBinary, {7, 7}}, {PcdData::kCompressed, {7, 7}}};
    for (const auto& [data, intensity] : layouts) {
        ImportedCloud cloud;
        std::string error;
        ASSERT_TRUE(ReadCloudFile(Write("i.pcd", PcdBytes(points, data, true)), &cloud, &error))
            << error;
        EXPECT_EQ(cloud.intensity, intensity) << static_cast<int>(data);
        EXPECT_EQ(cloud.colors.size(), 6u);
    }
}

TEST_F(TextFiles, E57IsRefusedWithAWayToConvertIt) {
    const std::string path =
        Write("scan.e57", std::string("ASTM-E57\0\0\1\0", 12) + std::string(1012, '\0'));
    ImportedCloud cloud;
    std::string error;
    EXPECT_FALSE(ReadCloudFile(path, &cloud, &error));
    EXPECT_EQ(error.rfind(path + ": an E57 scan", 0), 0u) << error;
    EXPECT_NE(error.find("CloudCompare"), std::string::npos) << error;
    EXPECT_NE(error.find("pdal translate"), std::string::npos) << error;
}

TEST_F(TextFiles, BinaryFilesOfNoKnownFormatAreRefused) {
    const std::string path = Write("noise.bin", std::string("\x01\x02\x00\xff garbage", 12));
    ImportedCloud cloud;
    std::string error;
    EXPECT_FALSE(ReadCloudFile(path, &cloud, &error));
    EXPECT_NE(error.find("not a point cloud this program reads"), std::string::npos) << error;
}

}  // namespace

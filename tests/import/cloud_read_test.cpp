// Point clouds from PLY and PCD files: every layout gives the same points and colours, points
// with NaN or infinite coordinates are dropped and counted, and damaged files are refused with
// the file's name and the reason.
#include "import/cloud_read.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "import_fixtures.h"
#include "scratch_files_test.h"

namespace fs = std::filesystem;

namespace {

// Adds nothing to ScratchFilesTest. It gives the tests below their suite name and hands them
// Write, whose result they pass on as the path, and dir_.
class CloudFiles : public ScratchFilesTest {};

// Each coordinate is a short binary fraction, so it survives text and float storage exactly, and
// the three channels of a point all differ, so swapped colours show.
std::vector<FixturePoint> SomePoints() {
    return {{1.5f, -2.0f, 3.25f, 255, 128, 0},
            {-4.0f, 5.5f, 0.0f, 1, 2, 3},
            {7.0f, 8.0f, -9.5f, 40, 50, 60}};
}

struct Layout {
    const char* name;
    const char* file;
    // A plain function pointer, which a lambda without captures and PlyCloudText itself both
    // convert to.
    std::string (*bytes)(const std::vector<FixturePoint>&, bool color);
};

const Layout kLayouts[] = {
    {"PcdAscii", "c.pcd",
     [](const std::vector<FixturePoint>& p, bool c) { return PcdBytes(p, PcdData::kAscii, c); }},
    {"PcdBinary", "c.pcd",
     [](const std::vector<FixturePoint>& p, bool c) { return PcdBytes(p, PcdData::kBinary, c); }},
    {"PcdCompressed", "c.pcd",
     [](const std::vector<FixturePoint>& p, bool c) {
         return PcdBytes(p, PcdData::kCompressed, c);
     }},
    // The name does not decide the format: a PLY file named .pcd is still read as PLY.
    {"PlyWithoutAlpha", "c.pcd", PlyCloudText},
};

// GoogleTest finds this through the namespace of Layout and prints the name for a failing
// parameter instead of the raw bytes of the struct.
void PrintTo(const Layout& layout, std::ostream* os) {
    *os << layout.name;
}

// CloudFiles brings the scratch directory and WithParamInterface brings GetParam; TEST_P needs
// both in one fixture.
class CloudLayouts : public CloudFiles, public ::testing::WithParamInterface<Layout> {};

TEST_P(CloudLayouts, GiveThePointsAndTheirColours) {
    const std::vector<FixturePoint> points = SomePoints();
    for (bool color : {true, false}) {
        ImportedCloud cloud;
        std::string error;
        ASSERT_TRUE(
            ReadCloudFile(Write(GetParam().file, GetParam().bytes(points, color)), &cloud, &error))
            << error;
        // The counts are asserted, not just expected, because the loop below indexes positions and
        // colors by them.
        ASSERT_EQ(PointCount(cloud), points.size());
        EXPECT_EQ(cloud.nonFinite, 0u);
        // Colours are three bytes per point or none at all: 9 values for the three points with
        // colour, 0 without.
        ASSERT_EQ(cloud.colors.size(), color ? 3 * points.size() : 0u);
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_FLOAT_EQ(cloud.positions[3 * i], points[i].x);
            EXPECT_FLOAT_EQ(cloud.positions[3 * i + 1], points[i].y);
            EXPECT_FLOAT_EQ(cloud.positions[3 * i + 2], points[i].z);
            if (!color) continue;
            EXPECT_EQ(cloud.colors[3 * i], points[i].r) << i;
            EXPECT_EQ(cloud.colors[3 * i + 1], points[i].g) << i;
            EXPECT_EQ(cloud.colors[3 * i + 2], points[i].b) << i;
        }
    }
}

TEST_P(CloudLayouts, DropAndCountNonFinitePoints) {
    std::vector<FixturePoint> points = SomePoints();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // One bad point goes between good ones and two go at the end, so the reader must close a gap
    // as well as stop early. Of the six points written, the three from SomePoints remain, in their
    // order.
    points.insert(points.begin() + 1, {nan, 1.0f, 1.0f, 9, 9, 9});
    points.push_back({1.0f, -inf, 1.0f, 9, 9, 9});
    points.push_back({1.0f, 1.0f, inf, 9, 9, 9});
    ImportedCloud cloud;
    std::string error;
    ASSERT_TRUE(
        ReadCloudFile(Write(GetParam().file, GetParam().bytes(points, true)), &cloud, &error))
        << error;
    EXPECT_EQ(cloud.nonFinite, 3u);
    ASSERT_EQ(PointCount(cloud), 3u);
    EXPECT_FLOAT_EQ(cloud.positions[3], -4.0f) << "the second finite point follows the first";
    // This is the red of the second point kept. A 9 here would mean that the dropped point's
    // colour stayed behind and shifted the colours against the positions.
    EXPECT_EQ(cloud.colors[3], 1);
    for (float c : cloud.positions) EXPECT_TRUE(std::isfinite(c));
}

// The layout's name becomes the test's suffix, so a new entry in kLayouts needs a unique name made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cloud, CloudLayouts, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<Layout>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(CloudFiles, PcdFloatRgbAndSeparateChannelsGiveTheSameColours) {
    // PCL keeps packed colours in a float field (the bits are the colour); other writers use
    // r, g, b fields of their own. A float channel is 0 ... 1.
    std::string header =
        "VERSION .7\nFIELDS x y z rgb\nSIZE 4 4 4 4\nTYPE F F F F\nCOUNT 1 1 1 1\nWIDTH 1\n"
        "HEIGHT 1\nPOINTS 1\nDATA binary\n";
    // Red is 0xff = 255, green 0x80 = 128 and blue 0x01 = 1. Taken as a float's value these bits
    // are about 2.3e-38, so the colours come out right only when the reader takes the bits
    // themselves.
    const uint32_t bits = 0x00ff8001u;
    std::string packed = header;
    for (float v : {1.0f, 2.0f, 3.0f}) packed.append(reinterpret_cast<const char*>(&v), 4);
    packed.append(reinterpret_cast<const char*>(&bits), 4);
    // Red and green are one-byte integers and blue is a float, so the scale must be chosen per
    // field: 255 and 128 stay as they are, while 0.003922 x 255 is about 1.
    const std::string channels =
        "VERSION .7\nFIELDS x y z r g b\nSIZE 4 4 4 1 1 4\nTYPE F F F U U F\nCOUNT 1 1 1 1 1 1\n"
        "WIDTH 1\nHEIGHT 1\nPOINTS 1\nDATA ascii\n1 2 3 255 128 0.003922\n";
    for (const std::string& bytes : {packed, channels}) {
        ImportedCloud cloud;
        std::string error;
        ASSERT_TRUE(ReadCloudFile(Write("c.pcd", bytes), &cloud, &error)) << error;
        ASSERT_EQ(cloud.colors.size(), 3u);
        EXPECT_EQ(cloud.colors[0], 255);
        EXPECT_EQ(cloud.colors[1], 128);
        EXPECT_EQ(cloud.colors[2], 1);
        EXPECT_FLOAT_EQ(cloud.positions[2], 3.0f);
    }
}

// Compressed by liblzf itself: repeated values become back references, some overlapping the
// bytes they produce, and the cloud reads back exactly.
TEST_F(CloudFiles, CompressedDataWithBackReferencesUnpacks) {
    // Stored by field, x repeats every 7 values (28 bytes), y is one 4-byte pattern throughout and
    // z comes in runs of 50. A run longer than its pattern makes a reference that reads bytes it
    // has just written. The values are small whole numbers, so they can be compared exactly.
    std::vector<FixturePoint> points;
    for (int i = 0; i < 500; ++i)
        points.push_back({static_cast<float>(i % 7), 2.0f, static_cast<float>(i / 50), 9, 9, 9});
    const std::string bytes = PcdBytes(points, PcdData::kCompressed, true);
    // A point takes 18 bytes: 12 for x y z, 4 for rgb and 2 for intensity. Staying below half of
    // 9000 bytes shows that references were really used; with literal runs alone the test would
    // prove nothing.
    ASSERT_LT(bytes.size(), 500u * 18 / 2) << "the fixture's data should compress";
    ImportedCloud cloud;
    std::string error;
    ASSERT_TRUE(ReadCloudFile(Write("r.pcd", bytes), &cloud, &error)) << error;
    ASSERT_EQ(PointCount(cloud), points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(cloud.positions[3 * i], points[i].x) << i;
        EXPECT_EQ(cloud.positions[3 * i + 2], points[i].z) << i;
    }
}

// Two points of x y z: 24 bytes unpacked, whatever the stream says.
TEST_F(CloudFiles, DamagedCompressedStreamsAreRefused) {
    const std::string head =
        "VERSION .7\nFIELDS x y z\nSIZE 4 4 4\nTYPE F F F\nCOUNT 1 1 1\nWIDTH 2\nHEIGHT 1\n"
        "POINTS 2\nDATA binary_compressed\n";
    // In LZF a control byte below 32 starts a literal run of that value plus one, so 7 is followed
    // by 8 bytes.
    const std::string eight = std::string(1, '\x07') + "abcdefgh";
    // In turn: a run of 6 with 2 bytes left; one literal, then a copy of 3 bytes from 5 back; a
    // long copy whose extra length byte is absent; 8 bytes; and 4 x 8 = 32 bytes. The lengths are
    // given because some streams hold a zero byte, and the literals are split so that a following
    // a or b is not read as part of the hex escape.
    const std::vector<std::pair<const char*, std::string>> damaged = {
        {"literal run past the input", std::string("\x05"
                                                   "ab",
                                                   3)},
        {"reference before the output's start", std::string("\x00"
                                                            "a\x20\x04",
                                                            4)},
        {"length byte missing", std::string("\x00"
                                            "a\xe0",
                                            3)},
        {"unpacks to 8 of 24 bytes", eight},
        {"unpacks to more than 24 bytes", eight + eight + eight + eight},
    };
    for (const auto& [what, stream] : damaged) {
        std::string bytes = head;
        // The compressed size is true and 24 is what two points of three floats need, so the fault
        // lies in the stream alone and not in its sizes.
        const uint32_t words[2] = {static_cast<uint32_t>(stream.size()), 24};
        bytes.append(reinterpret_cast<const char*>(words), sizeof words);
        const std::string path = Write("d.pcd", bytes + stream);
        ImportedCloud cloud;
        std::string error;
        EXPECT_FALSE(ReadCloudFile(path, &cloud, &error)) << what;
        // Searching backwards from position 0 can match only there, so this tests that the message
        // starts with the path.
        EXPECT_EQ(error.rfind(path + ": damaged compressed data", 0), 0u) << what << ": " << error;
        EXPECT_EQ(PointCount(cloud), 0u) << what;
    }
}

struct BadFile {
    // Also used as the file's name, without an extension, so the content alone tells the format.
    const char* name;
    std::string bytes;
    const char* reason;  // part of the message after the file name
};

TEST_F(CloudFiles, UnreadableFilesNameTheFileAndTheReason) {
    const std::string pcdHead =
        "VERSION .7\nFIELDS x y z\nSIZE 4 4 4\nTYPE F F F\nCOUNT 1 1 1\nWIDTH 2\nHEIGHT 1\n"
        "POINTS 2\n";
    // Each reason is matched as a part of the message. In shortBinary, 20 bytes hold one whole
    // point of 12 and 8 bytes of the next, hence 1 of 2. In allNan each point has one bad
    // coordinate, so no point is left, and that is an error and not an empty cloud.
    const BadFile cases[] = {
        {"empty", "", "empty"},
        {"text", "hello world\n", "neither a PLY, PCD, LAS nor a text point cloud"},
        {"shortAscii", pcdHead + "DATA ascii\n1 2 3\n", "ends after 1 of 2"},
        {"shortBinary", pcdHead + "DATA binary\n" + std::string(20, '\0'), "ends after 1 of 2"},
        {"notNumber", pcdHead + "DATA ascii\n1 2 3\n1 x 3\n", "not a number"},
        {"noZ",
         "VERSION .7\nFIELDS x y\nSIZE 4 4\nTYPE F F\nCOUNT 1 1\nWIDTH 1\nHEIGHT 1\nPOINTS 1\n"
         "DATA ascii\n1 2\n",
         "no x, y and z"},
        {"allNan", pcdHead + "DATA ascii\nnan 1 1\n1 nan 1\n", "NaN or infinite"},
        {"badCompressed",
         pcdHead + "DATA binary_compressed\n" + std::string("\x05\0\0\0\x18\0\0\0", 8) + "\x1f\x01",
         "compressed"},
        {"plyNoVertices", "ply\nformat ascii 1.0\nelement vertex 0\nproperty float x\nend_header\n",
         "no vertices"},
    };
    for (const BadFile& bad : cases) {
        const std::string path = Write(bad.name, bad.bytes);
        ImportedCloud cloud;
        std::string error;
        EXPECT_FALSE(ReadCloudFile(path, &cloud, &error)) << bad.name;
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(bad.reason), std::string::npos) << bad.name << ": " << error;
        EXPECT_EQ(PointCount(cloud), 0u) << bad.name;
    }
    ImportedCloud cloud;
    std::string error;
    // Only the path is built and nothing is written there, so opening it fails with the system's
    // own error text, which the last check compares in full.
    const std::string missing = (dir_ / "missing.pcd").string();
    EXPECT_FALSE(ReadCloudFile(missing, &cloud, &error));
    EXPECT_EQ(error, missing + ": No such file or directory");
}

}  // namespace

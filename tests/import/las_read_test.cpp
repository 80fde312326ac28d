// LAS clouds: files of a public lidar library's test data give the points its own tests state,
// every point format and header layout the tests write gives the stored points, intensities
// and colours, survey coordinates keep their centimetres, and damaged or compressed files are
// refused with the file's name and the reason (for LAZ, how to convert it).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "import/cloud_read.h"
#include "import_fixtures.h"
#include "las_fixture.h"
#include "scratch_files_test.h"

namespace fs = std::filesystem;

namespace {

class LasFiles : public ScratchFilesTest {};

// The cloud's extent in file coordinates (the stored positions plus the origin).
void Extent(const ImportedCloud& cloud, double lo[3], double hi[3]) {
    for (int k = 0; k < 3; ++k) {
        lo[k] = INFINITY;
        hi[k] = -INFINITY;
    }
    for (size_t i = 0; i < PointCount(cloud); ++i)
        for (int k = 0; k < 3; ++k) {
            const double c = cloud.positions[3 * i + k] + cloud.origin[k];
            lo[k] = std::min(lo[k], c);
            hi[k] = std::max(hi[k], c);
        }
}

struct PublicFile {
    const char* name;
    size_t points;
    bool colors;
    float intensityMin, intensityMax;  // as the library's tests state; -1: not stated
    double lo[3], hi[3];               // the extent its tests or its header state
};

// simple.las and its 1.1 and 1.4 copies hold one survey (the library's 1.2 test states its
// counts, intensities and extent); test1_4.las is its 1.4 file of format 6 with 64-bit counts,
// 1_4_w_evlr.las the same points followed by an extended VLR; autzen.las has VLRs before its
// points, simple1_3.las waveform records of format 4.
const PublicFile kPublicFiles[] = {
    {"simple.las",
     1065,
     true,
     0,
     254,
     {635619.85, 848899.70, 406.59},
     {638982.55, 853535.43, 586.38}},
    {"simple1_1.las",
     1065,
     false,
     0,
     254,
     {635619.85, 848899.70, 406.59},
     {638982.55, 853535.43, 586.38}},
    {"extrabytes.las",
     1065,
     true,
     0,
     254,
     {635619.85, 848899.70, 406.59},
     {638982.55, 853535.43, 586.38}},
    {"test1_4.las",
     1000,
     false,
     2,
     68,
     {1694038.4456375, 1816492.7062701, 5592.7499175},
     {1694539.6770145, 1816497.9762625, 5599.0696868}},
    {"1_4_w_evlr.las",
     1000,
     false,
     2,
     68,
     {1694038.4456375, 1816492.7062701, 5592.7499175},
     {1694539.6770145, 1816497.9762625, 5599.0696868}},
    {"autzen.las",
     106,
     false,
     -1,
     -1,
     {635616.31, 848977.79, 407.35},
     {638864.6, 853362.37, 536.84}},
    {"simple1_3.las", 999, false, -1, -1, {NAN, NAN, NAN}, {NAN, NAN, NAN}},
};

TEST(LasPublicFiles, GiveThePointsTheirWritersState) {
    for (const PublicFile& f : kPublicFiles) {
        const std::string path = std::string(LAS_DATA) + "/" + f.name;
        ImportedCloud cloud;
        std::string error;
        ASSERT_TRUE(ReadCloudFile(path, &cloud, &error)) << error;
        EXPECT_EQ(PointCount(cloud), f.points) << f.name;
        EXPECT_EQ(cloud.colors.empty(), !f.colors) << f.name;
        ASSERT_EQ(cloud.intensity.size(), f.points) << f.name;
        if (f.intensityMax >= 0) {
            EXPECT_EQ(*std::min_element(cloud.intensity.begin(), cloud.intensity.end()),
                      f.intensityMin)
                << f.name;
            EXPECT_EQ(*std::max_element(cloud.intensity.begin(), cloud.intensity.end()),
                      f.intensityMax)
                << f.name;
        }
        double lo[3], hi[3];
        Extent(cloud, lo, hi);
        for (int k = 0; k < 3; ++k) {
            if (std::isnan(f.lo[k])) continue;
            // To well under a centimetre: a reader that kept survey coordinates as floats is
            // off by up to 6 cm at 638982.
            EXPECT_NEAR(lo[k], f.lo[k], 2e-3) << f.name << " axis " << k;
            EXPECT_NEAR(hi[k], f.hi[k], 2e-3) << f.name << " axis " << k;
        }
    }
}

TEST(LasPublicFiles, SimpleLasColoursAreItsOwn) {
    // The 1.2 and 1.4 copies of the same survey carry the same colours, whatever bytes their
    // records hold after them.
    ImportedCloud plain, extra;
    std::string error;
    ASSERT_TRUE(ReadCloudFile(std::string(LAS_DATA) + "/simple.las", &plain, &error)) << error;
    ASSERT_TRUE(ReadCloudFile(std::string(LAS_DATA) + "/extrabytes.las", &extra, &error)) << error;
    EXPECT_EQ(plain.colors, extra.colors);
    EXPECT_EQ(plain.positions, extra.positions);
    // Its colours vary (not one flat colour from a wrong scale or offset).
    std::sort(plain.colors.begin(), plain.colors.end());
    EXPECT_GT(std::unique(plain.colors.begin(), plain.colors.end()) - plain.colors.begin(), 100);
}

TEST(LasPublicFiles, LazIsRefusedWithAWayToConvertIt) {
    const std::string path = std::string(LAS_DATA) + "/simple.laz";
    ImportedCloud cloud;
    std::string error;
    EXPECT_FALSE(ReadCloudFile(path, &cloud, &error));
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find("pdal translate " + path), std::string::npos) << error;
    EXPECT_NE(error.find("las2las"), std::string::npos) << error;
    EXPECT_EQ(PointCount(cloud), 0u);
}

std::vector<LasFixturePoint> ThreePoints() {
    std::vector<LasFixturePoint> points(3);
    points[0] = {150, -200, 325, 7, {65535, 32896, 257}};
    points[1] = {-400, 550, 0, 0, {0, 65535, 1000}};
    points[2] = {700, 800, -950, 65535, {12850, 0, 65535}};
    return points;
}

TEST_F(LasFiles, EveryPointFormatAndHeaderLayoutGivesTheStoredPoints) {
    const std::vector<LasFixturePoint> points = ThreePoints();
    for (int minor : {0, 2, 3, 4}) {
        for (int format = 0; format <= 10; ++format) {
            if (minor < 4 && format > 5) continue;
            LasFixture f;
            f.minor = minor;
            f.format = format;
            f.extraBytes = 3 + format;
            f.headerPad = 5;
            f.vlrs = 2;
            f.legacyCount = format < 6;
            f.scale[0] = 0.5;
            f.offset[1] = -2;
            f.offset[2] = 100;
            const std::string name = "f" + std::to_string(format) + "_" + std::to_string(minor);
            const std::string path = Write(name + ".las", LasBytes(points, f));
            ImportedCloud cloud;
            std::string error;
            ASSERT_TRUE(ReadCloudFile(path, &cloud, &error)) << name << ": " << error;
            ASSERT_EQ(PointCount(cloud), 3u) << name;
            ASSERT_EQ(cloud.intensity.size(), 3u) << name;
            const bool color = format == 2 || format == 3 || format == 5 || format == 7 ||
                               format == 8 || format == 10;
            ASSERT_EQ(cloud.colors.size(), color ? 9u : 0u) << name;
            const uint8_t bytes[3][3] = {{255, 128, 1}, {0, 255, 4}, {50, 0, 255}};
            for (size_t i = 0; i < 3; ++i) {
                EXPECT_DOUBLE_EQ(cloud.positions[3 * i] + cloud.origin[0], 0.5 * points[i].x);
                EXPECT_NEAR(cloud.positions[3 * i + 1] + cloud.origin[1], 0.01 * points[i].y - 2,
                            1e-6);
                EXPECT_NEAR(cloud.positions[3 * i + 2] + cloud.origin[2], 0.01 * points[i].z + 100,
                            1e-5);
                EXPECT_EQ(cloud.intensity[i], points[i].intensity) << name;
                for (int k = 0; color && k < 3; ++k)
                    EXPECT_EQ(cloud.colors[3 * i + k], bytes[i][k]) << name << " point " << i;
            }
        }
    }
}

TEST_F(LasFiles, ColourDepthIsToldByTheWholeFile) {
    struct Case {
        const char* name;
        std::vector<uint16_t> channels;  // red, green, blue of each point
        std::vector<uint8_t> bytes;      // expected; empty: no colours
    };
    const Case cases[] = {
        // Bytes written into the 16-bit words, as many writers do: kept as they are.
        {"eight", {200, 100, 3, 255, 0, 17}, {200, 100, 3, 255, 0, 17}},
        // One word above 255 makes the file 16-bit: every word is scaled.
        {"sixteen", {200, 100, 3, 51400, 0, 4369}, {1, 0, 0, 200, 0, 17}},
        // Colour words all 0: the writer had no colours.
        {"none", {0, 0, 0, 0, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        std::vector<LasFixturePoint> points(2);
        for (int i = 0; i < 2; ++i) {
            points[i].x = i;
            for (int k = 0; k < 3; ++k) points[i].rgb[k] = c.channels[3 * i + k];
        }
        ImportedCloud cloud;
        std::string error;
        ASSERT_TRUE(ReadCloudFile(Write(std::string(c.name) + ".las", LasBytes(points, {})), &cloud,
                                  &error))
            << error;
        EXPECT_EQ(cloud.colors, c.bytes) << c.name;
        // Intensities all 0 are no intensity either.
        EXPECT_TRUE(cloud.intensity.empty()) << c.name;
    }
}

TEST_F(LasFiles, SurveyCoordinatesKeepTheirCentimetres) {
    // Points a centimetre apart at 638982 m: as floats of the file's coordinates they would
    // collapse onto steps of 6 cm.
    std::vector<LasFixturePoint> points(4);
    for (int i = 0; i < 4; ++i) {
        points[i].x = 63898255 + i;
        points[i].y = 85353543 - i;
        points[i].z = 40659 + i;
    }
    ImportedCloud cloud;
    std::string error;
    ASSERT_TRUE(ReadCloudFile(Write("survey.las", LasBytes(points, {})), &cloud, &error)) << error;
    ASSERT_EQ(PointCount(cloud), 4u);
    for (int i = 1; i < 4; ++i) {
        EXPECT_NEAR(cloud.positions[3 * i] - cloud.positions[3 * (i - 1)], 0.01, 1e-4);
        EXPECT_NEAR(cloud.positions[3 * i + 1] - cloud.positions[3 * (i - 1) + 1], -0.01, 1e-4);
    }
    EXPECT_NEAR(cloud.positions[0] + cloud.origin[0], 638982.55, 1e-4);
    EXPECT_NEAR(cloud.positions[1] + cloud.origin[1], 853535.43, 1e-4);
    EXPECT_NEAR(cloud.positions[2] + cloud.origin[2], 406.59, 1e-4);
}

TEST_F(LasFiles, SixtyFourBitCountIsTheOneRead) {
    std::vector<LasFixturePoint> points(5);
    for (int i = 0; i < 5; ++i) points[i].x = i;
    LasFixture f;
    f.minor = 4;
    f.format = 6;
    f.legacyCount = false;  // 0, as 1.4 writers leave it for formats 6 to 10
    ImportedCloud cloud;
    std::string error;
    ASSERT_TRUE(ReadCloudFile(Write("wide.las", LasBytes(points, f)), &cloud, &error)) << error;
    EXPECT_EQ(PointCount(cloud), 5u);
}

TEST_F(LasFiles, DamagedFilesNameTheFileAndTheReason) {
    std::vector<LasFixturePoint> points(4);
    for (int i = 0; i < 4; ++i) points[i].x = i;
    LasFixture v14;
    v14.minor = 4;
    v14.format = 7;
    const std::string good = LasBytes(points, {});
    const std::string good14 = LasBytes(points, v14);
    struct Damage {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    auto with = [](std::string bytes, void (*edit)(std::string*)) {
        edit(&bytes);
        return bytes;
    };
    const Damage cases[] = {
        {"cutHeader", good.substr(0, 200), "header needs 227 bytes"},
        {"cutPoints", good.substr(0, good.size() - 1), "ends after 3 of 4 points"},
        {"hugeCount",
         with(good14, [](std::string* b) { PutU64(b, kLasWideCountAt, uint64_t(1) << 40); }),
         "ends after 4 of 1099511627776 points"},
        {"hugeLegacyCount",
         with(good, [](std::string* b) { PutU32(b, kLasLegacyCountAt, 0xffffffffu); }),
         "ends after 4 of 4294967295 points"},
        {"offsetPastEnd",
         with(good, [](std::string* b) { PutU32(b, kLasPointOffsetAt, 1u << 30); }),
         "point data offset 1073741824 is outside the file"},
        {"offsetInHeader", with(good, [](std::string* b) { PutU32(b, kLasPointOffsetAt, 100); }),
         "point data offset 100 is outside"},
        {"headerSizeSmall", with(good, [](std::string* b) { PutU16(b, kLasHeaderSizeAt, 100); }),
         "header size 100 is below the 227 bytes"},
        {"header14Small", with(good14, [](std::string* b) { PutU16(b, kLasHeaderSizeAt, 227); }),
         "below the 375 bytes"},
        {"format11", with(good, [](std::string* b) { (*b)[kLasFormatAt] = 11; }),
         "point format 11"},
        {"shortRecords", with(good, [](std::string* b) { PutU16(b, kLasRecordLengthAt, 20); }),
         "records of 20 bytes, format 3 needs 34"},
        {"zeroScale", with(good, [](std::string* b) { PutF64(b, kLasScaleAt + 8, 0.0); }),
         "y scale"},
        {"nanOffset", with(good, [](std::string* b) { PutF64(b, kLasScaleAt + 40, NAN); }),
         "z scale"},
        {"noPoints", with(good, [](std::string* b) { PutU32(b, kLasLegacyCountAt, 0); }),
         "no points"},
        {"version2", with(good, [](std::string* b) { (*b)[24] = 2; }), "LAS version 2.2"},
        {"lazFlag", with(good, [](std::string* b) { (*b)[kLasFormatAt] = char(0x83); }),
         "LAZ file"},
    };
    for (const Damage& d : cases) {
        const std::string path = Write(std::string(d.name) + ".las", d.bytes);
        ImportedCloud cloud;
        std::string error;
        EXPECT_FALSE(ReadCloudFile(path, &cloud, &error)) << d.name;
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(d.reason), std::string::npos) << d.name << ": " << error;
        EXPECT_EQ(PointCount(cloud), 0u) << d.name;
        EXPECT_TRUE(cloud.intensity.empty()) << d.name;
    }
}

TEST_F(LasFiles, RecordsThatDoNotFitAreLeftUnreadWithANote) {
    // As a common lidar library's test data has them (a VLR count of 1069128089, one VLR too
    // many; an extended VLR inside the points): the points are whole, the records not needed.
    std::vector<LasFixturePoint> points(4);
    for (int i = 0; i < 4; ++i) points[i].x = 100 * i;
    LasFixture v14;
    v14.minor = 4;
    v14.vlrs = 1;
    std::string vlrs = LasBytes(points, v14);
    PutU32(&vlrs, kLasVlrCountAt, 1069128089);
    std::string evlr = LasBytes(points, v14);
    PutU32(&evlr, kLasEvlrCountAt, 1);
    PutU64(&evlr, kLasEvlrStartAt, 500);
    const std::pair<std::string, const char*> cases[] = {
        {vlrs, "variable-length record 2 of 1069128089 runs past the point data"},
        {evlr, "extended variable-length record 1 of 1 at byte 500 lies inside the points"},
    };
    for (const auto& [bytes, note] : cases) {
        ImportedCloud cloud;
        std::string error;
        ASSERT_TRUE(ReadCloudFile(Write("notes.las", bytes), &cloud, &error)) << error;
        EXPECT_EQ(PointCount(cloud), 4u);
        EXPECT_FLOAT_EQ(cloud.positions[9], 3.0f);
        EXPECT_NE(cloud.description.find(note), std::string::npos) << cloud.description;
    }
}

TEST_F(LasFiles, LaszipRecordMarksLazWithoutTheFormatFlag) {
    std::vector<LasFixturePoint> points(2);
    LasFixture f;
    f.vlrs = 1;
    std::string bytes = LasBytes(points, f);
    std::memcpy(&bytes[227 + 2], "laszip encoded", 14);
    const std::string path = Write("flagless.laz", bytes);
    ImportedCloud cloud;
    std::string error;
    EXPECT_FALSE(ReadCloudFile(path, &cloud, &error));
    EXPECT_NE(error.find("LAZ file"), std::string::npos) << error;
}

}  // namespace

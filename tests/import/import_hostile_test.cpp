// import_models on hostile and damaged input, which the test writes: every case is refused
// with the file (or option) and the reason and writes nothing, or, where a sensible result
// exists, is imported with what was left out said; none crashes, and a refused file takes at
// most a few times its size in memory. And the output directory: what the user keeps there
// stays, and an interrupted import leaves nothing behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "import/cloud_place.h"
#include "import_fixtures.h"
#include "las_fixture.h"

namespace fs = std::filesystem;

namespace {

struct ToolRun {
    bool exited = false;
    int status = -1;
    long peakKb = 0;  // the run's peak resident memory
    std::string out, err;
};

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Starts import_models with the arguments, its output into out.txt and err.txt.
pid_t Start(const std::string& args) {
    const pid_t child = fork();
    if (child == 0) {
        if (!std::freopen("out.txt", "w", stdout) || !std::freopen("err.txt", "w", stderr))
            _exit(127);
        std::vector<std::string> words = Words(args);
        words.insert(words.begin(), IMPORT_MODELS);
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(&w[0]);
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return child;
}

ToolRun Finish(pid_t child, int* signal = nullptr) {
    ToolRun run;
    int status = 0;
    rusage usage{};
    if (child > 0 && wait4(child, &status, 0, &usage) == child) {
        run.exited = WIFEXITED(status);
        run.status = run.exited ? WEXITSTATUS(status) : -1;
        if (signal) *signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        run.peakKb = usage.ru_maxrss;
    }
    run.out = ReadText("out.txt");
    run.err = ReadText("err.txt");
    return run;
}

ToolRun Import(const std::string& args) {
    return Finish(Start(args));
}

void AppendBytes(std::string* out, const void* data, size_t size) {
    out->append(static_cast<const char*>(data), size);
}

// A binary PLY mesh of positions and triangles, its last `cut` bytes left out.
std::string PlyMeshBytes(const std::vector<float>& positions, const std::vector<int32_t>& triangles,
                         size_t cut = 0) {
    std::string out = "ply\nformat binary_little_endian 1.0\nelement vertex " +
                      std::to_string(positions.size() / 3) +
                      "\nproperty float x\nproperty float y\nproperty float z\nelement face " +
                      std::to_string(triangles.size() / 3) +
                      "\nproperty list uchar int vertex_indices\nend_header\n";
    AppendBytes(&out, positions.data(), 4 * positions.size());
    for (size_t t = 0; t < triangles.size(); t += 3) {
        out.push_back(3);
        AppendBytes(&out, &triangles[t], 12);
    }
    out.resize(out.size() - cut);
    return out;
}

// The box as one vertex list and triangles, as a mesh file holds it.
void BoxTriangles(std::vector<float>* positions, std::vector<int32_t>* triangles) {
    const FixtureMesh box = BoxMesh(1.0f, 0.75f, 1.5f);
    *positions = box.positions;
    triangles->clear();
    for (const std::vector<int>& q : box.faces)
        triangles->insert(triangles->end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
}

std::string PlyMeshWithIndex(int32_t index) {
    std::vector<float> positions;
    std::vector<int32_t> triangles;
    BoxTriangles(&positions, &triangles);
    triangles[10] = index;
    return PlyMeshBytes(positions, triangles);
}

std::string PcdHeader(const std::string& fields, size_t points, const std::string& data) {
    std::ostringstream h;
    h << "VERSION .7\n"
      << fields << "WIDTH " << points << "\nHEIGHT 1\nPOINTS " << points << "\nDATA " << data
      << "\n";
    return h.str();
}

const char kFloatXyz[] = "FIELDS x y z\nSIZE 4 4 4\nTYPE F F F\nCOUNT 1 1 1\n";

// A room in ASCII with extra lines of its own at the end.
std::string PcdAsciiWith(const std::vector<FixturePoint>& room,
                         const std::vector<std::string>& extra) {
    std::ostringstream lines;
    lines.precision(9);
    for (const FixturePoint& p : room) lines << p.x << " " << p.y << " " << p.z << "\n";
    for (const std::string& line : extra) lines << line << "\n";
    return PcdHeader(kFloatXyz, room.size() + extra.size(), "ascii") + lines.str();
}

// A room in binary doubles with `extra` points at height `height`.
std::string PcdDoublesWith(const std::vector<FixturePoint>& room, int extra, double height) {
    std::string out = PcdHeader("FIELDS x y z\nSIZE 8 8 8\nTYPE F F F\nCOUNT 1 1 1\n",
                                room.size() + extra, "binary");
    for (const FixturePoint& p : room) {
        const double v[3] = {p.x, p.y, p.z};
        AppendBytes(&out, v, sizeof v);
    }
    for (int i = 0; i < extra; ++i) {
        const double v[3] = {1.0, 1.0, height};
        AppendBytes(&out, v, sizeof v);
    }
    return out;
}

std::string ObjOf(const std::vector<float>& positions, const std::vector<int32_t>& triangles) {
    std::ostringstream out;
    out.precision(9);
    for (size_t i = 0; i < positions.size(); i += 3)
        out << "v " << positions[i] << " " << positions[i + 1] << " " << positions[i + 2] << "\n";
    for (size_t t = 0; t < triangles.size(); t += 3)
        out << "f " << triangles[t] + 1 << " " << triangles[t + 1] + 1 << " "
            << triangles[t + 2] + 1 << "\n";
    return out.str();
}

class ImportHostile : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/layercd-hostile-XXXXXX";
        dir_ = mkdtemp(pattern);
        old_ = fs::current_path();
        fs::current_path(dir_);
        WriteFile("box.obj", ObjText(BoxMesh(1.0f, 0.75f, 1.5f)));
        WriteFile("room.pcd", PcdBytes(RoomCloud(12.0f, 3000, 7), PcdData::kBinary, false));
    }
    void TearDown() override {
        fs::current_path(old_);
        fs::remove_all(dir_);
    }
    fs::path dir_, old_;
};

// The house box the report gives: x, height and depth ranges.
bool HouseBox(const std::string& out, double box[6]) {
    const size_t at = out.find("; box x ");
    return at != std::string::npos &&
           std::sscanf(out.c_str() + at, "; box x %lf .. %lf, height %lf .. %lf, depth %lf .. %lf",
                       &box[0], &box[1], &box[2], &box[3], &box[4], &box[5]) == 6;
}

struct Hostile {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // written before the run
    std::string args;                                        // with --out fresh added
    int status;        // 1: refused; 0: imported, with what was left out said
    std::string said;  // in standard error when refused, in standard output when imported
};

TEST_F(ImportHostile, EveryCaseIsRefusedOrImportedWithWhatWasLeftOut) {
    const std::vector<FixturePoint> room = RoomCloud(12.0f, 3000, 7);
    const std::vector<FixturePoint> smallRoom = RoomCloud(12.0f, 300, 8);
    std::vector<float> box;
    std::vector<int32_t> boxTriangles;
    BoxTriangles(&box, &boxTriangles);

    // A stated unpacked size of 4 GiB for a stream of two bytes.
    std::string bomb = PcdHeader(kFloatXyz, 357913941, "binary_compressed");
    const uint32_t words[2] = {2, 0xfffffffcu};
    AppendBytes(&bomb, words, sizeof words);
    bomb += std::string("\x00\x01", 2);
    // A header that claims 1.5 M rows of an ASCII file of 3 MB, mostly blanks.
    const std::string claim =
        "ply\nformat ascii 1.0\nelement vertex 1500000\nproperty float x\nproperty float y\n"
        "property float z\nend_header\n1 2 3\n" +
        std::string(3000000, ' ');
    // One triangle a million units from the box; a box at both ends of the float range.
    std::vector<float> far = box;
    far.insert(far.end(), {1e6f, 0, 0, 1e6f + 1, 0, 0, 1e6f, 1, 0});
    std::vector<int32_t> farTriangles = boxTriangles;
    farTriangles.insert(farTriangles.end(), {8, 9, 10});
    std::vector<float> ends = box;
    ends.insert(ends.end(), {3e38f, 0, 0, 3e38f, 1, 0, -3e38f, 0, 1});
    std::vector<int32_t> endTriangles = boxTriangles;
    endTriangles.insert(endTriangles.end(), {8, 9, 10});
    // Triangles whose corners lie on a line; large triangles that refine into millions.
    const std::vector<float> line = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3};
    std::vector<float> spread;
    std::vector<int32_t> large;
    uint32_t seed = 12345;
    for (int i = 0; i < 3 * 6000; ++i) {
        for (int k = 0; k < 3; ++k) {
            seed = seed * 1664525u + 1013904223u;
            spread.push_back(static_cast<float>(seed >> 8) / 16777216.0f);
        }
        large.push_back(i);
    }

    // LAS records of 64 KB each, all beyond the float range once scaled: read in chunks of a
    // few megabytes, not of 65536 records.
    LasFixture wide;
    wide.format = 0;
    wide.extraBytes = 65535 - LasRecordBytes(0);
    wide.scale[0] = 1e300;
    std::vector<LasFixturePoint> widePoints(2);
    widePoints[0].x = widePoints[1].x = 1000000000;

    // The room as text in the order z x y, which only the user's columns tell.
    std::ostringstream zxy;
    zxy.precision(9);
    for (const FixturePoint& p : room) zxy << p.z << " " << p.x << " " << p.y << "\n";
    // The box with many vertices that no face uses, as a file whose faces were mostly lost.
    std::vector<float> loose = box;
    for (int i = 0; i < 150; ++i) loose.insert(loose.end(), {0.01f * i, 0.5f, 0.5f});

    // The room as a survey: 600 km east, 4000 km north, its floor 10 km up; --floor is given
    // in those coordinates.
    LasFixture survey;
    survey.scale[0] = survey.scale[1] = survey.scale[2] = 0.001;
    survey.offset[0] = 600000;
    survey.offset[1] = 4000000;
    survey.offset[2] = 10000;
    std::vector<LasFixturePoint> surveyPoints;
    for (const FixturePoint& p : room) {
        LasFixturePoint q;
        q.x = static_cast<int32_t>(std::lround(p.x * 1000));
        q.y = static_cast<int32_t>(std::lround(p.y * 1000));
        q.z = static_cast<int32_t>(std::lround(p.z * 1000));
        surveyPoints.push_back(q);
    }

    const Hostile cases[] = {
        {"las_survey_floor_in_file_coordinates",
         {{"survey.las", LasBytes(surveyPoints, survey)}},
         "--mesh box.obj --cloud survey.las --floor 10000",
         0,
         "floor at file height 10000 (given, layer of"},
        {"las_survey_floor_above_it",
         {{"survey.las", LasBytes(surveyPoints, survey)}},
         "--mesh box.obj --cloud survey.las --floor 20000",
         1,
         "--floor 20000: the cloud's heights are 10000 .. 10003"},
        {"text_columns_given",
         {{"zxy.xyz", zxy.str()}},
         "--mesh box.obj --cloud zxy.xyz --columns z,x,y",
         0,
         "cloud zxy.xyz: 3000 points, no colours; columns z,x,y\n"},
        {"ply_mesh_with_few_faces",
         {{"loose.ply", PlyMeshBytes(loose, boxTriangles)}},
         "--mesh loose.ply --cloud room.pcd",
         0,
         "mesh loose.ply: WARNING: 12 triangles for 158 vertices"},
        {"las_records_of_64_kb_beyond_float",
         {{"wide.las", LasBytes(widePoints, wide)}},
         "--mesh box.obj --cloud wide.las",
         1,
         "wide.las: all 2 points have coordinates beyond the float range"},
        {"laz",
         {{"c.laz", LasBytes(widePoints,
                             [] {
                                 LasFixture f;
                                 f.format = 0x83;
                                 return f;
                             }())}},
         "--mesh box.obj --cloud c.laz",
         1,
         "c.laz: a LAZ file (compressed LAS), which this program does not read; convert it to "
         "LAS with: pdal translate c.laz c.las (or LAStools: las2las -i c.laz -o c.las)"},
        // Values finite as doubles but not as the floats the house keeps.
        {"pcd_float_field_beyond_float",
         {{"f4.pcd",
           PcdAsciiWith(smallRoom, {"1 1 1e39", "1 1 1e39", "1 1 1e39", "1 1 -1e39", "1e39 1 1"})}},
         "--mesh box.obj --cloud f4.pcd",
         0,
         "5 dropped for NaN or infinite coordinates"},
        {"pcd_double_field_beyond_float",
         {{"f8.pcd", PcdDoublesWith(smallRoom, 5, 1e300)}},
         "--mesh box.obj --cloud f8.pcd",
         0,
         "5 dropped for NaN or infinite coordinates"},
        // A stray point at each end of the float range in a room of 3000.
        {"pcd_far_outliers",
         {{"far.pcd", PcdAsciiWith(room, {"3e38 1 1", "-3e38 1 1"})}},
         "--mesh box.obj --cloud far.pcd",
         0,
         "2 left out for lying far from all others"},
        {"pcd_compressed_size_word_of_4_GiB",
         {{"bomb.pcd", bomb}},
         "--mesh box.obj --cloud bomb.pcd",
         1,
         "bomb.pcd: damaged compressed data"},
        {"pcd_width_times_height_wraps",
         {{"wrap.pcd", std::string(kFloatXyz) +
                           "WIDTH 6148914691236517206\nHEIGHT 3\nPOINTS 2\nDATA ascii\n"
                           "1 2 3\n4 5 6\n"}},
         "--mesh box.obj --cloud wrap.pcd",
         1,
         "wrap.pcd: WIDTH 6148914691236517206 x HEIGHT 3 is beyond any point count"},
        {"ply_cloud_count_beyond_its_bytes",
         {{"claim.ply", claim}},
         "--mesh box.obj --cloud claim.ply",
         1,
         "claim.ply: damaged PLY header (a count the file cannot hold"},
        // Options that place the cloud beyond floats, into one splat, or off its floor.
        {"scale_beyond_floats",
         {},
         "--mesh box.obj --cloud room.pcd --scale 1e300",
         1,
         "--scale 1e+300: the cloud would be"},
        {"scale_into_one_splat",
         {},
         "--mesh box.obj --cloud room.pcd --scale 1e-300",
         1,
         "--scale 1e-300: the cloud would be"},
        {"floor_above_the_cloud",
         {},
         "--mesh box.obj --cloud room.pcd --floor 1e300",
         1,
         "--floor 1e+300: the cloud's heights are 0 .. 2.9"},
        {"floor_far_below_the_cloud",
         {},
         "--mesh box.obj --cloud room.pcd --floor -1e6",
         1,
         "--floor -1e+06: the cloud's heights are 0 .. 2.9"},
        // Face indices past the vertices, negative, or cut off.
        {"ply_face_index_one_past_the_vertices",
         {{"past.ply", PlyMeshWithIndex(8)}},
         "--mesh past.ply --cloud room.pcd",
         1,
         "past.ply: not a readable mesh"},
        {"ply_face_index_largest_int",
         {{"largest.ply", PlyMeshWithIndex(2147483647)}},
         "--mesh largest.ply --cloud room.pcd",
         1,
         "largest.ply: not a readable mesh"},
        {"ply_face_index_negative",
         {{"negative.ply", PlyMeshWithIndex(-1)}},
         "--mesh negative.ply --cloud room.pcd",
         1,
         "negative.ply: not a readable mesh"},
        {"ply_mesh_cut_in_its_faces",
         {{"cut.ply", PlyMeshBytes(box, boxTriangles, 20)}},
         "--mesh cut.ply --cloud room.pcd",
         1,
         "cut.ply: the data ends after 10 of 12 faces"},
        // Headers Assimp's PLY reader runs past the end of the file on.
        {"ply_end_header_line_goes_on",
         {{"goes_on.ply",
           PlyMeshBytes(box, boxTriangles)
               .insert(PlyMeshBytes(box, boxTriangles).find("end_header\n") + 10, "\xe0")}},
         "--mesh goes_on.ply --cloud room.pcd",
         1,
         "goes_on.ply: damaged PLY header (its end_header line holds more than end_header)"},
        {"ply_first_line_and_end_header_damaged",
         {{"damaged.ply",
           "ply\xa3\xcb" + PlyMeshBytes(box, boxTriangles)
                               .substr(3)
                               .replace(PlyMeshBytes(box, boxTriangles).find("end_header\n") - 1,
                                        11, "end_h")}},
         "--mesh damaged.ply --cloud room.pcd",
         1,
         "damaged.ply: damaged PLY header ("},
        {"ply_face_without_vertices",
         {{"empty.ply",
           PlyMeshBytes(box, boxTriangles)
                   .replace(PlyMeshBytes(box, boxTriangles).find("face 12"), 7, "face 13") +
               std::string(1, '\0')}},
         "--mesh empty.ply --cloud room.pcd",
         1,
         "empty.ply: face 12 has no vertices"},
        {"ply_mesh_claims_10M_vertices_with_3",
         {{"few.ply",
           "ply\nformat ascii 1.0\nelement vertex 10000000\nproperty float x\nproperty float y\n"
           "property float z\nelement face 1\nproperty list uchar int vertex_indices\n"
           "end_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n"}},
         "--mesh few.ply --cloud room.pcd",
         1,
         "few.ply: damaged PLY header (a count the file cannot hold"},
        // Meshes that would become a point, a line, or millions of triangles.
        {"obj_one_far_triangle",
         {{"far.obj", ObjOf(far, farTriangles)}},
         "--mesh far.obj --cloud room.pcd",
         1,
         "far.obj: half of the vertices lie in a ball 5.2"},
        {"obj_vertices_at_both_float_ends",
         {{"ends.obj", ObjOf(ends, endTriangles)}},
         "--mesh ends.obj --cloud room.pcd",
         1,
         "ends.obj: half of the vertices lie in a ball 5.2"},
        // Four vertices, three of them on each axis's middle: a small mesh, not a far part.
        {"obj_tetrahedron",
         {{"tet.obj",
           ObjOf({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3})}},
         "--mesh tet.obj --cloud room.pcd",
         0,
         "mesh tet.obj: 4 vertices, 4 triangles; closed"},
        {"obj_collinear_triangles",
         {{"line.obj", ObjOf(line, {0, 1, 2, 1, 2, 3})}},
         "--mesh line.obj --cloud room.pcd",
         1,
         "line.obj: every triangle is degenerate"},
        {"obj_large_triangles_refine_into_millions",
         {{"large.obj", ObjOf(spread, large)}},
         "--mesh large.obj --cloud room.pcd",
         1,
         "large.obj: refined to edges of at most 0.06 its 6000 triangles would grow by more "
         "than 1048576"},
    };

    // What a run takes that reads the box and refuses an empty cloud: the memory every case
    // needs before its own file.
    WriteFile("empty.pcd", "");
    const ToolRun baseline = Import("--mesh box.obj --cloud empty.pcd --out fresh");
    ASSERT_EQ(baseline.status, 1) << baseline.err;

    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        size_t bytes = 0;
        for (const auto& file : c.files) {
            WriteFile(file.first, file.second);
            bytes += file.second.size();
        }
        const ToolRun run = Import(c.args + " --out fresh");
        const bool wrote = fs::exists("fresh");
        fs::remove_all("fresh");
        if (!run.exited) {
            ADD_FAILURE() << "crashed: " << run.err;
            continue;
        }
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        if (c.status != 0) {
            // The reason and "nothing written", and no other line (a sanitizer's report).
            EXPECT_EQ(run.err.rfind("import_models: " + c.said, 0), 0u) << run.err;
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
            EXPECT_NE(run.err.find("\nimport_models: nothing written\n"), std::string::npos)
                << run.err;
            EXPECT_FALSE(wrote);
            // Large triangles are real work, bounded by the refinement's limit; a file that
            // claims what it does not hold takes no more than a few times its size.
            if (c.files.empty() || c.said.find("refined") != std::string::npos) continue;
            EXPECT_LE(run.peakKb, baseline.peakKb + static_cast<long>(4 * bytes / 1024) + 16384)
                << "peak memory in kB, against " << baseline.peakKb << " for an empty cloud";
            continue;
        }
        EXPECT_EQ(run.err, "");
        EXPECT_NE(run.out.find(c.said), std::string::npos) << run.out;
        // The rest of the room fills the house's box as an intact room does.
        double house[6];
        ASSERT_TRUE(HouseBox(run.out, house)) << run.out;
        EXPECT_NEAR(house[1] - house[0], kWorldMaxX - kWorldMinX, 1e-3);
        EXPECT_NEAR(house[2], kWorldFloorY, 1e-3);
        EXPECT_LE(house[3], kWorldTopY + 1e-3);
        EXPECT_GE(house[4], kWorldMinZ - 1e-3) << run.out;
        EXPECT_LE(house[5], kWorldMaxZ + 1e-3);
    }
}

// A model set's files as the test finds them: every file under dir with its bytes.
std::vector<std::pair<std::string, std::string>> Listing(const fs::path& dir) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file())
            files.push_back(
                {entry.path().lexically_relative(dir).string(), ReadText(entry.path())});
    std::sort(files.begin(), files.end());
    return files;
}

TEST_F(ImportHostile, WhatTheUserKeepsInTheOutputDirectoryStays) {
    fs::create_directories("out/elephant");
    WriteFile("out/notes.txt", "mine\n");
    WriteFile("out/elephant/walk-cycle.txt", "also mine\n");
    const ToolRun first = Import("--mesh box.obj --cloud room.pcd --out out");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(ReadText("out/notes.txt"), "mine\n");
    EXPECT_EQ(ReadText("out/elephant/walk-cycle.txt"), "also mine\n");
    EXPECT_TRUE(fs::exists("out/elephant/elephant-01.ply"));
    EXPECT_FALSE(fs::exists("out/elephant/elephant-02.ply")) << "a mesh of one pose, written once";
    EXPECT_TRUE(fs::exists("out/HangHausPolished.ply"));
    // A set this tool wrote is replaced by the next import.
    const ToolRun second = Import("--mesh box.obj --cloud room.pcd --out out --yaw 90");
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(ReadText("out/elephant/walk-cycle.txt"), "also mine\n");

    // A file of the set's names that neither make_models nor import_models wrote is the user's:
    // the import is refused and nothing in the directory changes.
    const std::string theirs[] = {"out/elephant/elephant-05.ply", "out/HangHausPolished.ply"};
    for (const std::string& path : theirs) {
        SCOPED_TRACE(path);
        const bool existed = fs::exists(path);
        const std::string kept = ReadText(path);
        WriteFile(path, "ply\nformat ascii 1.0\ncomment my own\nelement vertex 0\nend_header\n");
        const auto before = Listing("out");
        const ToolRun run = Import("--mesh box.obj --cloud room.pcd --out out");
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(path + ": not a model file that make_models or import_models "
                                      "wrote"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(Listing("out"), before);
        if (existed) {
            WriteFile(path, kept);
        } else {
            fs::remove(path);
        }
    }
}

bool HasTemporaryDirectory(const fs::path& dir) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.path().filename().string().rfind(".import-", 0) == 0) return true;
    return false;
}

TEST_F(ImportHostile, AnInterruptedImportLeavesNoTemporaryDirectory) {
    // Large enough that writing takes a while: the signal comes while the set is written.
    WriteFile("large.pcd", PcdBytes(RoomCloud(12.0f, 1000000, 9), PcdData::kBinary, false));
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        bool caughtWriting = false;
        for (int attempt = 0; attempt < 5 && !caughtWriting; ++attempt) {
            fs::remove_all("out");
            fs::create_directory("out");
            const pid_t child = Start("--mesh box.obj --cloud large.pcd --out out");
            int status = 0;
            bool ended = false;
            while (!HasTemporaryDirectory("out") && !ended)
                ended = waitpid(child, &status, WNOHANG) == child;
            if (ended) continue;
            // Stopped, it is caught writing if its temporary directory is still there.
            kill(child, SIGSTOP);
            caughtWriting = HasTemporaryDirectory("out");
            kill(child, signal);
            kill(child, SIGCONT);
            int died = 0;
            const ToolRun run = Finish(child, &died);
            if (caughtWriting) EXPECT_EQ(died, signal) << run.out << run.err;
            EXPECT_FALSE(HasTemporaryDirectory("out"));
            // The set is there whole, or not at all.
            const size_t files = Listing("out").size();
            EXPECT_TRUE(files == 0 || files == 49) << files;
        }
        EXPECT_TRUE(caughtWriting) << "the import always ended before the signal";
    }
}

TEST_F(ImportHostile, TemporaryDirectoriesOfKilledRunsAreRemovedAndNoOthers) {
    // A process id that is gone: a child that has ended.
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    auto make = [](const std::string& name, long owner, const std::string& extra) {
        fs::create_directories("out/" + name + "/elephant");
        WriteFile("out/" + name + "/owner", std::to_string(owner) + "\n");
        WriteFile("out/" + name + "/elephant/elephant-01.ply", "ply\n");
        if (!extra.empty()) WriteFile("out/" + name + "/" + extra, "mine\n");
    };
    make(".import-Killed", gone, "");
    make(".import-Theirs", gone, "notes.txt");      // holds a file the tool never writes
    make(".import-Living", getpid(), "");           // its writer still runs
    fs::create_directories("out/.import-NoOwner");  // no owner: not known as the tool's
    const ToolRun run = Import("--mesh box.obj --cloud room.pcd --out out");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("removed 1 temporary directory of killed runs"), std::string::npos)
        << run.out;
    EXPECT_FALSE(fs::exists("out/.import-Killed"));
    EXPECT_EQ(ReadText("out/.import-Theirs/notes.txt"), "mine\n");
    EXPECT_TRUE(fs::exists("out/.import-Living/elephant/elephant-01.ply"));
    EXPECT_TRUE(fs::exists("out/.import-NoOwner"));
}

}  // namespace

// The PLY files: exact layout of what the writer produces, and the small set that make_models
// writes, the same bytes on every run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "generated_models.h"
#include "model/ply_write.h"

namespace {

// A file that cannot be opened gives an empty string rather than an error, which is why callers
// check the built file for content before comparing.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Builds the number from little-endian bytes, whatever the byte order of the host: 70000 is stored
// as 112, 17, 1, 0, and 112 + 17 * 256 + 65536 gives it back. Unsigned bytes prevent sign
// extension, and the cast keeps the top byte from shifting into the sign of an int.
uint32_t U32At(const std::string& b, size_t at) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(b.data() + at);
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Copies the bit pattern instead of converting the number, so the tests can compare floats for
// equality.
float FloatAt(const std::string& b, size_t at) {
    uint32_t bits = U32At(b, at);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

TEST(PlyWrite, ElephantFrameLayout) {
    std::vector<float> pos = {1.5f, -2.0f, 3.25f, 0, 0, 0, 7, 8, 9};
    std::vector<float> nrm = {0, 0, 1, 0, 1, 0, 1, 0, 0};
    // The index 70000 does not fit in 16 bits, so it shows that indices are written at full width.
    // It names no vertex of this tiny mesh; only the layout matters here.
    std::vector<int> faces = {0, 1, 2, 2, 1, 70000};
    std::string b = ElephantPlyBytes(pos, nrm, faces);
    const std::string header =
        "ply\nformat binary_little_endian 1.0\nelement vertex 3\n"
        "property float x\nproperty float y\nproperty float z\n"
        "property float nx\nproperty float ny\nproperty float nz\n"
        "element face 2\nproperty list uchar int vertex_indices\nend_header\n";
    ASSERT_EQ(b.substr(0, header.size()), header);
    // A vertex takes six floats, 24 bytes, and a face one count byte plus three 4-byte indices, 13
    // bytes. That makes 72 + 26 = 98 bytes after the header.
    ASSERT_EQ(b.size(), header.size() + 3 * 24 + 2 * 13);
    size_t v = header.size();
    EXPECT_EQ(FloatAt(b, v), 1.5f);
    EXPECT_EQ(FloatAt(b, v + 4), -2.0f);
    EXPECT_EQ(FloatAt(b, v + 8), 3.25f);
    EXPECT_EQ(FloatAt(b, v + 20), 1.0f);       // nz of vertex 0
    // The second vertex starts at 24; its normal follows 12 bytes of position, and ny lies 4 bytes
    // further, at 16.
    EXPECT_EQ(FloatAt(b, v + 24 + 16), 1.0f);  // ny of vertex 1
    EXPECT_EQ(FloatAt(b, v + 48 + 8), 9.0f);   // z of vertex 2
    size_t f = v + 3 * 24;
    EXPECT_EQ(static_cast<unsigned char>(b[f]), 3);
    EXPECT_EQ(U32At(b, f + 1), 0u);
    EXPECT_EQ(U32At(b, f + 9), 2u);
    EXPECT_EQ(static_cast<unsigned char>(b[f + 13]), 3);
    // The second face starts 13 bytes on, and its third index follows the count byte and two
    // indices: 1 + 8 = 9.
    EXPECT_EQ(U32At(b, f + 13 + 9), 70000u);
}

TEST(PlyWrite, HouseLayout) {
    // The colour channels differ from one another, and alpha is not 255, so a swapped channel or a
    // fixed alpha would show.
    HousePoint a{{-1.0f, 2.0f, 3.0f}, {0, 0, 1}, {255, 128, 0, 200}};
    HousePoint c{{4.0f, 5.0f, -6.5f}, {1, 0, 0}, {1, 2, 3, 255}};
    std::string b = HousePlyBytes({a, c});
    const std::string header =
        "ply\nformat binary_little_endian 1.0\nelement vertex 2\n"
        "property float x\nproperty float y\nproperty float z\n"
        "property float nx\nproperty float ny\nproperty float nz\n"
        "property uchar red\nproperty uchar green\nproperty uchar blue\nproperty uchar alpha\n"
        "end_header\n";
    ASSERT_EQ(b.substr(0, header.size()), header);
    // A house point is 24 bytes of position and normal plus four colour bytes, with no padding.
    ASSERT_EQ(b.size(), header.size() + 2 * 28);
    size_t p = header.size();
    EXPECT_EQ(FloatAt(b, p), -1.0f);
    EXPECT_EQ(FloatAt(b, p + 20), 1.0f);
    EXPECT_EQ(static_cast<unsigned char>(b[p + 24]), 255);
    EXPECT_EQ(static_cast<unsigned char>(b[p + 25]), 128);
    EXPECT_EQ(static_cast<unsigned char>(b[p + 27]), 200);
    EXPECT_EQ(FloatAt(b, p + 28 + 8), -6.5f);
    EXPECT_EQ(static_cast<unsigned char>(b[p + 28 + 26]), 3);
}

// Paths relative to the root of a model set. File numbers start at 1 with two digits, so frame 0
// in memory is elephant-01.ply.
std::vector<std::string> ModelSetFiles() {
    std::vector<std::string> files = {"HangHausPolished.ply"};
    for (int f = 1; f <= 48; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "elephant/elephant-%02d.ply", f);
        files.push_back(name);
    }
    return files;
}

// Returns the exit code of make_models, or -1 if no shell could be started. The shell splits the
// arguments, so a path in them must not contain spaces. Only standard output is dropped; error
// messages still appear in the test log.
int RunMakeModels(const std::string& arguments) {
    std::string command = std::string(MAKE_MODELS_PATH) + " " + arguments + " > /dev/null";
    int status = std::system(command.c_str());
    return status == -1 ? -1 : WEXITSTATUS(status);
}

// The build wrote the small set into testdata/models (the tests' working directory); two more
// runs of make_models must write the very same bytes.
TEST(SmallModelSet, EveryRunWritesTheSameBytes) {
    // The process id keeps test processes running at the same time out of each other's
    // directories.
    std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("make_models_test_" + std::to_string(getpid()));
    ASSERT_EQ(RunMakeModels("--small " + (scratch / "a").string()), 0);
    ASSERT_EQ(RunMakeModels("--small " + (scratch / "b").string()), 0);
    for (const std::string& file : ModelSetFiles()) {
        std::string built = ReadFile("models/" + file);
        // Without this check, a file absent from both sides would compare as equal empty strings.
        ASSERT_FALSE(built.empty()) << file;
        EXPECT_EQ(ReadFile((scratch / "a" / file).string()), built) << file;
        EXPECT_EQ(ReadFile((scratch / "b" / file).string()), built) << file;
    }
    // A failed ASSERT returns before this line, so the scratch files then remain on disk.
    std::filesystem::remove_all(scratch);
}

TEST(SmallModelSet, HouseFileHoldsTheGeneratedCloud) {
    EXPECT_EQ(ReadFile("models/HangHausPolished.ply"),
              HousePlyBytes(CachedHouse(ModelDetail::kSmall)));
    // A second generation in the same process has to match the cached one, so MakeHouse may not
    // depend on state left by an earlier call.
    EXPECT_EQ(HousePlyBytes(MakeHouse(ModelDetail::kSmall)),
              HousePlyBytes(CachedHouse(ModelDetail::kSmall)));
}

TEST(SmallModelSet, ElephantFilesShareOneVertexAndFaceCount) {
    std::string first_header;
    for (const std::string& file : ModelSetFiles()) {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test that passes over the house file.
        if (file.rfind("elephant/", 0) != 0) continue;
        std::string bytes = ReadFile("models/" + file);
        size_t end = bytes.find("end_header\n");
        ASSERT_NE(end, std::string::npos) << file;
        std::string header = bytes.substr(0, end);
        if (first_header.empty()) first_header = header;
        // The header holds the counts and the property list, so equal text means equal layout in
        // all the frames.
        EXPECT_EQ(header, first_header) << file;
        unsigned vertices = 0, faces = 0;
        ASSERT_EQ(std::sscanf(header.c_str() + header.find("element vertex"), "element vertex %u",
                              &vertices),
                  1);
        ASSERT_EQ(
            std::sscanf(header.c_str() + header.find("element face"), "element face %u", &faces),
            1);
        EXPECT_GE(vertices, 1000u);
        // The 11 is the length of the end_header line with its newline. For 1000 vertices and 2000
        // faces, 24000 + 26000 bytes must follow it, with nothing left over.
        EXPECT_EQ(bytes.size(), end + 11 + 24ull * vertices + 13ull * faces) << file;
    }
}

// --house-density 1 writes the set the build wrote without it; 2 a denser house (the cloud
// MakeHouse samples at that density) beside the same elephant frames.
TEST(MakeModelsCommand, HouseDensityChangesOnlyTheHouse) {
    std::filesystem::path scratch = std::filesystem::temp_directory_path() /
                                    ("make_models_density_" + std::to_string(getpid()));
    ASSERT_EQ(RunMakeModels("--small " + (scratch / "one").string() + " --house-density 1"), 0);
    // The density option stands first here and last in the run above, so both orders have to be
    // accepted.
    ASSERT_EQ(RunMakeModels("--house-density 2 --small " + (scratch / "two").string()), 0);
    for (const std::string& file : ModelSetFiles()) {
        std::string built = ReadFile("models/" + file);
        ASSERT_FALSE(built.empty()) << file;
        EXPECT_EQ(ReadFile((scratch / "one" / file).string()), built) << file;
        std::string dense = ReadFile((scratch / "two" / file).string());
        if (file == "HangHausPolished.ply") {
            // Comparing only with MakeHouse would not show that the density has an effect, so the
            // file must also differ from the default one.
            EXPECT_NE(dense, built);
            EXPECT_EQ(dense, HousePlyBytes(MakeHouse(ModelDetail::kSmall, 2)));
        } else {
            EXPECT_EQ(dense, built) << file;
        }
    }
    std::filesystem::remove_all(scratch);
}

// Wrong usage has to end with exit code 2, which also tells it apart from the -1 of a shell that
// did not start.
TEST(MakeModelsCommand, RefusesUnknownArguments) {
    EXPECT_EQ(RunMakeModels("--bogus"), 2);
    EXPECT_EQ(RunMakeModels("--small"), 2);  // directory missing
}

}  // namespace

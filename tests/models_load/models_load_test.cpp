// Loading rules, each shown by a small handwritten model directory: messages, the y/z
// exchange, colours, bounds and step, and later frames that do not match frame 1.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "cd/cd_state.h"
#include "model/house_runs.h"
#include "model/model_files.h"
#include "model/model_state.h"
#include "model/models.h"
#include "render/render_state.h"

namespace fs = std::filesystem;

namespace {

struct Vertex {
    float x, y, z, nx, ny, nz;
};

std::string ElephantPly(const std::vector<Vertex>& vertices, int faces) {
    std::ostringstream out;
    out << "ply\nformat ascii 1.0\nelement vertex " << vertices.size()
        << "\nproperty float x\nproperty float y\nproperty float z\n"
           "property float nx\nproperty float ny\nproperty float nz\n";
    if (faces >= 0) out << "element face " << faces << "\nproperty list uchar int vertex_indices\n";
    out << "end_header\n";
    for (const Vertex& v : vertices)
        out << v.x << " " << v.y << " " << v.z << " " << v.nx << " " << v.ny << " " << v.nz << "\n";
    for (int f = 0; f < faces; ++f) out << "4 0 1 2 3\n";  // quads: the first three corners count
    return out.str();
}

std::vector<Vertex> Ramp(int n, float base) {
    std::vector<Vertex> v;
    for (int i = 0; i < n; ++i) v.push_back({base + i, base + 2 * i, base + 3 * i, 0, 0, 1});
    return v;
}

// A scratch working directory holding models/ as the loaders expect it.
class ModelDir : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/layercd-models-XXXXXX";
        dir_ = mkdtemp(pattern);
        old_ = fs::current_path();
        fs::create_directories(dir_ / "models" / "elephant");
        fs::current_path(dir_);
        ElephVertexCount = 0;
        ElephFaceCount = 0;
        HHPointCount = 0;
    }
    void TearDown() override {
        fs::current_path(old_);
        fs::remove_all(dir_);
    }
    void Write(const std::string& relative, const std::string& text) {
        std::ofstream(dir_ / relative, std::ios::binary) << text;
    }
    void WriteFrame(int frame, const std::string& text) { Write(ElephFramePath(frame), text); }

    fs::path dir_;
    fs::path old_;
};

std::vector<float> ReadBuffer(GLuint buffer, GLenum target = GL_ARRAY_BUFFER) {
    glBindBuffer(target, buffer);
    GLint size = 0;
    glGetBufferParameteriv(target, GL_BUFFER_SIZE, &size);
    std::vector<float> data(static_cast<size_t>(size) / 4);
    if (size > 0) glGetBufferSubData(target, 0, size, data.data());
    return data;
}

TEST_F(ModelDir, FramePathsHaveTwoDigits) {
    EXPECT_EQ(ElephFramePath(2), std::string(ElephFrameDir) + "elephant-02.ply");
    EXPECT_EQ(ElephFramePath(9), std::string(ElephFrameDir) + "elephant-09.ply");
    EXPECT_EQ(ElephFramePath(48), std::string(ElephFrameDir) + "elephant-48.ply");
}

TEST_F(ModelDir, MissingFilesPrintInvalidFormatAndLeaveEverythingEmpty) {
    ::testing::internal::CaptureStdout();
    CreateElephBuffers();
    PrepareHH();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Invalid file format\nInvalid file format\n")
        << "frame 1 and the house; later frames are not read without frame 1";
    EXPECT_EQ(ElephVertexCount, 0);
    for (int f = 0; f < 48; ++f) EXPECT_TRUE(ReadBuffer(ElephFrameBuffers[f][0]).empty());
    EXPECT_EQ(HHPointCount, 0);
    EXPECT_FLOAT_EQ(StepSize, -5.0f);
    EXPECT_FLOAT_EQ(HHCenter[0], 0.0f);
}

TEST_F(ModelDir, FrameOneWithoutFacesPrintsTheFaceMessage) {
    WriteFrame(1, ElephantPly(Ramp(4, 0), -1));
    for (int f = 2; f <= 48; ++f) WriteFrame(f, ElephantPly(Ramp(4, 1), -1));
    ::testing::internal::CaptureStdout();
    CreateElephBuffers();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "The file doesn't contain any face.\n");
    for (int f = 0; f < 48; ++f) {
        EXPECT_TRUE(ReadBuffer(ElephFrameBuffers[f][0]).empty());
        EXPECT_TRUE(ReadBuffer(ElephFrameBuffers[f][1]).empty());
    }
    EXPECT_TRUE(ReadBuffer(ElephRadiusBuffer).empty());
    glBindVertexArray(ElephVao);
    EXPECT_TRUE(ReadBuffer(ElephElementBuffer, GL_ELEMENT_ARRAY_BUFFER).empty());
}

// A later frame moves frame 1's vertices: one with fewer or more is refused with both counts,
// and the frame before it is drawn in its place, as for a missing frame.
TEST_F(ModelDir, LaterFramesOfAnotherVertexCountAreRefusedAndRepeatTheFrameBefore) {
    WriteFrame(1, ElephantPly(Ramp(4, 0), 2));
    for (int f = 2; f <= 48; ++f) WriteFrame(f, ElephantPly(Ramp(4, float(f)), -1));
    WriteFrame(5, ElephantPly(Ramp(2, 100), -1));  // fewer vertices than frame 1
    WriteFrame(6, ElephantPly(Ramp(9, 200), -1));  // more vertices than frame 1
    fs::remove(ElephFramePath(7));                 // missing: repeats the frame before
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    CreateElephBuffers();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Invalid file format\nInvalid file format\nInvalid file format\n");
    EXPECT_EQ(err, ElephFramePath(5) + ": has 2 vertices where frame 1 has 4: every frame moves " +
                       "the vertices of frame 1\n" + ElephFramePath(6) +
                       ": has 9 vertices where frame 1 has 4: every frame moves the vertices of " +
                       "frame 1\n" + ElephFramePath(7) +
                       ": cannot open: No such file or directory\n");
    ASSERT_EQ(ElephVertexCount, 4);
    EXPECT_EQ(ElephFaceCount, 2);

    const std::vector<float> four = ReadBuffer(ElephFrameBuffers[3][0]);
    ASSERT_EQ(four.size(), 12u);
    EXPECT_FLOAT_EQ(four[0], 4.0f);
    EXPECT_FLOAT_EQ(four[6], 4.0f + 2);
    for (int f = 5; f <= 7; ++f) {
        EXPECT_EQ(ReadBuffer(ElephFrameBuffers[f - 1][0]), four) << "frame " << f;
        EXPECT_EQ(ReadBuffer(ElephFrameBuffers[f - 1][1]), ReadBuffer(ElephFrameBuffers[3][1]))
            << "frame " << f;
        for (int a = 0; a < 3; ++a) {
            EXPECT_EQ(ElephFrameBoundsMin[f - 1][a], ElephFrameBoundsMin[3][a]) << "frame " << f;
            EXPECT_EQ(ElephFrameBoundsMax[f - 1][a], ElephFrameBoundsMax[3][a]) << "frame " << f;
        }
    }
    EXPECT_FLOAT_EQ(ReadBuffer(ElephFrameBuffers[7][0])[0], 8.0f) << "frame 8 is its own";
    EXPECT_FLOAT_EQ(ReadBuffer(ElephFrameBuffers[47][0])[0], 48.0f);
    EXPECT_FLOAT_EQ(ReadBuffer(ElephFrameBuffers[0][1])[2], 1.0f) << "frame 1 normals";

    const std::vector<float> radii = ReadBuffer(ElephRadiusBuffer);
    ASSERT_EQ(radii.size(), 4u);
    EXPECT_FLOAT_EQ(radii[3], 0.05f);
    glBindVertexArray(ElephVao);
    GLint bound = 0;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), ElephElementBuffer) << "recorded by the vertex array";
    std::vector<int32_t> faces(6);
    glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, 24, faces.data());
    EXPECT_EQ(faces, (std::vector<int32_t>{0, 1, 2, 0, 1, 2}));
}

std::string HousePly(const std::string& colorProps, const std::string& rows, int n) {
    return "ply\nformat ascii 1.0\nelement vertex " + std::to_string(n) +
           "\nproperty float x\nproperty float y\nproperty float z\n" + colorProps +
           "end_header\n" + rows;
}

TEST_F(ModelDir, HouseExchangesYZKeepsColourBytesAndDerivesTheStep) {
    const std::string rgba =
        "property uchar red\nproperty uchar green\nproperty uchar blue\nproperty uchar alpha\n";
    Write(HHModelPath, HousePly(rgba, "1 2 3 255 128 0 200\n-2 0 0 0 0 0 0\n6 0 0 0 0 0 0\n", 3));
    PrepareHH();
    ASSERT_EQ(HHPointCount, 3);
    EXPECT_EQ(std::vector<float>(HHPositions.begin(), HHPositions.begin() + 3),
              (std::vector<float>{1, 3, 2}));
    EXPECT_EQ(std::vector<uint8_t>(HHColors.begin(), HHColors.begin() + 4),
              (std::vector<uint8_t>{255, 128, 0, 255}));
    EXPECT_FLOAT_EQ(StepSize, 0.02f);
    EXPECT_FLOAT_EQ(HHBoundsMin[0], -2.0f);
    EXPECT_FLOAT_EQ(HHBoundsMax[1], 3.0f);
    EXPECT_FLOAT_EQ(HHCenter[2], 1.0f);
    EXPECT_FLOAT_EQ(HHSplatRadii[1], 0.015f);

    UploadHH();
    EXPECT_EQ(ActiveProgram, 0u);
    GLint bound = -1;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    // A point's streams: position, colour bytes and radius, 20 bytes; nothing that is the same
    // for every point.
    EXPECT_EQ(ReadBuffer(HHBuffers[0]).size() * 4, 36u);
    EXPECT_EQ(ReadBuffer(HHBuffers[1]).size() * 4, 12u);
    EXPECT_EQ(ReadBuffer(HHBuffers[2]), std::vector<float>(3, 0.015f));
    const std::vector<uint8_t> host = HHColors;
    ReleaseHHHostArrays();
    EXPECT_TRUE(HHColors.empty());
    const std::vector<float> words = ReadBuffer(HHBuffers[1]);
    std::vector<uint8_t> bytes(4 * words.size());
    std::memcpy(bytes.data(), words.data(), bytes.size());
    EXPECT_EQ(bytes, host) << "the GPU copy stays";
}

// A draw's runs of the grid go to the GPU as their points' indices in run order, and on first
// need their splats (position and radius) in the same order, run r's from offsets[r] / 4:
// from the house's own arrays, and after a rewrite with positions and radii of its own, from
// those.
TEST_F(ModelDir, RunsUploadTheirIndicesAndOnNeedTheirSplats) {
    Write(HHModelPath, HousePly("", "0 0 0\n4 0 0\n0 4 0\n0 0 4\n4 4 4\n", 5));
    PrepareHH();
    UploadHH();
    ASSERT_EQ(HHGrid.indices.size(), 5u);
    // Two runs with a gap: places 3 .. 4, then 0 .. 1.
    const std::vector<HouseGridRange> runs = {{3, 2}, {0, 2}};
    const std::vector<uint32_t> places = {3, 4, 0, 1};
    HouseRunBuffers buffers;
    UploadHouseRuns(runs, &buffers);
    EXPECT_EQ(buffers.counts, (std::vector<GLsizei>{2, 2}));
    ASSERT_EQ(buffers.offsets.size(), 2u);
    EXPECT_EQ(reinterpret_cast<size_t>(buffers.offsets[1]), 2 * sizeof(uint32_t));
    glBindVertexArray(HHVao);
    const std::vector<float> words = ReadBuffer(buffers.elements, GL_ELEMENT_ARRAY_BUFFER);
    glBindVertexArray(0);
    std::vector<uint32_t> indices(words.size());
    std::memcpy(indices.data(), words.data(), 4 * words.size());
    std::vector<uint32_t> expectedIndices;
    for (uint32_t place : places) expectedIndices.push_back(HHGrid.indices[place]);
    EXPECT_EQ(indices, expectedIndices);
    EXPECT_EQ(buffers.splats, 0u) << "no splats before a draw needs them";

    const auto expected = [&](const std::vector<float>& points, const std::vector<float>& radii) {
        std::vector<float> splats;
        for (uint32_t place : places) {
            const uint32_t i = HHGrid.indices[place];
            for (int k = 0; k < 3; ++k) splats.push_back(points[3 * i + k]);
            splats.push_back(radii[i]);
        }
        return splats;
    };
    EnsureHouseRunSplats(&buffers);
    ASSERT_NE(buffers.splats, 0u);
    EXPECT_EQ(ReadBuffer(buffers.splats), expected(HHPositions, HHSplatRadii));

    // A rewrite: the grid of other positions and radii, the runs uploaded again.
    std::vector<float> moved = HHPositions;
    for (float& v : moved) v += 0.5f;
    const std::vector<float> radii = {0.5f, 0.25f, 0.125f, 1.0f, 2.0f};
    UploadHHGrid(moved, radii, HHPointCount);
    UploadHouseRuns(runs, &buffers);
    EnsureHouseRunSplats(&buffers);
    EXPECT_EQ(ReadBuffer(buffers.splats), expected(moved, radii));
    for (uint32_t place : places) {
        const uint32_t i = HHGrid.indices[place];
        EXPECT_EQ(HHGridPoint(place)[2], moved[3 * i + 2]) << "the near draws' measure too";
    }
}

// Every byte the GL holds in buffers, over the names it has given out (names are small
// integers, given in order).
int64_t BufferBytesHeld() {
    int64_t bytes = 0;
    for (GLuint name = 1; name < 4096; ++name) {
        if (!glIsBuffer(name)) continue;
        glBindBuffer(GL_COPY_READ_BUFFER, name);
        GLint64 size = 0;
        glGetBufferParameteri64v(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &size);
        bytes += size;
    }
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    return bytes;
}

// A house's GPU memory grows by what a point carries, 20 bytes, and nothing more per point: no
// index or copy of every point for the near draws (on drivers that keep buffers in host
// memory, each such byte is one more of the process's per point).
TEST_F(ModelDir, HouseGpuBuffersHoldTwentyBytesAPoint) {
    const auto house = [](int n) {
        std::string rows;
        for (int i = 0; i < n; ++i)
            rows += std::to_string(i % 50) + " " + std::to_string(i / 50) + " 0\n";
        return HousePly("", rows, n);
    };
    // Every buffer the GL holds with the house of n points uploaded (the streams of the one
    // before deleted): what differs between two houses is what their points cost.
    const auto held = [&](int n) {
        Write(HHModelPath, house(n));
        PrepareHH();
        UploadHH();
        const int64_t bytes = BufferBytesHeld();
        glDeleteVertexArrays(1, &HHVao);
        glDeleteBuffers(3, HHBuffers);
        return bytes;
    };
    const int64_t small = held(5000), large = held(10000);
    EXPECT_EQ(large - small, 20 * 5000) << small << " then " << large;
}

// The colour stream holds bytes: whatever a file stores is rounded and held to 0 .. 255 (what
// the display drew of it before, saturating above 255), and a file without colours is black.
TEST_F(ModelDir, HouseColoursBecomeBytes) {
    const struct {
        const char* props;
        const char* row;
        std::vector<uint8_t> rgba;
    } cases[] = {
        {"property uchar red\nproperty uchar green\nproperty uchar blue\n",
         "0 0 0 64 128 192\n",
         {64, 128, 192, 255}},
        {"property float red\nproperty float green\nproperty float blue\n",
         "0 0 0 254.6 300 -3\n",
         {255, 255, 0, 255}},
        {"property ushort red\nproperty ushort green\nproperty ushort blue\nproperty ushort "
         "alpha\n",
         "0 0 0 7 65535 0 9\n",
         {7, 255, 0, 255}},
        {"", "0 0 0\n", {0, 0, 0, 255}},
    };
    for (const auto& c : cases) {
        Write(HHModelPath, HousePly(c.props, c.row, 1));
        std::vector<float> positions;
        std::vector<uint8_t> colors;
        ASSERT_TRUE(ReadHouseFile(HHModelFile(), &positions, &colors)) << c.row;
        EXPECT_EQ(colors, c.rgba) << c.props << c.row;
    }
}

TEST_F(ModelDir, HouseWithoutVerticesPrintsTheVertexMessage) {
    Write(HHModelPath, HousePly("", "", 0));
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(LoadHH());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "The file doesn't contain any vertex.\n");
}

}  // namespace

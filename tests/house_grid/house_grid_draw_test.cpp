// DrawHHNear sends the GL exactly the house points that the grid lists for a box, each with its
// own stream values, the same with one draw of all runs as with one draw per run (where the
// context has no glMultiDrawElements), and leaves the whole-house draw as it was: all points in
// file order.
// Transform feedback captures what every drawn vertex read, so a test sees each point drawn.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <vector>

#include "gl_fixture.h"
#include "model/model_state.h"
#include "model/models.h"
#include "render/binding.h"
#include "render/camera.h"
#include "render/programs.h"
#include "render/render_state.h"

namespace {

// Passes each vertex's index (gl_VertexID: the element's value in an element draw) and
// "in_position" on to the capture buffer and draws nothing.
const char* CaptureShader = R"(#version 130
in vec3 in_position;
out vec4 captured;
void main() {
    captured = vec4(float(gl_VertexID), in_position);
    gl_Position = vec4(0.0, 0.0, 0.0, 1.0);
}
)";

GLuint CaptureProgram = 0;

void LoadHouse() {
    if (!std::filesystem::exists(HHModelPath)) return;  // the test below fails on it
    DetectDrawLimits();
    PrepareHH();
    UploadHH();
    // The whole-house draw sizes its splats for the display's start view.
    MatrixToArray(StartProjection(LayerWidth, LayerHeight), ProjectionMatrix);
    MatrixToArray(StartView(HHPositions, HHBoundsMin, HHBoundsMax, HHCenter, ElephFrameBoundsMin[0],
                            ElephFrameBoundsMax[0]),
                  ViewMatrix);
    const GLuint shader = glCreateShader(GL_VERTEX_SHADER);
    glShaderSource(shader, 1, &CaptureShader, nullptr);
    glCompileShader(shader);
    CaptureProgram = glCreateProgram();
    glAttachShader(CaptureProgram, shader);
    const char* varying = "captured";
    glTransformFeedbackVaryings(CaptureProgram, 1, &varying, GL_INTERLEAVED_ATTRIBS);
    // Where every program of the renderer finds the streams.
    glBindAttribLocation(CaptureProgram, AttribPosition, "in_position");
    glLinkProgram(CaptureProgram);
}

struct Captured {
    std::vector<float> records;  // id, x, y, z per drawn vertex
    GLuint generated = 0;        // GL_PRIMITIVES_GENERATED
    GLuint written = 0;
};

template <typename Draw>
Captured Capture(Draw draw) {
    Captured out;
    GLuint buffer = 0;
    GLuint queries[2] = {0, 0};
    glGenBuffers(1, &buffer);
    glGenQueries(2, queries);
    // One record more than the house has: a draw of too many points shows in "written".
    const size_t capacity = static_cast<size_t>(HHPointCount) + 1;
    glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, buffer);
    glBufferData(GL_TRANSFORM_FEEDBACK_BUFFER, static_cast<GLsizeiptr>(16 * capacity), nullptr,
                 GL_STREAM_READ);
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, buffer);
    SelectProgram(CaptureProgram);
    glEnable(GL_RASTERIZER_DISCARD);
    glBeginQuery(GL_PRIMITIVES_GENERATED, queries[0]);
    glBeginQuery(GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN, queries[1]);
    glBeginTransformFeedback(GL_POINTS);
    draw();
    glEndTransformFeedback();
    glEndQuery(GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN);
    glEndQuery(GL_PRIMITIVES_GENERATED);
    glDisable(GL_RASTERIZER_DISCARD);
    glGetQueryObjectuiv(queries[0], GL_QUERY_RESULT, &out.generated);
    glGetQueryObjectuiv(queries[1], GL_QUERY_RESULT, &out.written);
    out.records.resize(4 * std::min<size_t>(out.written, capacity));
    glGetBufferSubData(GL_TRANSFORM_FEEDBACK_BUFFER, 0,
                       static_cast<GLsizeiptr>(4 * out.records.size()), out.records.data());
    glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, 0);
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
    glDeleteBuffers(1, &buffer);
    glDeleteQueries(2, queries);
    SelectProgram(0);
    return out;
}

class HouseNearDraw : public ::testing::Test {
protected:
    void SetUp() override {
        // Missing models are a broken build, not a reason to pass.
        ASSERT_TRUE(std::filesystem::exists(HHModelPath)) << "small models not generated";
        ASSERT_GT(HHPointCount, 1000);
        GLint linked = 0;
        glGetProgramiv(CaptureProgram, GL_LINK_STATUS, &linked);
        ASSERT_EQ(linked, GL_TRUE) << "capture program";
    }
};

struct NearCase {
    const char* name;
    // Corners as shares of the house's bounds on each axis (0 its minimum, 1 its maximum).
    float lo[3];
    float hi[3];
    bool drawsNone;
};

const float Inf = std::numeric_limits<float>::infinity();

// clang-format off
const NearCase NearCases[] = {
    {"CornerOfTheHall",    {0.0f, 0.0f, 0.0f}, {0.1f, 0.3f, 0.1f}, false},
    {"MiddleSlab",         {0.3f, -0.1f, 0.45f}, {0.7f, 1.1f, 0.55f}, false},
    {"WholeHouse",         {-Inf, -Inf, -Inf}, {Inf, Inf, Inf}, false},
    {"AboveTheRoof",       {0.0f, 1.5f, 0.0f}, {1.0f, 2.0f, 1.0f}, true},
    {"MinAboveMax",        {0.6f, 0.6f, 0.6f}, {0.4f, 0.4f, 0.4f}, true},
};
// clang-format on

class HouseNearDrawBox : public HouseNearDraw, public ::testing::WithParamInterface<NearCase> {};

TEST_P(HouseNearDrawBox, DrawsExactlyTheListedPointsWithTheirOwnStreams) {
    const NearCase& nc = GetParam();
    float lo[3];
    float hi[3];
    for (int a = 0; a < 3; ++a) {
        const float width = HHGrid.extentMax[a] - HHGrid.origin[a];
        lo[a] = HHGrid.origin[a] + nc.lo[a] * width;
        hi[a] = HHGrid.origin[a] + nc.hi[a] * width;
    }
    std::vector<HouseGridRange> ranges;
    const int listedCount = HouseGridRanges(HHGrid, lo, hi, &ranges);
    std::vector<uint32_t> listed;
    for (const HouseGridRange& r : ranges) {
        listed.insert(listed.end(), HHGrid.indices.begin() + r.first,
                      HHGrid.indices.begin() + r.first + r.count);
    }
    int drawn = -1;
    const Captured got = Capture([&] { drawn = DrawHHNear(lo, hi); });
    // ES 3.0 has no glMultiDrawElements: the loop over the runs must send the same vertices.
    const bool multiDraw = MultiDrawOffered;
    MultiDrawOffered = false;
    int drawnByRuns = -1;
    const Captured byRuns = Capture([&] { drawnByRuns = DrawHHNear(lo, hi); });
    MultiDrawOffered = multiDraw;
    EXPECT_EQ(drawnByRuns, drawn);
    EXPECT_EQ(byRuns.generated, got.generated);
    EXPECT_EQ(byRuns.records, got.records) << "the same points in the same order, one draw per run";

    EXPECT_EQ(drawn, listedCount);
    EXPECT_EQ(got.generated, static_cast<GLuint>(listedCount));
    ASSERT_EQ(got.written, static_cast<GLuint>(listedCount));
    if (nc.drawsNone) {
        EXPECT_EQ(listedCount, 0);
        return;
    }
    ASSERT_GT(listedCount, 0);
    if (nc.lo[0] > -Inf) {
        EXPECT_LT(listedCount, HHPointCount);
    }
    std::vector<uint32_t> ids;
    for (size_t v = 0; v < got.records.size() / 4; ++v) {
        const float* rec = &got.records[4 * v];
        const uint32_t id = static_cast<uint32_t>(rec[0]);
        ASSERT_LT(id, static_cast<uint32_t>(HHPointCount));
        for (int a = 0; a < 3; ++a) {
            ASSERT_EQ(rec[1 + a], HHPositions[3 * id + a]) << "point " << id << " axis " << a;
        }
        ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(ids, listed);
    // Every house point inside the box is among those drawn.
    for (int i = 0; i < HHPointCount; ++i) {
        bool in = true;
        for (int a = 0; a < 3; ++a) {
            in = in && lo[a] <= HHPositions[3 * i + a] && HHPositions[3 * i + a] <= hi[a];
        }
        if (in) {
            ASSERT_TRUE(std::binary_search(ids.begin(), ids.end(), static_cast<uint32_t>(i)))
                << "point " << i << " lies in the box";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Boxes, HouseNearDrawBox, ::testing::ValuesIn(NearCases),
                         [](const ::testing::TestParamInfo<NearCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(HouseNearDraw, LeavesTheWholeHouseDrawInFileOrder) {
    const float lo[3] = {HHGrid.origin[0], HHGrid.origin[1], HHGrid.origin[2]};
    const float hi[3] = {HHGrid.origin[0] + 3, HHGrid.origin[1] + 3, HHGrid.origin[2] + 3};
    Capture([&] { DrawHHNear(lo, hi); });
    glBindVertexArray(HHVao);
    GLint element = -1;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &element);
    glBindVertexArray(0);
    EXPECT_EQ(element, 0) << "HHVao is left without an element buffer";

    const Captured whole = Capture([] { DrawObject(HHObject); });
    ASSERT_EQ(whole.written, static_cast<GLuint>(HHPointCount));
    for (int i = 0; i < HHPointCount; ++i) {
        ASSERT_EQ(whole.records[4 * i], static_cast<float>(i)) << "vertex " << i;
        for (int a = 0; a < 3; ++a) ASSERT_EQ(whole.records[4 * i + 1 + a], HHPositions[3 * i + a]);
    }
}

}  // namespace

int main(int argc, char** argv) {
    return RunGLTests(argc, argv, LoadHouse);
}

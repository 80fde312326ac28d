// The input handlers' arithmetic on the small models, in a build with logging on: what each
// key, walk and drag does to the matrices, the frame, the answer and "time.txt".
#include "app/input.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <regex>
#include <string>

#include "app/app_state.h"
#include "cd/cd_state.h"
#include "model/model_state.h"
#include "render/render_state.h"
#include "app/startup.h"
#include "gl_fixture.h"
#include "render/camera.h"

namespace fs = std::filesystem;

namespace {

// Flushes TimeLog before reading, since text still in the stream's buffer would be missing from
// the file. The path is relative, so it depends on the directory StartInScratchDir enters. Callers
// note the length before an action and read from there to get what it added.
std::string LogText() {
    TimeLog.flush();
    std::ifstream in("time.txt");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Relies on glm storing a mat4 as 16 contiguous floats, column by column, which puts the
// translation at elements 12 to 14.
void ExpectMatrixNear(const float* actual, const glm::mat4& expected, float tolerance) {
    const float* e = &expected[0][0];
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], e[i], tolerance) << "element " << i;
}

// The handlers work on globals that outlive a test, so the reset key puts the scene back before
// the test body. A fatal failure in SetUp keeps the body from running with a zero step.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        HandleKey('r', 0, 0);
        ASSERT_GT(StepSize, 0.0f) << "models loaded";
    }
};

TEST_F(InputTest, StepsMoveTheElephantAlongEyeAxesAndLogTheirCode) {
    const float h = StepSize;
    // Indexed by step code, with entry 0 as filler: 1 and 2 move along x, 3 and 4 along y, 5 and 6
    // along z, the odd code being the negative direction. Code 3 gives -5 * h in y.
    const glm::vec3 moves[7] = {{0, 0, 0},     {-5 * h, 0, 0}, {5 * h, 0, 0}, {0, -5 * h, 0},
                                {0, 5 * h, 0}, {0, 0, -5 * h}, {0, 0, 5 * h}};
    for (int code = 1; code <= 6; ++code) {
        SCOPED_TRACE(code);
        HandleKey('r', 0, 0);
        const glm::mat4 before = MatrixFromArray(ElephModelMatrix);
        // Taken after the reset, so the text compared below starts with what the step itself
        // writes.
        const size_t logged = LogText().size();
        StepElephant(code);
        // The translation multiplies from the left, so the elephant's own rotation and scale don't
        // bend or stretch the move.
        const glm::mat4 expected = glm::translate(glm::mat4(1.0f), moves[code]) * before;
        ExpectMatrixNear(ElephModelMatrix, expected, 1e-4f);
        EXPECT_EQ(LogText().substr(logged, 5), "in " + std::to_string(code) + "\n");
    }
}

TEST_F(InputTest, KeysActTheSameInBothCasesWithoutShift) {
    const float z = ElephModelMatrix[14];
    HandleKey('W', 0, 0);  // upper case without the Shift bit still moves the elephant
    EXPECT_NEAR(ElephModelMatrix[14], z - 5 * StepSize, 1e-4f);
    HandleKey('w', 0, 0);
    EXPECT_NEAR(ElephModelMatrix[14], z - 10 * StepSize, 1e-4f);
}

TEST_F(InputTest, CameraMovesShiftTheViewAndLeaveTheAnswer) {
    // Both flags start opposite to what a wrong handler would leave: a camera move must raise
    // ViewDirty and must not clear Collided.
    ViewDirty = false;
    Collided = true;
    const float z = ViewMatrix[14];
    const float u[3] = {0, 0, StepSize};
    MoveView(u);
    EXPECT_NEAR(ViewMatrix[14], z + StepSize, 1e-5f);
    EXPECT_TRUE(ViewDirty);
    EXPECT_TRUE(Collided);
    EXPECT_EQ(ActiveProgram, 0u);
}

TEST_F(InputTest, FortyEightWalksBringTheFirstFrameBack) {
    const glm::vec3 start(ElephModelMatrix[12], ElephModelMatrix[13], ElephModelMatrix[14]);
    for (int i = 1; i <= 48; ++i) {
        HandleKey(' ', 0, 0);
        // The frame counts from 1: walk 1 gives frame 2, walk 47 gives 48, and walk 48 wraps to 1.
        EXPECT_EQ(ElephFrame, i == 48 ? 1 : i + 1);
    }
    // Each walk is 1.5 steps along the model's +z axis, which carries the scale of 2: +x.
    EXPECT_NEAR(ElephModelMatrix[12], start.x + 48 * 3 * StepSize, 1e-3f);
    EXPECT_NEAR(ElephModelMatrix[13], start.y, 1e-4f);
    EXPECT_NEAR(ElephModelMatrix[14], start.z, 1e-4f);
    HandleKey('r', 0, 0);
    EXPECT_EQ(ElephFrame, 1);
    EXPECT_FALSE(Collided);
    EXPECT_TRUE(ViewDirty);
}

TEST_F(InputTest, TenPixelsOfDragTurnByOneDegree) {
    HandleMouseButton(0, 0, 100, 50);  // left press without Shift: drags turn the elephant
    EXPECT_FALSE(DragTurnsView);
    const glm::mat4 before = MatrixFromArray(ElephModelMatrix);
    const int tests = TestCount;
    HandleMouseDrag(110, 80);
    // The 10 pixels in x, from 100 to 110, give 1 degree; the 30 in y add nothing. Multiplying
    // from the left turns the elephant's position about the y axis along with its orientation.
    const glm::mat4 expected =
        glm::rotate(glm::mat4(1.0f), 1.0f * DegreesToRadians, glm::vec3(0, 1, 0)) * before;
    ExpectMatrixNear(ElephModelMatrix, expected, 1e-3f);
    EXPECT_EQ(TestCount, tests) << "no test runs inside the handler";
    RunPendingTest();
    EXPECT_EQ(TestCount, tests + 1) << "an elephant turn has the next frame test it";
    EXPECT_EQ(LastMouseX, 110.0);
    // A purely vertical drag changes nothing but still tests.
    const glm::mat4 turned = MatrixFromArray(ElephModelMatrix);
    // x stays at the recorded 110, so the angle is zero and the matrix must match exactly, with no
    // tolerance.
    HandleMouseDrag(110, 200);
    ExpectMatrixNear(ElephModelMatrix, turned, 0.0f);
    RunPendingTest();
    EXPECT_EQ(TestCount, tests + 2);
    // With no move since the last call nothing is pending, so the count must stay.
    RunPendingTest();
    EXPECT_EQ(TestCount, tests + 2) << "one test per move";
    // Other buttons record nothing.
    HandleMouseButton(2, 0, 500, 50);
    EXPECT_EQ(LastMouseX, 110.0);
}

TEST_F(InputTest, StatisticsLineReportsEveryTest) {
    // One test is run first, so the count divided by below is at least 1.
    StepElephant(1);
    RunPendingTest();
    const size_t logged = LogText().size();
    HandleKey('p', 0, 0);
    const std::string line = LogText().substr(logged);
    std::smatch m;
    // The whole added text must match, so the key may write just one line: mean in parentheses,
    // total, count. The matches point into the named string, which has to outlive them.
    ASSERT_TRUE(std::regex_match(line, m, std::regex(R"(\((\S+)\) (\S+) (\d+)\n)"))) << line;
    const double total = std::stod(m[2]);
    const int count = std::stoi(m[3]);
    EXPECT_EQ(count, TestCount);
    EXPECT_GT(total, 0.0);
    // Allows 0.1 percent plus a small absolute margin for the rounding of the printed numbers.
    EXPECT_NEAR(std::stod(m[1]), total / count, 1e-3 * total / count + 1e-4);
}

// "time.txt" goes to a scratch copy of the test directory.
void StartInScratchDir() {
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/layercd-input-XXXXXX";
    const fs::path dir = mkdtemp(pattern);
    // The links are made before the directory changes, since fs::absolute resolves against the
    // current one. InitScene comes last, so relative paths it opens are looked up in the scratch
    // directory.
    for (const char* name : {"shaders", "models"})
        fs::create_directory_symlink(fs::absolute(name), dir / name);
    fs::current_path(dir);
    InitScene();
}

}  // namespace

int main(int argc, char** argv) {
    return RunGLTests(argc, argv, StartInScratchDir);
}

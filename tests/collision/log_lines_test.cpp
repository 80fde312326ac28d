// Built against the core with LogEnabled and SyncTiming on: the lines a collision test writes
// to "time.txt" (its own working directory, so other tests never see the file).
#include <gtest/gtest.h>

#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/startup.h"
#include "cd/cd_state.h"
#include "cd/dispatch.h"
#include "cd/kept_layers.h"
#include "gl_fixture.h"
#include "model/model_state.h"
#include "model/models.h"
#include "render/camera.h"
#include "render/render_state.h"

namespace {

// Lines written since `from` bytes of the file.
std::vector<std::string> LinesFrom(std::streamoff from) {
    TimeLog.flush();
    std::ifstream in("time.txt");
    in.seekg(from);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::streamoff LogSize() {
    TimeLog.flush();
    return static_cast<std::streamoff>(TimeLog.tellp());
}

// translate * rotate(yaw about y) * scale(2), frame 1.
void Place(float x, float y, float z, float yaw) {
    const glm::mat4 m = glm::scale(glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(x, y, z)),
                                               yaw * DegreesToRadians, glm::vec3(0, 1, 0)),
                                   glm::vec3(2.0f));
    ElephFrame = 1;
    MatrixToArray(m, ElephModelMatrix);
}

const std::string Number = "(-?[0-9.]+(e[-+][0-9]+)?)";

// t1 ... tn as printed, and the sum they must add up to (both with six significant digits).
void ExpectSumMatches(const std::string& line) {
    std::istringstream in(line.substr(line.find(':') + 1));
    double total = 0.0;
    std::string word;
    while (in >> word && word.rfind("sum=", 0) != 0) total += std::stod(word);
    EXPECT_NEAR(std::stod(word.substr(4)), total, 1e-5 * total + 2e-6) << line;
}

// With the elephant's layers kept (as the program keeps them while idle), a test draws only the
// house's, whose passes make its front and back layer together: one line.
TEST(LogLines, TestDecidedByTheFrontCheckerWritesTheHouseCaptureLine) {
    ASSERT_TRUE(TimeLog.is_open());
    KeepEveryElephFrame();
    Place(-148.0f, -19.95f + 1.6f - 0.3f, 125.0f, 90.0f);  // soles in the floor
    const std::streamoff start = LogSize();
    const CollisionTestRecord test = RunCollisionTest(CurrentElephPose());
    ASSERT_EQ(test.stage, StageFrontChecker);
    EXPECT_EQ(test.keptLayers, 2);
    const std::vector<std::string> lines = LinesFrom(start);
    ASSERT_EQ(lines.size(), 1u);
    const std::string times = Number + " " + Number + " " + Number + " sum=" + Number;
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("front 1: " + times))) << lines[0];
    for (const std::string& line : lines) ExpectSumMatches(line);
}

TEST(LogLines, FullTestWritesWellFormedPeelLines) {
    // A small sheet of house points in the middle of the elephant's body.
    Place(-148.0f, -17.0f, 125.0f, 90.0f);
    std::vector<float> sheet;
    for (int i = 0; i < 7; ++i) {
        for (int j = 0; j < 7; ++j) {
            sheet.insert(sheet.end(), {-148.3f + 0.1f * i, -16.9f + 0.1f * j, 125.0f});
        }
    }
    const int houseCount = HHPointCount;
    glBindBuffer(GL_ARRAY_BUFFER, HHBuffers[0]);
    glBufferSubData(GL_ARRAY_BUFFER, 0, sheet.size() * sizeof(float), sheet.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    HHPointCount = static_cast<int>(sheet.size() / 3);
    UploadHHGrid(sheet, std::vector<float>(sheet.size() / 3, 0.015f), HHPointCount);

    ForgetKeptElephLayers();  // an earlier test kept frame 1: capture it again, with its lines
    const std::streamoff start = LogSize();
    const CollisionTestRecord test = RunCollisionTest(CurrentElephPose());
    HHPointCount = houseCount;  // the first rows stay replaced; no later test draws the house
    ASSERT_EQ(test.stage, StageFull);
    const std::vector<std::string> lines = LinesFrom(start);
    int full = 0;
    std::string six;
    for (int k = 0; k < 6; ++k) six += Number + " ";
    const std::regex peel("full Obj=[12]: " + six + "sum=" + Number);
    for (const std::string& line : lines) {
        if (line.rfind("full", 0) != 0) continue;
        ++full;
        EXPECT_TRUE(std::regex_match(line, peel)) << line;
        ExpectSumMatches(line);
    }
    // Every peel writes its line, also one that finds nothing (its passes all run; the check
    // after it tells).
    EXPECT_GE(full, 3);
    EXPECT_EQ(full, test.elephPeels + test.hhPeels);
    EXPECT_EQ(lines.size() - full, 3u) << "the capture lines of the two-layer test: the "
                                          "elephant's two, kept anew, and the house's";
}

}  // namespace

int main(int argc, char** argv) {
    return RunGLTests(argc, argv, InitScene);
}

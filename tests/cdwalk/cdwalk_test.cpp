// cdwalk on the small models: every line is the pose the program's key handling gives after
// that key (replayed here through the same app function), obeys what each key may change, is
// read by cdtruth as a poses file, and carries the answer cdprobe gives for the same pose.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/input.h"
#include "app/startup.h"
#include "cd/dispatch.h"
#include "gl_fixture.h"
#include "model/model_state.h"
#include "reference/poses.h"
#include "tool_run.h"

namespace fs = std::filesystem;

namespace {

// Steps of each kind, a contact (the walk reaches a column at about step 20 on the small
// models), a reset and the keys that move nothing, then past frame 48 to see the frame wrap.
const std::string Keys =
    "aDwSxE" + std::string(22, ' ') + "hpZ" + std::string(3, ' ') + "r" + std::string(50, ' ');

// Wraps a key string in single quotes so that the shell passes it as one argument with its spaces
// kept. A quote inside the text would end the argument early, so new keys must not contain one.
std::string Quoted(const std::string& text) {
    return "'" + text + "'";  // the key strings here hold no quote
}

// One answer line of the tool: the pose before its '#', and the answer, the stage and the rest of
// the note after it. The three parts stay text, so the tests compare what was printed and not a
// rounded reading of it.
struct WalkLine {
    RefPose pose;
    std::string answer, stage, depthAndNormal;
};

// The lines of cdwalk's output that are not comments, split at their '#'.
std::vector<WalkLine> ParseWalk(const std::string& out) {
    std::vector<WalkLine> lines;
    std::istringstream in(out);
    std::string text;
    while (std::getline(in, text)) {
        if (text.empty() || text[0] == '#') continue;
        WalkLine line;
        std::string problem;
        // EXPECT and not ASSERT, because the fatal form returns without a value and this function
        // has to return its lines.
        EXPECT_TRUE(ParseRefPose(text, line.pose, &problem)) << problem << ": " << text;
        const size_t note = text.find('#');
        EXPECT_NE(note, std::string::npos) << text;
        // Without this, npos + 1 would wrap to 0 and the pose itself would be read as the note.
        // The line is dropped, so the callers' size checks fail as well.
        if (note == std::string::npos) continue;
        std::istringstream fields(text.substr(note + 1));
        fields >> line.answer >> line.stage;
        // The remainder keeps the space before the depth: from "# 1 stage 0.02 0 1 0" it is " 0.02
        // 0 1 0". The expected strings in the first test begin with a space for that reason.
        std::getline(fields, line.depthAndNormal);
        lines.push_back(line);
    }
    return lines;
}

ToolRun& Walk() {
    // A function-local static, so the tool runs once, at the first call, and the tests that need
    // this walk share its output whatever order they run in.
    static ToolRun run = RunShell(std::string(CDWALK_PATH) + " " + Quoted(Keys));
    return run;
}

// Keeps comments and empty lines, unlike ParseWalk, so the size checks on its result also require
// that a tool prints nothing but answers.
std::vector<std::string> Lines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The matrices are column-major, so elements 12 to 14 are the translation.
float Distance(const float* a, const float* b) {
    return std::hypot(a[12] - b[12], a[13] - b[13], a[14] - b[14]);
}

// Compares elements 0-2, 4-6 and 8-10, which hold the rotation together with the scale. The
// comparison is exact: a key that only moves the elephant must not recompute these values.
bool SameRotation(const float* a, const float* b) {
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            if (a[column * 4 + row] != b[column * 4 + row]) return false;
    return true;
}

// Replays the keys in this process in step with the printed lines. Each step is checked twice:
// against the replayed pose and its collision record, then against the previous printed pose by
// the rule for that key.
TEST(Cdwalk, EveryLineIsThePoseAndAnswerOfTheProgramsKeyHandling) {
    const ToolRun& run = Walk();
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<WalkLine> lines = ParseWalk(run.out);
    // Fatal, because the loop below uses the index of a key as the index of its line.
    ASSERT_EQ(lines.size(), Keys.size());

    // The pose is state of the whole process, so the replay has to begin from a reset. The pose
    // kept here is also what a later 'r' must bring back.
    ApplyKey('r', false);
    const CollisionPose start = CurrentElephPose();
    CollisionPose before = start;
    int contacts = 0;
    for (size_t i = 0; i < Keys.size(); ++i) {
        const char key = Keys[i];
        SCOPED_TRACE("step " + std::to_string(i) + " key '" + std::string(1, key) + "'");
        CollisionTestRecord test;
        // When the replay reports false, the record is made here from the current pose, so there
        // is one to compare for every key, including those that move nothing.
        if (!ReplayKey(static_cast<unsigned char>(key), &test)) {
            test = RunCollisionTest(CurrentElephPose());
        }
        const CollisionPose now = CurrentElephPose();
        const RefPose& printed = lines[i].pose;
        EXPECT_EQ(printed.frame, now.frame);
        // Bit for bit, so the tool must print enough digits for each float to read back as the
        // same value.
        EXPECT_EQ(std::memcmp(printed.model, now.model, sizeof(now.model)), 0);
        EXPECT_FALSE(printed.hasView);  // no key of a replayed string moves the camera
        EXPECT_EQ(lines[i].answer, test.error ? "-" : (test.answer ? "1" : "0"));
        EXPECT_EQ(lines[i].stage, CollisionStageName(test.stage));
        // Three forms of the same four fields: dashes after an error, zeros without a contact,
        // numbers with one. They are compared as text, so a change to the tool's number format has
        // to be made here too.
        char depthAndNormal[96] = " - - - -";
        if (!test.error && !test.answer) {
            std::snprintf(depthAndNormal, sizeof depthAndNormal, " 0 0 0 0");
        } else if (!test.error) {
            std::snprintf(depthAndNormal, sizeof depthAndNormal, " %.6g %.6g %.6g %.6g", test.depth,
                          test.normal[0], test.normal[1], test.normal[2]);
        }
        EXPECT_EQ(lines[i].depthAndNormal, depthAndNormal);
        contacts += lines[i].answer == "1" ? 1 : 0;

        // What each key may change, read from the printed poses.
        const RefPose& prior = i == 0 ? RefPose{before.frame, {}, false, {}} : lines[i - 1].pose;
        // The first step has no line before it, so it is measured from the start pose. Later steps
        // take the previous printed line; prior is then a copy that lives to the end of this pass,
        // which keeps the pointer into it valid.
        const float* priorModel = i == 0 ? before.model : prior.model;
        const int priorFrame = i == 0 ? before.frame : prior.frame;
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(key)));
        if (key == ' ') {
            // Frames run from 1 to 48: 47 gives 48, and 48 gives 48 % 48 + 1 = 1.
            EXPECT_EQ(printed.frame, priorFrame % 48 + 1);
            EXPECT_TRUE(SameRotation(printed.model, priorModel));
            // 1.5 steps along the elephant's own facing (model z, scaled with the model).
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_NEAR(printed.model[12 + axis] - priorModel[12 + axis],
                            1.5f * StepSize * priorModel[8 + axis], 1e-3f * StepSize);
            }
        } else if (std::strchr("adwsxe", lower) != nullptr) {
            // Both cases of these six letters come here. Only the length of the move is checked,
            // not its direction.
            EXPECT_EQ(printed.frame, priorFrame);
            EXPECT_TRUE(SameRotation(printed.model, priorModel));
            EXPECT_NEAR(Distance(printed.model, priorModel), 5.0f * StepSize, 1e-3f * StepSize);
        } else if (lower == 'r') {
            EXPECT_EQ(printed.frame, start.frame);
            EXPECT_EQ(std::memcmp(printed.model, start.model, sizeof(start.model)), 0);
        } else {
            // Of the keys used here 'h', 'p' and 'Z' end up in this branch, and they must leave
            // both frame and matrix untouched.
            EXPECT_EQ(printed.frame, priorFrame);
            EXPECT_EQ(std::memcmp(printed.model, priorModel, sizeof(start.model)), 0);
        }
        before = now;
    }
    EXPECT_GT(contacts, 0) << "the walk reaches the column";
}

TEST(Cdwalk, CdtruthReadsTheWalkAsAPosesFileAndAgreesAwayFromContact) {
    // The notes after '#' go down the pipe with the poses, so this also shows that cdtruth accepts
    // them. The status of a pipeline is that of its last command, here cdtruth.
    const ToolRun truth = RunShell(std::string(CDWALK_PATH) + " " + Quoted(Keys) + " | " +
                                   CDTRUTH_PATH + " --anywhere /dev/stdin");
    ASSERT_EQ(truth.status, 0) << truth.err;
    const std::vector<std::string> answers = Lines(truth.out);
    const std::vector<WalkLine> walk = ParseWalk(Walk().out);
    ASSERT_EQ(answers.size(), Keys.size());
    ASSERT_EQ(walk.size(), Keys.size());
    // Counts the compared lines, free ones at 0 and colliding ones at 1, so that the test cannot
    // pass by skipping every line of either kind.
    int decided[2] = {0, 0};
    for (size_t i = 0; i < answers.size(); ++i) {
        size_t index = 0;
        int collide = -1;
        double clearance = 0.0;
        ASSERT_EQ(std::sscanf(answers[i].c_str(), "%zu %d %lf", &index, &collide, &clearance), 3)
            << answers[i];
        EXPECT_EQ(index, i);
        // The fitted camera answers anywhere; near a contact the two may differ by the
        // splats' size.
        if (std::fabs(clearance) < 0.1) continue;
        // Clearance is negative inside the column: -0.05 and 0.05 were both skipped above, while
        // -0.25 is compared and must be a contact. An error's "-" matches neither answer and
        // fails.
        EXPECT_EQ(walk[i].answer, collide == 1 ? "1" : "0") << "step " << i << ": " << answers[i];
        ++decided[collide == 1 ? 1 : 0];
    }
    EXPECT_GT(decided[0], 0);
    EXPECT_GT(decided[1], 0) << "the walk goes deep into the column";
}

TEST(Cdwalk, CdprobeGivesTheSameAnswersOnThePrintedPoses) {
    char pattern[] = "/tmp/layercd-cdwalk-poses-XXXXXX";
    const int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    // mkstemp has created the file and only its name is needed from here on; the stream below
    // opens it again and, by its scope, has written everything before the tool starts.
    close(fd);
    { std::ofstream(pattern) << Walk().out; }
    const ToolRun probe = RunShell(std::string(CDPROBE_PATH) + " " + pattern);
    // Removed before the assertions, which would otherwise leave the file behind when they fail.
    std::remove(pattern);
    ASSERT_EQ(probe.status, 0) << probe.err;
    const std::vector<std::string> answers = Lines(probe.out);
    const std::vector<WalkLine> walk = ParseWalk(Walk().out);
    ASSERT_EQ(answers.size(), walk.size());
    for (size_t i = 0; i < answers.size(); ++i) {
        std::istringstream fields(answers[i]);
        std::string index, answer, stage;
        // Only the first three fields are compared; whatever follows the stage on a cdprobe line
        // is ignored.
        fields >> index >> answer >> stage;
        EXPECT_EQ(index, std::to_string(i));
        EXPECT_EQ(answer + " " + stage, walk[i].answer + " " + walk[i].stage) << "step " << i;
    }
}

TEST(Cdwalk, RefusesWhatItCannotAnswer) {
    const std::string tool = CDWALK_PATH;
    // Status 2 goes with a wrong command line, status 1 with models that cannot be used. The
    // directory names are relative, so the tests must run where "shaders" exists and "no-such-dir"
    // does not.
    const struct {
        std::string arguments;
        int status;
        std::string message;
    } cases[] = {
        {"--exact-moves ' '", 2, "usage: cdwalk"},
        {"", 2, "usage: cdwalk"},
        {"' ' ' '", 2, "usage: cdwalk"},
        {"--speed 2 ' '", 2, "usage: cdwalk"},
        {"--models", 2, "usage: cdwalk"},
        {"--models no-such-dir ' '", 1, "cdwalk: no-such-dir: not a directory"},
        {"--models shaders ' '", 1, "cdwalk: the models did not load"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun run = RunShell(tool + " " + c.arguments);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out.find(" # "), std::string::npos) << "no answer from models not read";
    }
}

// The exact answers (index, collide, clearance) of a walk's lines, through cdtruth.
std::vector<std::vector<double>> ExactAnswers(const std::string& walk) {
    char pattern[] = "/tmp/layercd-cdwalk-walk-XXXXXX";
    const int fd = mkstemp(pattern);
    EXPECT_GE(fd, 0);
    close(fd);
    { std::ofstream(pattern) << walk; }
    const ToolRun truth = RunShell(std::string(CDTRUTH_PATH) + " --anywhere " + pattern);
    std::remove(pattern);
    EXPECT_EQ(truth.status, 0) << truth.err;
    std::vector<std::vector<double>> answers;
    for (const std::string& line : Lines(truth.out)) {
        // Index and collide are read as doubles too, so that one vector holds the line. A line
        // that does not parse fails the test and leaves zeros.
        std::vector<double> a(3);
        EXPECT_EQ(std::sscanf(line.c_str(), "%lf %lf %lf", &a[0], &a[1], &a[2]), 3) << line;
        answers.push_back(a);
    }
    return answers;
}

TEST(Cdwalk, SolidWalkStaysOutOfTheColumnThatThePlainWalkEnters) {
    const std::string keys = Quoted(std::string(36, ' '));  // the column from about step 20
    const ToolRun plain = RunShell(std::string(CDWALK_PATH) + " " + keys);
    const ToolRun solid = RunShell(std::string(CDWALK_PATH) + " --solid " + keys);
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(solid.status, 0) << solid.err;
    double deepestPlain = 0.0, deepestSolid = 0.0;
    // The sign is turned to make depth positive. Starting from 0, a walk that never enters the
    // column counts as depth 0.
    for (const auto& a : ExactAnswers(plain.out)) deepestPlain = std::max(deepestPlain, -a[2]);
    for (const auto& a : ExactAnswers(solid.out)) deepestSolid = std::max(deepestSolid, -a[2]);
    EXPECT_GT(deepestPlain, 0.2);
    EXPECT_LE(deepestSolid, 0.1) << "no step ends deeper than twice the tolerance";

    // Round the column: the plain walk goes straight on, the solid one also sideways.
    const std::vector<WalkLine> walk = ParseWalk(solid.out);
    ASSERT_EQ(walk.size(), 36u);
    const float* first = walk.front().pose.model;
    const float* last = walk.back().pose.model;
    float facing[3] = {first[8], first[9], first[10]};
    float along = 0.0f, squared = 0.0f;
    const float length = std::hypot(facing[0], facing[1], facing[2]);
    // Splits the way from first to last pose into a part along the facing and a part across it.
    // With 3 along and 1.2 across, squared is 10.44, and the root of 10.44 - 9 gives back 1.2.
    // Rounding can push that difference just below 0, hence the max before the root.
    for (int a = 0; a < 3; ++a) {
        const float d = last[12 + a] - first[12 + a];
        along += d * facing[a] / length;
        squared += d * d;
    }
    // About 1.2 units round the column; cut without sliding on, pushes out alone give 0.3.
    EXPECT_GT(std::sqrt(std::max(0.0f, squared - along * along)), 0.8f);
    EXPECT_GT(along, 3.0f) << "15 free steps of 0.165, then on round the column";
    int contacts = 0;
    for (const WalkLine& line : walk) {
        if (line.answer != "1") continue;
        ++contacts;
        float depth = 0.0f, n[3] = {0, 0, 0};
        ASSERT_EQ(
            std::sscanf(line.depthAndNormal.c_str(), "%f %f %f %f", &depth, &n[0], &n[1], &n[2]), 4)
            << line.depthAndNormal;
        // The depth, or minus the clearance of a contact within the tolerance: never further
        // out than twice it.
        EXPECT_GT(depth, -0.1f) << line.depthAndNormal;
        const float norm = std::hypot(n[0], n[1], n[2]);
        // A contact may come without a direction, printed as a zero normal; otherwise the normal
        // must have unit length.
        EXPECT_TRUE(norm == 0.0f || std::fabs(norm - 1.0f) < 1e-3f) << line.depthAndNormal;
    }
    EXPECT_GT(contacts, 0);
}

TEST(Cdwalk, AnotherModelDirectoryGivesTheSameWalk) {
    const ToolRun run = RunShell(std::string(CDWALK_PATH) + " --models models " + Quoted(Keys));
    ASSERT_EQ(run.status, 0) << run.err;
    // The whole output is compared, comment lines included.
    EXPECT_EQ(run.out, Walk().out);
}

}  // namespace

// The first test runs collision tests in this process, so the tests start through the GL runner
// with the scene's setup instead of the plain gtest main.
int main(int argc, char** argv) {
    return RunGLTests(argc, argv, InitScene);
}

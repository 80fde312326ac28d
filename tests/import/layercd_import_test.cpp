// layercd opening the user's files itself (--mesh/--cloud, in memory): its answer for the start
// pose is the very line import_models prints for the set it writes from the same files, and a
// file it cannot use stops it with the file's name and the reason before any frame is drawn.
// Runs the programs as a user does; the test's command gives it an X server of its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "import_fixtures.h"

namespace fs = std::filesystem;

namespace {

struct ProgramRun {
    int status = -1;  // exit status; -1 when it was stopped by the test
    std::string out, err;
};

std::string LineStarting(const std::string& text, const std::string& prefix);

// Starts the program with stdout and stderr to files, and returns once it has exited or its
// standard output holds a line starting with one of `until` and one starting with each of
// `also` (then it is stopped), or after 60 s. The lines come in no fixed order: the start
// pose's answer arrives from a worker, the first frame's line from the window.
ProgramRun RunProgram(const std::vector<std::string>& args, const fs::path& dir,
                      const std::vector<std::string>& until = {},
                      const std::vector<std::string>& also = {}) {
    const std::string outPath = (dir / "out.txt").string(), errPath = (dir / "err.txt").string();
    // An earlier run's lines must not be taken for this one's before it has opened the files.
    fs::remove(outPath);
    fs::remove(errPath);
    const pid_t child = fork();
    if (child == 0) {
        if (!std::freopen(outPath.c_str(), "w", stdout) ||
            !std::freopen(errPath.c_str(), "w", stderr) || chdir(dir.c_str()) != 0)
            _exit(127);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    ProgramRun run;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool exited = false;
    while (!exited && std::chrono::steady_clock::now() < deadline) {
        if (waitpid(child, &status, WNOHANG) == child) {
            exited = true;
            break;
        }
        const std::string out = ReadText(outPath);
        bool seen = false;
        for (const std::string& prefix : until) seen = seen || !LineStarting(out, prefix).empty();
        for (const std::string& prefix : also) seen = seen && !LineStarting(out, prefix).empty();
        if (seen) break;
        usleep(20000);
    }
    if (!exited) {
        kill(child, SIGTERM);
        waitpid(child, &status, 0);
    } else if (WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
    }
    run.out = ReadText(outPath);
    run.err = ReadText(errPath);
    return run;
}

// The first line of text that starts with prefix, or empty.
std::string LineStarting(const std::string& text, const std::string& prefix) {
    size_t at = text.rfind(prefix, 0) == 0 ? 0 : text.find("\n" + prefix);
    if (at == std::string::npos) return "";
    if (text[at] == '\n') ++at;
    return text.substr(at, text.find('\n', at) - at);
}

// The start pose's answer among the report's lines (its warnings start alike).
std::string StartAnswer(const std::string& text) {
    for (const char* form : {"start pose: stands free", "start pose: contact"}) {
        const std::string line = LineStarting(text, form);
        if (!line.empty()) return line;
    }
    return "";
}

class LayercdImport : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/layercd-open-XXXXXX";
        dir_ = mkdtemp(pattern);
        WriteFile((dir_ / "m.obj").string(), ObjText(BoxMesh(1.0f, 0.75f, 1.5f)));
        WriteFile((dir_ / "c.pcd").string(),
                  PcdBytes(RoomCloud(12.0f, 6000, 7), PcdData::kCompressed, true));
    }
    void TearDown() override { fs::remove_all(dir_); }
    ProgramRun Layercd(const std::vector<std::string>& options,
                       const std::vector<std::string>& until,
                       const std::vector<std::string>& also = {}) {
        std::vector<std::string> args = {LAYERCD, "--data", TESTDATA, "--report-frames"};
        args.insert(args.end(), options.begin(), options.end());
        return RunProgram(args, dir_, until, also);
    }
    fs::path dir_;
};

// Placements the program answers differently: free on the found floor, and sunk into a floor
// given too low, so that the two lines compared are not both the easy "free".
TEST_F(LayercdImport, TheStartAnswerIsTheImportersCheck) {
    const std::vector<std::vector<std::string>> placements = {{}, {"--floor", "-0.3"}};
    std::vector<std::string> answers;
    for (const std::vector<std::string>& placement : placements) {
        std::vector<std::string> options = {"--mesh", "m.obj", "--cloud", "c.pcd"};
        options.insert(options.end(), placement.begin(), placement.end());
        std::vector<std::string> tool = {IMPORT_MODELS, "--out", "set"};
        tool.insert(tool.end(), options.begin(), options.end());
        const ProgramRun imported = RunProgram(tool, dir_);
        ASSERT_EQ(imported.status, 0) << imported.out << imported.err;
        const std::string check = StartAnswer(imported.out);
        ASSERT_FALSE(check.empty()) << imported.out;

        const ProgramRun program =
            Layercd(options, {"start pose: stands free", "start pose: contact"});
        const std::string answer = StartAnswer(program.out);
        EXPECT_EQ(answer, check) << program.out << program.err;
        // The program reports the same import as the tool, line for line.
        EXPECT_EQ(LineStarting(program.out, "house: "), LineStarting(imported.out, "house: "));
        EXPECT_EQ(LineStarting(program.out, "elephant: "),
                  LineStarting(imported.out, "elephant: "));
        answers.push_back(answer);
    }
    EXPECT_EQ(answers[0].rfind("start pose: stands free", 0), 0u) << answers[0];
    EXPECT_EQ(answers[1].rfind("start pose: contact", 0), 0u) << answers[1];
}

// Either file alone takes its default model's place; the cloud is placed around the default
// elephant, which stands free on its floor.
TEST_F(LayercdImport, EitherFileAloneStartsBesideTheOtherDefault) {
    const std::vector<std::vector<std::string>> alone = {{"--mesh", "m.obj"}, {"--cloud", "c.pcd"}};
    for (const std::vector<std::string>& options : alone) {
        const ProgramRun run =
            Layercd(options, {"start pose: stands free", "start pose: contact"}, {"frame 1 "});
        EXPECT_NE(LineStarting(run.out, "frame 1 "), "") << options[0] << "\n" << run.out;
        EXPECT_EQ(StartAnswer(run.out).rfind("start pose: stands free", 0), 0u)
            << options[0] << "\n"
            << run.out << run.err;
        EXPECT_EQ(LineStarting(run.out, "house: ").empty(), options[0] == "--mesh") << run.out;
    }
}

TEST_F(LayercdImport, AnUnusableFileStopsItBeforeAnyFrame) {
    WriteFile((dir_ / "empty.pcd").string(), "");
    WriteFile((dir_ / "lines.obj").string(), "v 0 0 0\nv 1 0 0\nl 1 2\n");
    struct Bad {
        std::vector<std::string> options;
        std::string message;  // on standard error
    };
    const Bad cases[] = {
        {{"--mesh", "missing.obj"}, "layercd: missing.obj: No such file"},
        {{"--mesh", "lines.obj", "--cloud", "c.pcd"}, "layercd: lines.obj: not a readable mesh"},
        {{"--cloud", "empty.pcd"}, "layercd: empty.pcd: the file is empty"},
        {{"--mesh", "m.obj", "--cloud", "c.pcd", "--scale", "1e9"}, "layercd: --scale 1e+09"},
        {{"--units", "--cloud", "c.pcd"}, "layercd: --units: give --mesh too"},
    };
    for (const Bad& bad : cases) {
        const ProgramRun run = Layercd(bad.options, {"frame "});
        EXPECT_EQ(run.status, 1) << bad.message << "\n" << run.out << run.err;
        EXPECT_NE(run.err.find(bad.message), std::string::npos) << run.err;
        EXPECT_EQ(LineStarting(run.out, "frame "), "") << "a frame was drawn: " << run.out;
    }
}

}  // namespace

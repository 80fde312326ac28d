// Bad pose files and arguments: each tool refuses them before it runs anything, with the file,
// the line and the reason where there is one, its one-line usage and exit status 2.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tool_run.h"

namespace {

// The search resumes one character into the inserted path, so the path must hold no '@' after its
// first character or it would be expanded again. The scratch names used here contain none.
std::string Expand(std::string text, const std::string& poses) {
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1)) {
        text.replace(at, 1, poses);
    }
    return text;
}

TEST(ToolArguments, RefusedWithLineReasonUsageAndStatusTwo) {
    // Sixteen numbers with a leading space, so it can follow a frame number directly and be
    // repeated for a second matrix.
    const std::string identity = " 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1";
    // A valid line, put ahead of a bad one to show that the message gives the bad line's number
    // and not simply the first.
    const std::string pose = "3" + identity + "\n";
    const std::string why = ": a frame 1-48 and 16 or 32 finite floats\n";
    const std::string probeUsage =
        "usage: cdprobe [--models DIR] [--window WxH] [--camera fitted|view] POSES\n";
    const std::string truthUsage =
        "usage: cdtruth [--models DIR] [--tolerance T] [--anywhere [--check]] [--time] POSES\n";
    const std::string shotUsage =
        "usage: screenshot OUT.png [--frame N] [--occ 0|1] [--keys KEYS] [--status] "
        "[--layers]\n";
    const std::string soakUsage = "usage: soak [EVENTS] [SEED] [--no-reference]\n";
    const std::string mainUsage =
        "usage: layercd [GLUT options] [--data DIR] [--report-frames] [--mesh FILE] [--cloud FILE] "
        "[import options, --help]\n";
    const std::string modelsUsage =
        "usage: make_models [--out DIR | --small DIR] [--house-density N]\n";
    const std::string density = "make_models: --house-density ";
    // The '@' is expanded in the arguments and in the expected message alike, so both name the
    // same path.
    struct Case {
        const char* name;
        std::vector<std::string> args;  // "@" is the pose file
        std::string poses;              // written to the pose file unless empty
        std::string err;
    };
    const Case cases[] = {
        {"truth_frame_beyond_int",
         {CDTRUTH_PATH, "@"},
         pose + "1e30" + identity + "\n",
         "@:2: not a pose (the frame is not an integer in 1..48)" + why + truthUsage},
        {"truth_nan_coordinate",
         {CDTRUTH_PATH, "@"},
         "1 nan" + identity.substr(2) + "\n",
         "@:1: not a pose (number 2 is not finite)" + why + truthUsage},
        {"truth_missing_file",
         {CDTRUTH_PATH, "@"},
         "",
         "@: cannot open: No such file or directory\n" + truthUsage},
        {"probe_nan_frame",
         {CDPROBE_PATH, "@"},
         "# poses\n" + pose + "nan" + identity + "\n",
         "@:3: not a pose (the frame is not an integer in 1..48)" + why + probeUsage},
        {"probe_infinite_view",
         {CDPROBE_PATH, "@"},
         "2" + identity + identity + "e40\n",
         "@:1: not a pose (number 33 is not finite)" + why + probeUsage},
        {"screenshot_frame_beyond_int",
         {SCREENSHOT_PATH, "x.png", "--frame", "1e30"},
         "",
         shotUsage},
        {"screenshot_nan_frame", {SCREENSHOT_PATH, "x.png", "--frame", "nan"}, "", shotUsage},
        {"soak_events_not_whole", {SOAK_PATH, "1e30"}, "", soakUsage},
        {"soak_seed_not_a_number", {SOAK_PATH, "10", "nan"}, "", soakUsage},
        {"program_data_without_directory", {LAYERCD_PATH, "--data"}, "", mainUsage},
        {"program_stray_argument", {LAYERCD_PATH, "poses.txt"}, "", mainUsage},
        {"models_density_zero",
         {MAKE_MODELS_PATH, "--out", "@", "--house-density", "0"},
         "",
         density + "\"0\" is not an integer 1..64\n" + modelsUsage},
        {"models_density_above_64",
         {MAKE_MODELS_PATH, "--house-density", "65", "--small", "@"},
         "",
         density + "\"65\" is not an integer 1..64\n" + modelsUsage},
        {"models_density_not_whole",
         {MAKE_MODELS_PATH, "--house-density", "4.0"},
         "",
         density + "\"4.0\" is not an integer 1..64\n" + modelsUsage},
        {"models_density_beyond_int",
         {MAKE_MODELS_PATH, "--house-density", "4294967300"},
         "",
         density + "\"4294967300\" is not an integer 1..64\n" + modelsUsage},
        {"models_density_missing",
         {MAKE_MODELS_PATH, "--out", "@", "--house-density"},
         "",
         density + "needs a value, an integer 1..64\n" + modelsUsage},
        {"models_stray_argument", {MAKE_MODELS_PATH, "16"}, "", modelsUsage},
    };
    char pattern[] = "/tmp/layercd-tools-XXXXXX";
    const std::string scratch = mkdtemp(pattern);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own path, so a file written for one cannot make another's path exist.
        const std::string poses = scratch + "/" + c.name + ".txt";
        // For an empty text no file is made, which is what the missing-file case needs.
        if (!c.poses.empty()) std::ofstream(poses) << c.poses;
        std::vector<std::string> args;
        for (const std::string& a : c.args) args.push_back(Expand(a, poses));
        const ToolRun run = RunTool(args, scratch);
        // The status, both streams and the full text are compared, so an extra line of output
        // fails the case too.
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "") << "nothing run, nothing answered";
        EXPECT_EQ(run.err, Expand(c.err, poses));
        // Where no pose file was written, "@" names nothing and must still name nothing: an
        // output directory there would mean the tool wrote before refusing.
        if (c.poses.empty()) EXPECT_FALSE(std::filesystem::exists(poses));
    }
    std::filesystem::remove_all(scratch);
}

// A shader that does not link stops the program before anything is drawn or answered, and the
// message names the program; it never starts with a pass that cannot draw.
TEST(ProgramStart, AProgramThatDoesNotLinkStopsStartUpAndIsNamed) {
    char pattern[] = "/tmp/layercd-start-XXXXXX";
    const std::string scratch = mkdtemp(pattern);
    namespace fs = std::filesystem;
    // The models are only read, so a link will do; its target is absolute because a relative one
    // would be looked up from the scratch directory.
    fs::create_directory_symlink(fs::absolute("models"), scratch + "/models");
    // The shaders are copied, not linked, because one of them is replaced below and the originals
    // must stay as they are.
    fs::copy("shaders", scratch + "/shaders", fs::copy_options::recursive);
    const std::string broken = scratch + "/shaders/CD/checkers/CheckerSh.frag";
    // The copy takes over the permissions of its source, so a read-only shader might not open for
    // writing; a new file does.
    fs::remove(broken);
    // The body is not valid GLSL, so the shader cannot compile and the program using it cannot
    // link.
    std::ofstream(broken) << "#version 130\nvoid main() { this is not GLSL }\n";
    const ToolRun run = RunTool({LAYERCD_PATH, "--data", scratch}, scratch);
    // A failed start has status 1, distinct from the 2 given for refused arguments.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("layercd cannot start"), std::string::npos) << run.err;
    // Only the beginning of the name is matched, so the check does not depend on how the message
    // continues after it.
    EXPECT_NE(run.err.find("shaders/CD/checkers/Checker"), std::string::npos) << run.err;
    fs::remove_all(scratch);
}

}  // namespace

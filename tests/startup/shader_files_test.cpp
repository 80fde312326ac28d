// Reading shader files: the order of the 44 reads, text as it lies in the file, the common
// sources joined in with each file's own line numbers, and the failures (missing, empty,
// broken sources) that start-up reports and survives.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/app_state.h"
#include "cd/cd_state.h"
#include "model/model_state.h"
#include "render/layers_inset.h"
#include "render/programs.h"
#include "render/render_state.h"
#include "render/text.h"

namespace fs = std::filesystem;

namespace {

// A scratch working directory with a copy of the shader tree; the test runs inside it.
class ScratchDir {
public:
    ScratchDir() {
        char pattern[] = "/tmp/layercd-shaders-XXXXXX";
        path_ = mkdtemp(pattern);
        old_ = fs::current_path();
        fs::copy(old_ / "shaders", path_ / "shaders", fs::copy_options::recursive);
        fs::current_path(path_);
    }
    ~ScratchDir() {
        fs::current_path(old_);
        fs::remove_all(path_);
    }
    void Write(const std::string& relative, const std::string& bytes) {
        std::ofstream out(path_ / relative, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

private:
    fs::path path_;
    fs::path old_;
};

std::string Slurp(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// (source string, line) of every error in a report, as Mesa writes them: "0:12(5): error".
std::set<std::pair<int, int>> ErrorPlaces(const std::string& report) {
    std::set<std::pair<int, int>> places;
    const std::regex place(R"((\d+):(\d+)\(\d+\): error)");
    for (auto it = std::sregex_iterator(report.begin(), report.end(), place);
         it != std::sregex_iterator(); ++it) {
        places.insert({std::stoi((*it)[1]), std::stoi((*it)[2])});
    }
    return places;
}

int LineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

GLint LinkStatus(GLuint program) {
    GLint linked = -1;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    return linked;
}

// Each program of the set reads its vertex shader, then its fragment shader, once, in the
// order the set is built, and nothing else under shaders/ (the common files aside).
TEST(ShaderFiles, EachProgramReadsItsPairOnceVertexFirst) {
    ScratchDir scratch;
    const int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    // Listed before the first watch, so that listing them is no read.
    std::vector<std::filesystem::path> folders;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("shaders")) {
        if (entry.is_directory() && entry.path().filename() != "common")
            folders.push_back(entry.path());
    }
    std::map<int, std::string> dirs;
    for (const std::filesystem::path& folder : folders) {
        const std::string dir = std::filesystem::relative(folder, "shaders").string() + "/";
        const int wd = inotify_add_watch(watch, folder.c_str(), IN_OPEN);
        ASSERT_GE(wd, 0) << dir;
        dirs[wd] = dir;
    }
    // The program set is built again to watch its reads; the handles the other tests use stay.
    std::vector<GLuint> saved;
    for (const LoadedProgram& p : LoadedPrograms) saved.push_back(*p.handle);
    BuildPrograms();
    for (size_t i = 0; i < saved.size(); ++i) *LoadedPrograms[i].handle = saved[i];

    std::vector<std::string> opened;
    alignas(inotify_event) char buffer[1 << 16];
    for (;;) {
        const ssize_t got = read(watch, buffer, sizeof(buffer));
        if (got <= 0) break;
        for (char* p = buffer; p < buffer + got;) {
            auto* event = reinterpret_cast<inotify_event*>(p);
            const std::string file = dirs[event->wd] + (event->len ? event->name : "");
            // Each file is opened twice in a row (its length, then its text): count it once.
            if (event->len && (opened.empty() || opened.back() != file)) opened.push_back(file);
            p += sizeof(inotify_event) + event->len;
        }
    }
    close(watch);
    std::vector<std::string> expected;
    for (const LoadedProgram& p : LoadedPrograms) {
        const std::string relative = p.stem.substr(p.stem.rfind("shaders/") + 8);
        expected.push_back(relative + "Sh.vert");
        expected.push_back(relative + "Sh.frag");
    }
    EXPECT_EQ(expected.size(), 2 * saved.size());
    EXPECT_EQ(opened, expected);
}

TEST(ShaderFiles, TextComesBackAsItLiesIncludingCrLf) {
    ScratchDir scratch;
    const std::string crlf = "#version 130\r\n// a comment\r\nvoid main() {}\r\n";
    scratch.Write("crlf.txt", crlf);
    char* text = ReadTextFile("crlf.txt");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), crlf);
    delete[] text;
    scratch.Write("one.txt", "x");
    text = ReadTextFile("one.txt");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), "x");
    delete[] text;
}

TEST(ShaderFiles, MissingEmptyOrNotARegularFileGivesNull) {
    ScratchDir scratch;
    EXPECT_EQ(ReadTextFile("no-such-file.vert"), nullptr);
    EXPECT_EQ(ReadTextFile(nullptr), nullptr);
    scratch.Write("empty.vert", "");
    EXPECT_EQ(ReadTextFile("empty.vert"), nullptr);
    // A directory seeks to a huge length; a pipe without a writer would block its reader.
    fs::create_directory("dir.vert");
    EXPECT_EQ(ReadTextFile("dir.vert"), nullptr);
    ASSERT_EQ(mkfifo("pipe.vert", 0600), 0);
    EXPECT_EQ(ReadTextFile("pipe.vert"), nullptr);
}

TEST(ShaderFiles, CrLfShadersCompileAndLink) {
    ScratchDir scratch;
    std::string vert = Slurp("shaders/Render/MrgSh.vert");
    std::string frag = Slurp("shaders/Render/MrgSh.frag");
    auto toCrLf = [](std::string s) {
        std::string out;
        for (char c : s) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return out;
    };
    scratch.Write("shaders/Render/CrLfSh.vert", toCrLf(vert));
    scratch.Write("shaders/Render/CrLfSh.frag", toCrLf(frag));
    GLuint program = 0;
    LoadProgram("CrLf", "Render/", &program);
    EXPECT_EQ(LinkStatus(program), GL_TRUE);
}

TEST(ShaderFiles, FailuresAreReportedWithTheFileAndStartUpGoesOn) {
    ScratchDir scratch;
    scratch.Write("shaders/Render/BrokenSh.vert", "void main() { nonsense; }\n");
    scratch.Write("shaders/Render/BrokenSh.frag", "");
    fs::create_directory("shaders/Render/FolderSh.vert");
    GLuint program = 0;
    ::testing::internal::CaptureStderr();
    LoadProgram("Folder", "Render/", &program);
    const GLuint folder = program;
    LoadProgram("Broken", "Render/", &program);
    LoadProgram("Absent", "Render/", &program);
    const std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("shaders/Render/FolderSh.vert: missing or empty shader file (cannot "
                          "open: Is a directory)"),
              std::string::npos)
        << report;
    EXPECT_NE(folder, 0u);
    EXPECT_EQ(LinkStatus(folder), GL_FALSE);
    EXPECT_NE(report.find("shaders/Render/BrokenSh.vert: compile failed"), std::string::npos)
        << report;
    EXPECT_NE(report.find("nonsense"), std::string::npos) << "driver log is shown: " << report;
    EXPECT_NE(report.find("shaders/Render/BrokenSh.frag: missing or empty shader file (the file "
                          "is empty)"),
              std::string::npos);
    EXPECT_NE(report.find("shaders/Render/AbsentSh.vert: missing or empty shader file (cannot "
                          "open: No such file or directory)"),
              std::string::npos);
    EXPECT_NE(report.find("shaders/Render/Absent: link failed"), std::string::npos);
    EXPECT_NE(program, 0u) << "the failed program is still stored";
    EXPECT_EQ(LinkStatus(program), GL_FALSE);
}

// The driver compiles each file behind its stage's common source, yet its messages must
// count the lines of the file: the common source's length, the version and precision lines
// put in front, a #version of the file's own, #extension lines and CR/LF ends all shift them.
TEST(ShaderFiles, CompileErrorsPointAtTheLineOfTheirOwnFile) {
    struct Case {
        const char* label;
        const char* text;
        int line;
    };
    const Case cases[] = {
        {"no header", "// the body\nvoid main() {\n    nonsense;\n}\n", 3},
        {"error on the first line", "nonsense;\nvoid main() {}\n", 1},
        {"extension kept in front",
         "#extension GL_ARB_explicit_attrib_location : enable\n// body\n\n"
         "void main() { nonsense; }\n",
         4},
        {"a version of the file's own gives way", "#version 130\nvoid main() { nonsense; }\n", 2},
        {"comment before the version",
         "// a file comment\n#version 130\nvoid main() { nonsense; }\n", 3},
        {"CR/LF line ends", "// c\r\n\r\nvoid main() {\r\n    nonsense;\r\n}\r\n", 4},
    };
    ScratchDir scratch;
    scratch.Write("shaders/Render/LineSh.vert", Slurp("shaders/Render/MrgSh.vert"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        scratch.Write("shaders/Render/LineSh.frag", c.text);
        GLuint program = 0;
        ::testing::internal::CaptureStderr();
        LoadProgram("Line", "Render/", &program);
        const std::string report = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(report.find("shaders/Render/LineSh.frag: compile failed"), std::string::npos)
            << report;
        const std::set<std::pair<int, int>> expected = {{0, c.line}};
        EXPECT_EQ(ErrorPlaces(report), expected) << report;
    }
}

TEST(ShaderFiles, ErrorsInTheCommonSourcePointAtItsLineAndName) {
    ScratchDir scratch;
    const std::string common = Slurp("shaders/common/fragment.glsl");
    ASSERT_FALSE(common.empty());
    scratch.Write("shaders/common/fragment.glsl", common + "nonsense;\n");
    GLuint program = 0;
    ::testing::internal::CaptureStderr();
    LoadProgram("Mrg", "Render/", &program);
    const std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("shaders/Render/MrgSh.frag: compile failed (in the log, source 0 is "
                          "this file, 1 is shaders/common/fragment.glsl)"),
              std::string::npos)
        << report;
    const std::set<std::pair<int, int>> expected = {{1, LineCount(common) + 1}};
    EXPECT_EQ(ErrorPlaces(report), expected) << report;
    EXPECT_EQ(report.find("MrgSh.vert"), std::string::npos) << "the vertex stage is whole";
    EXPECT_EQ(LinkStatus(program), GL_FALSE);
}

TEST(ShaderFiles, MissingCommonSourceIsReportedAndNothingLinks) {
    ScratchDir scratch;
    fs::remove("shaders/common/vertex.glsl");
    GLuint program = 0;
    ::testing::internal::CaptureStderr();
    LoadProgram("VisFront", "CD/front/", &program);
    const std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("shaders/common/vertex.glsl: missing or empty shader file"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("shaders/CD/front/VisFrontSh.vert: compile failed"), std::string::npos)
        << "the body cannot compile without it: " << report;
    EXPECT_EQ(LinkStatus(program), GL_FALSE);
}

}  // namespace

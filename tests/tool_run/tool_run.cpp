/*
 * Runs a command in a forked child and hands back its exit status and both output streams as
 * strings. RunTool and RunShell differ in what they exec and in who owns the scratch directory;
 * RunChild does the rest and reads the files after the wait.
 */
#include "tool_run.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {

// Forks; the child sends its output and errors to the files and calls exec, the parent
// waits for it and reads them.
template <typename Exec>
ToolRun RunChild(const std::string& outPath, const std::string& errPath, Exec exec) {
    const pid_t child = fork();
    if (child == 0) {
        if (!std::freopen(outPath.c_str(), "w", stdout) ||
            !std::freopen(errPath.c_str(), "w", stderr)) {
            // _exit skips the exit handlers and the stdio buffers that the fork copied from the
            // parent.
            _exit(127);
        }
        exec();
        // Reached only when exec fails, since a successful one never returns; the caller then sees
        // status 127, not -1.
        _exit(127);
    }
    ToolRun run;
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
    }
    run.out = Slurp(outPath);
    run.err = Slurp(errPath);
    return run;
}

}  // namespace

ToolRun RunTool(const std::vector<std::string>& args, const std::string& scratch) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return RunChild(scratch + "/out", scratch + "/err", [&] { execv(argv[0], argv.data()); });
}

ToolRun RunShell(const std::string& command) {
    // A writable array, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/layercd-run-XXXXXX";
    const std::string scratch = mkdtemp(pattern);
    const ToolRun run = RunChild(scratch + "/out", scratch + "/err", [&] {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    });
    std::filesystem::remove_all(scratch);
    return run;
}

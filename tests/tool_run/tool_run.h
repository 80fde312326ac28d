// A tool run as the tests see it: the command in a child process, its standard output and
// error caught in files, its exit status.
#pragma once

#include <string>
#include <vector>

struct ToolRun {
    int status = -1;  // the exit status, -1 when it did not exit (a signal)
    std::string out;
    std::string err;
};

// The whole file, or empty.
std::string Slurp(const std::string& path);
// Runs argv[0] with the arguments, its output and errors in files of the scratch directory.
ToolRun RunTool(const std::vector<std::string>& args, const std::string& scratch);
// Runs a shell command line, its output and errors in files of a scratch directory of its own.
ToolRun RunShell(const std::string& command);

/*
 * Prints load messages and stage lines through C stdio, and supplies the clock reading a caller
 * takes before a stage and passes back as since.
 */
#include "model/load_messages.h"

#include <chrono>
#include <cstdio>

void PrintLoadMessage(const char* message) {
    std::printf("%s\n", message);
    std::fflush(stdout);
}

void ReportLoadProblem(const std::string& path, const std::string& reason) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), reason.c_str());
    std::fflush(stderr);
}

double LoadClockSeconds() {
    using Clock = std::chrono::steady_clock;
    // Counted from the clock's own epoch, so only differences between readings mean anything.
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

void ReportLoadStage(const std::string& path, const std::string& what, double since) {
    std::fprintf(stderr, "%s: %s (%.1f s)\n", path.c_str(), what.c_str(),
                 LoadClockSeconds() - since);
    std::fflush(stderr);
}

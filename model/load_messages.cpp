#include "model/load_messages.h"

#include <cstdio>

void PrintLoadMessage(const char* message) {
    std::printf("%s\n", message);
    std::fflush(stdout);
}

void ReportLoadProblem(const std::string& path, const std::string& reason) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), reason.c_str());
    std::fflush(stderr);
}

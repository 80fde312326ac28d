#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "reference/poses.h"

bool ParseRefPose(const std::string& line, RefPose& pose) {
    float values[33];
    int count = 0;
    const char* p = line.c_str();
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
        if (*p == '\0') break;
        if (count == 33) return false;
        char* end = nullptr;
        values[count] = std::strtof(p, &end);
        if (end == p) return false;
        p = end;
        ++count;
    }
    if (count != 17 && count != 33) return false;
    const int frame = static_cast<int>(values[0]);
    if (static_cast<float>(frame) != values[0] || frame < 1 || frame > RefFrameCount) {
        return false;
    }
    pose.frame = frame;
    for (int i = 0; i < 16; ++i) pose.model[i] = values[1 + i];
    pose.hasView = count == 33;
    for (int i = 0; i < 16; ++i) pose.view[i] = pose.hasView ? values[17 + i] : 0.0f;
    return true;
}

std::string FormatRefPose(const RefPose& pose) {
    std::string line = std::to_string(pose.frame);
    char number[32];
    for (int i = 0; i < 16; ++i) {
        std::snprintf(number, sizeof(number), " %.9g", pose.model[i]);
        line += number;
    }
    for (int i = 0; pose.hasView && i < 16; ++i) {
        std::snprintf(number, sizeof(number), " %.9g", pose.view[i]);
        line += number;
    }
    return line;
}

bool ReadRefPoses(const std::string& path, std::vector<RefPose>& poses) {
    std::ifstream file(path);
    if (!file) {
        std::fprintf(stderr, "%s: cannot open\n", path.c_str());
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        RefPose pose;
        if (!ParseRefPose(line, pose)) {
            std::fprintf(stderr, "%s:%d: not a pose (frame 1-48 and 16 or 32 floats)\n",
                         path.c_str(), number);
            return false;
        }
        poses.push_back(pose);
    }
    return true;
}

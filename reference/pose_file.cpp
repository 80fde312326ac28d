/*
 * Converts poses between text lines and RefPose, and reads files of such lines. ParseRefPose
 * collects and checks all the numbers before it touches the pose, so a refused line leaves the
 * caller's pose unchanged. FormatRefPose writes the same order, so its finite output can be parsed
 * again.
 */
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "reference/poses.h"

bool ParseRefPose(const std::string& line, RefPose& pose, std::string* problem) {
    std::string ignored;
    std::string& why = problem != nullptr ? *problem : ignored;
    float values[33];
    int count = 0;
    const char* p = line.c_str();
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
        // A note after the numbers (a tool's answer beside its pose) is not the pose's.
        if (*p == '\0' || *p == '#') break;
        // Tested before the store, since a 34th number would land past the end of values.
        if (count == 33) {
            why = "more than 33 numbers";
            return false;
        }
        char* end = nullptr;
        values[count] = std::strtof(p, &end);
        // strtof leaves end at the start when it converts nothing; without this exit the loop
        // would never advance.
        if (end == p) {
            why = "word " + std::to_string(count + 1) + " is not a number";
            return false;
        }
        p = end;
        ++count;
    }
    if (count != 17 && count != 33) {
        why = std::to_string(count) + " numbers, not 17 or 33";
        return false;
    }
    // Compared as a float first: a value beyond int, or NaN, must not reach the conversion.
    const float frame = values[0];
    // Written as a negated range so that NaN, which fails every comparison, is refused too; 2.5
    // passes the range and fails the floor test.
    if (!(frame >= 1.0f && frame <= static_cast<float>(RefFrameCount)) ||
        frame != std::floor(frame)) {
        why = "the frame is not an integer in 1.." + std::to_string(RefFrameCount);
        return false;
    }
    for (int i = 1; i < count; ++i) {
        // Text such as 1e99 overflows to infinity in strtof and is caught here.
        if (!std::isfinite(values[i])) {
            why = "number " + std::to_string(i + 1) + " is not finite";
            return false;
        }
    }
    pose.frame = static_cast<int>(frame);
    // Number 0 is the frame, 1 to 16 the model matrix and 17 to 32 the view.
    for (int i = 0; i < 16; ++i) pose.model[i] = values[1 + i];
    pose.hasView = count == 33;
    for (int i = 0; i < 16; ++i) pose.view[i] = pose.hasView ? values[17 + i] : 0.0f;
    return true;
}

std::string FormatRefPose(const RefPose& pose) {
    std::string line = std::to_string(pose.frame);
    char number[32];
    for (int i = 0; i < 16; ++i) {
        // Nine significant digits are enough to get the identical float back.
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
        std::fprintf(stderr, "%s: cannot open: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    std::string line;
    // Skipped lines are counted too, so the message gives the line's real place in the file.
    for (int number = 1; std::getline(file, line); ++number) {
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        RefPose pose;
        std::string problem;
        if (!ParseRefPose(line, pose, &problem)) {
            std::fprintf(stderr,
                         "%s:%d: not a pose (%s): a frame 1-48 and 16 or 32 finite floats\n",
                         path.c_str(), number, problem.c_str());
            return false;
        }
        // Poses are appended, and those read before a bad line stay in the vector.
        poses.push_back(pose);
    }
    return true;
}

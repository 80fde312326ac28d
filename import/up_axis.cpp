#include "up_axis.h"

#include <cmath>

glm::mat3 UpAxisRotation(const UpAxis& up) {
    // Columns are the images of the file's x, y and z.
    const bool negative = up.negative;
    const float s = negative ? -1.0f : 1.0f;
    switch (up.axis) {
        case 0:  // x up: a quarter turn about z
            return glm::mat3(glm::vec3(0, s, 0), glm::vec3(-s, 0, 0), glm::vec3(0, 0, 1));
        case 2:  // z up: a quarter turn about x, so z goes to y and y to -z
            return glm::mat3(glm::vec3(1, 0, 0), glm::vec3(0, 0, -s), glm::vec3(0, s, 0));
        default:
            if (!negative) return glm::mat3(1.0f);
            return glm::mat3(glm::vec3(1, 0, 0), glm::vec3(0, -1, 0), glm::vec3(0, 0, -1));
    }
}

bool ParseUpAxis(const std::string& text, UpAxis* up) {
    std::string t = text;
    bool negative = false;
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
        negative = t[0] == '-';
        t = t.substr(1);
    }
    if (t.size() != 1) return false;
    const char c = static_cast<char>(t[0] | 0x20);
    if (c < 'x' || c > 'z') return false;
    up->axis = c - 'x';
    up->negative = negative;
    return true;
}

std::string UpAxisName(const UpAxis& up) {
    return std::string(up.negative ? "-" : "") + static_cast<char>('x' + up.axis);
}

glm::mat3 YawRotation(double degrees) {
    const double a = degrees * 3.14159265358979323846 / 180.0;
    const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
    return glm::mat3(glm::vec3(c, 0, -s), glm::vec3(0, 1, 0), glm::vec3(s, 0, c));
}

// make_models: writes the default elephant and house models.
//   make_models [--out DIR]   the full set into DIR (default "models")
//   make_models --small DIR   the small set for tests into DIR
//   --house-density N         the house with N (1..64) times the points over the same surfaces,
//                             to measure what the collision test's cost follows; the elephant
//                             frames are the same at any N, and N = 1 is the default house.
#include <cstdio>
#include <cstring>
#include <string>

#include "house_cloud.h"
#include "model_set.h"

namespace {

int Usage(const std::string& problem) {
    if (!problem.empty()) std::fprintf(stderr, "make_models: %s\n", problem.c_str());
    std::fprintf(stderr, "usage: make_models [--out DIR | --small DIR] [--house-density N]\n");
    return 2;
}

// Digits only: "4.0", "+4", " 4" or "4x" are refused rather than read as 4.
bool ParseDensity(const char* text, int& density) {
    size_t length = std::strlen(text);
    if (length == 0 || length > 2) return false;
    density = 0;
    for (size_t k = 0; k < length; ++k) {
        if (text[k] < '0' || text[k] > '9') return false;
        density = density * 10 + (text[k] - '0');
    }
    return density >= 1 && density <= kMaxHouseDensity;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = "models";
    ModelDetail detail = ModelDetail::kFull;
    int density = 1;
    for (int i = 1; i < argc; ++i) {
        bool out = std::strcmp(argv[i], "--out") == 0;
        bool small = std::strcmp(argv[i], "--small") == 0;
        if ((out || small) && i + 1 < argc) {
            dir = argv[++i];
            detail = small ? ModelDetail::kSmall : ModelDetail::kFull;
        } else if (std::strcmp(argv[i], "--house-density") == 0) {
            const std::string range = "an integer 1.." + std::to_string(kMaxHouseDensity);
            if (i + 1 >= argc) return Usage("--house-density needs a value, " + range);
            const char* value = argv[++i];
            if (!ParseDensity(value, density))
                return Usage("--house-density \"" + std::string(value) + "\" is not " + range);
        } else {
            return Usage("");
        }
    }
    return WriteModelSet(dir, detail, density) ? 0 : 1;
}

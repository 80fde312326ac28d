// make_models: writes the default elephant and house models.
//   make_models [--out DIR]   the full set into DIR (default "models")
//   make_models --small DIR   the small set for tests into DIR
#include <cstdio>
#include <cstring>
#include <string>

#include "model_set.h"

int main(int argc, char** argv) {
    std::string dir = "models";
    ModelDetail detail = ModelDetail::kFull;
    for (int i = 1; i < argc; ++i) {
        bool out = std::strcmp(argv[i], "--out") == 0;
        bool small = std::strcmp(argv[i], "--small") == 0;
        if ((out || small) && i + 1 < argc) {
            dir = argv[++i];
            detail = small ? ModelDetail::kSmall : ModelDetail::kFull;
        } else {
            std::printf("usage: make_models [--out DIR | --small DIR]\n");
            return 2;
        }
    }
    return WriteModelSet(dir, detail) ? 0 : 1;
}

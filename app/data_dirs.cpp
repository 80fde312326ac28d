/*
 * Works out the path prefixes for models/ and shaders/ and stores them in ModelDataDir and
 * ShaderDataDir. TakeDataOption yields the directory that FindDataDirs accepts as its first
 * argument; without one, each prefix comes from a search. A prefix is empty or ends in a slash, so
 * a relative name can be appended directly.
 */
#include "app/data_dirs.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "model/model_state.h"
#include "render/render_state.h"

#ifndef LAYERCD_SOURCE_ROOT
#define LAYERCD_SOURCE_ROOT ""
#endif

const char* const BuildSourceRoot = LAYERCD_SOURCE_ROOT;

bool TakeDataOption(int* argc, char** argv, std::string* dataDir) {
    dataDir->clear();
    bool taken = false;
    bool ok = true;
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        // A trailing --data or a second one fails this test and is kept like an unknown word,
        // which makes the result false.
        if (std::strcmp(argv[i], "--data") == 0 && i + 1 < *argc && !taken) {
            *dataDir = argv[++i];
            taken = true;
            ok = ok && !dataDir->empty();
        } else {
            argv[kept++] = argv[i];
            ok = false;
        }
    }
    *argc = kept;
    // For prog --data d x, argv becomes prog, x, null with argc 2, and the result is false.
    argv[kept] = nullptr;
    return ok;
}

namespace {

// Empty when path is a directory, else why not.
std::string NotADirectory(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return std::string("cannot open: ") + std::strerror(errno);
    return S_ISDIR(info.st_mode) ? std::string() : std::strerror(ENOTDIR);
}

// An empty string stays empty: adding a slash would turn the working directory into the file
// system root.
std::string WithSlash(const std::string& dir) {
    return dir.empty() || dir.back() == '/' ? dir : dir + "/";
}

// The directory `name` (models or shaders) is taken in: "" for the working directory.
std::string FindDataDir(const char* name, const std::string& sourceRoot) {
    if (NotADirectory(name).empty()) return std::string();
    const std::string root = WithSlash(sourceRoot);
    // An empty root would only repeat the working-directory check above.
    if (!root.empty() && NotADirectory(root + name).empty()) {
        std::fprintf(stderr, "layercd: no %s/ in the working directory; reading %s%s/\n", name,
                     root.c_str(), name);
        return root;
    }
    std::fprintf(stderr, "layercd: no %s/ in the working directory%s%s%s\n", name,
                 root.empty() ? "" : " nor in ", root.c_str(), root.empty() ? "" : name);
    return std::string();
}

}  // namespace

bool FindDataDirs(const std::string& dataDir, const std::string& sourceRoot) {
    if (!dataDir.empty()) {
        const std::string problem = NotADirectory(dataDir);
        if (!problem.empty()) {
            std::fprintf(stderr, "layercd: --data %s: %s\n", dataDir.c_str(), problem.c_str());
            return false;
        }
        ModelDataDir = WithSlash(dataDir);
        ShaderDataDir = WithSlash(dataDir);
        return true;
    }
    ModelDataDir = FindDataDir("models", sourceRoot);
    ShaderDataDir = FindDataDir("shaders", sourceRoot);
    return true;
}

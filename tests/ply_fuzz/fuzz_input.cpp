/*
 * Gives the fuzz targets scratch files named by process and turns a broken promise into an abort.
 */
#include "fuzz_input.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

std::string FuzzScratchPath(const char* name) {
    const char* dir = getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + name + "_" + std::to_string(getpid());
}

bool WriteFuzzInput(const std::string& path, const uint8_t* data, size_t size) {
    // Mode "wb" truncates, so a shorter input leaves no tail of a longer one before it.
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    fwrite(data, 1, size, file);
    fclose(file);
    return true;
}

void FuzzCheck(const char* fuzzer, bool ok, const char* promise) {
    if (ok) return;
    fprintf(stderr, "%s: broken: %s\n", fuzzer, promise);
    abort();
}

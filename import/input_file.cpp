#include "input_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

bool ReadFileStart(const std::string& path, char* start, size_t size, size_t* got,
                   std::string* error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        *error = path + ": a directory, not a file";
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        *error = path + ": " + std::strerror(errno);
        return false;
    }
    *got = std::fread(start, 1, size, file);
    std::fclose(file);
    if (*got == 0) {
        *error = path + ": the file is empty";
        return false;
    }
    return true;
}

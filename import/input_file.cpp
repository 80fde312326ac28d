/*
 * Reads input files in binary, either their leading bytes or the whole, and turns each failure
 * into a reason the caller can print.
 */
#include "input_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

bool ReadFileStart(const std::string& path, char* start, size_t size, size_t* got,
                   std::string* error) {
    std::error_code ec;
    // The error_code form does not throw; if the check itself fails, fopen below gives the reason.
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

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* reason) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        *reason = std::strerror(errno);
        return false;
    }
    uint8_t chunk[1 << 16];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes->insert(bytes->end(), chunk, chunk + got);
    // fread returns 0 both at the end and on an error, so ferror tells them apart, and it must run
    // before fclose. Bytes read before an error stay in *bytes.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) *reason = "read error";
    return !failed;
}

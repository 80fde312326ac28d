/*
 * Turns a directory or a shell pattern into the ordered list of files of an animation. Both ways
 * of naming the files feed one list, which is then sorted by NaturalLess, so the frame order does
 * not depend on how the files were found.
 */
#include "frame_list.h"

#include <glob.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <cctype>
#include <filesystem>
#include <system_error>

// Walks both names together, comparing a run of digits as one number where both have one and
// single characters elsewhere.
bool NaturalLess(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool da = std::isdigit(static_cast<unsigned char>(a[i])) != 0;
        const bool db = std::isdigit(static_cast<unsigned char>(b[j])) != 0;
        if (da && db) {
            size_t ei = i, ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
            // Compare the numbers without their leading zeros: by length, then digit by digit.
            size_t si = i, sj = j;
            while (si + 1 < ei && a[si] == '0') ++si;
            while (sj + 1 < ej && b[sj] == '0') ++sj;
            // With the zeros gone the longer run is the larger number: frame_2 precedes frame_10
            // as 1 < 2 digits. Nothing is converted to an integer, so long runs cannot overflow.
            if (ei - si != ej - sj) return ei - si < ej - sj;
            const int c = a.compare(si, ei - si, b, sj, ej - sj);
            if (c != 0) return c < 0;
            i = ei;
            j = ej;
        } else {
            if (a[i] != b[j]) return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
    // Reached by names that differ only in leading zeros, like f01 and f1. The plain comparison
    // puts f01 first, so only identical names count as equal.
    return a < b;
}

bool ListFrameFiles(const std::string& spec, std::vector<std::string>* files, std::string* error) {
    files->clear();
    std::error_code ec;
    if (std::filesystem::is_directory(spec, ec)) {
        Assimp::Importer importer;
        for (const auto& entry : std::filesystem::directory_iterator(spec, ec)) {
            if (!entry.is_regular_file(ec)) continue;
            const std::string extension = entry.path().extension().string();
            // The importer is here just to be asked which extensions Assimp reads; no file is
            // opened with it.
            if (!extension.empty() && importer.IsExtensionSupported(extension))
                files->push_back(entry.path().string());
        }
        if (ec) {
            *error = spec + ": " + ec.message();
            return false;
        }
        if (files->empty()) {
            *error = spec + ": the directory holds no mesh files";
            return false;
        }
    } else {
        glob_t found;
        const int result = glob(spec.c_str(), 0, nullptr, &found);
        if (result == 0)
            for (size_t i = 0; i < found.gl_pathc; ++i) {
                // A pattern can match directories too; they are passed over.
                if (std::filesystem::is_regular_file(found.gl_pathv[i], ec))
                    files->push_back(found.gl_pathv[i]);
            }
        globfree(&found);
        if (files->empty()) {
            *error = spec + ": no such directory, and no file matches it as a pattern";
            return false;
        }
    }
    // Needed for both branches: a directory is listed in no set order, and glob's own order puts
    // frame_10 before frame_2.
    std::sort(files->begin(), files->end(), NaturalLess);
    return true;
}

/*
 * Builds the complete set in a scratch directory, then swaps it into the target by renames.
 * WriteAll does the slow, failure-prone writing without touching existing models; WriteImportedSet
 * creates the directories, exchanges old and new, rolls back the frames if a rename fails, and
 * clears up.
 */
#include "set_write.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "ply_write.h"

namespace fs = std::filesystem;

namespace {

// Adds to *bytes without resetting it, so the caller must zero it first. A false return may leave
// some files in temp, which the caller removes.
bool WriteAll(const fs::path& temp, const ImportedElephant& elephant,
              const std::vector<float>& housePoints, const std::vector<uint8_t>& colors,
              size_t* bytes, std::string* error) {
    std::error_code ec;
    fs::create_directory(temp / "elephant", ec);
    if (ec) {
        *error = (temp / "elephant").string() + ": " + ec.message();
        return false;
    }
    std::vector<std::string> poseBytes(elephant.positions.size());
    for (int f = 0; f < kImportFrameCount; ++f) {
        const int pose = elephant.frameSource[f];
        // Frames that share a pose share its bytes: an empty string marks a pose not yet encoded.
        // With a single pose the encoding runs once, yet each frame still gets its own file.
        if (poseBytes[pose].empty())
            poseBytes[pose] =
                ElephantPlyBytes(elephant.positions[pose], elephant.normals[pose], elephant.faces);
        char name[32];
        std::snprintf(name, sizeof name, "elephant-%02d.ply", f + 1);
        const fs::path path = temp / "elephant" / name;
        if (!WriteFileBytes(path.string(), poseBytes[pose])) {
            *error = path.string() + ": " + std::strerror(errno);
            return false;
        }
        *bytes += poseBytes[pose].size();
    }
    // The loader exchanges y and z: the file keeps the height in z.
    std::vector<float> file(housePoints);
    // Swapped in a copy, as the caller's points stay y up: (1, 2, 3) is stored as (1, 3, 2).
    for (size_t i = 0; i + 2 < file.size(); i += 3) std::swap(file[i + 1], file[i + 2]);
    const std::string house = ColoredPointsPlyBytes(file, colors, kImportGray);
    const fs::path path = temp / "HangHausPolished.ply";
    if (!WriteFileBytes(path.string(), house)) {
        *error = path.string() + ": " + std::strerror(errno);
        return false;
    }
    *bytes += house.size();
    return true;
}

}  // namespace

bool WriteImportedSet(const std::string& dir, const ImportedElephant& elephant,
                      const std::vector<float>& housePoints, const std::vector<uint8_t>& colors,
                      size_t* bytes, std::string* error) {
    *bytes = 0;
    std::error_code ec;
    const fs::path root(dir);
    // Noted before the directory is created, so that a failed run removes the root only if it was
    // not there before.
    const bool existed = fs::exists(root, ec);
    fs::create_directories(root, ec);
    if (ec) {
        *error = dir + ": " + ec.message();
        return false;
    }
    std::string pattern = (root / ".import-XXXXXX").string();
    if (!mkdtemp(&pattern[0])) {
        *error = dir + ": " + std::strerror(errno);
        return false;
    }
    const fs::path temp(pattern);
    bool ok = WriteAll(temp, elephant, housePoints, colors, bytes, error);
    if (ok) {
        // Frames first, then the house, each by a rename within one file system.
        const fs::path frames = root / "elephant", old = temp / "replaced-elephant";
        const bool hadFrames = fs::exists(frames, ec);
        // The old frames are moved aside rather than deleted: that frees the name for the new
        // directory and keeps them for the rollback. Each later rename runs only while ec is
        // clear.
        if (hadFrames) fs::rename(frames, old, ec);
        if (!ec) fs::rename(temp / "elephant", frames, ec);
        if (!ec) fs::rename(temp / "HangHausPolished.ply", root / "HangHausPolished.ply", ec);
        if (ec) {
            *error = dir + ": cannot move the new files into place: " + ec.message();
            std::error_code ignored;
            // The house file is renamed last, so on any failure here the previous one is still in
            // place and putting back the old frames restores the matching pair.
            if (hadFrames && fs::exists(old, ignored)) {
                fs::remove_all(frames, ignored);
                fs::rename(old, frames, ignored);
            }
            ok = false;
        }
    }
    // After a successful swap this also deletes the replaced frames, which lie inside temp.
    fs::remove_all(temp, ec);
    if (!ok && !existed) fs::remove_all(root, ec);
    return ok;
}

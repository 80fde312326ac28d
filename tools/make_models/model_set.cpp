/*
 * Turns the generated models into PLY files: the elephant is built once and written frame by
 * frame, then the house is built and written as one file. A failure at any step returns false at
 * once and leaves the files already written in place.
 */
#include "model_set.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "elephant_model.h"
#include "house_cloud.h"
#include "model/ply_write.h"

bool WriteModelSet(const std::string& dir, ModelDetail detail, int house_density) {
    std::filesystem::path root(dir);
    std::filesystem::path frames = root / "elephant";
    std::error_code error;
    // Makes the root as well, being the parent of frames; a directory that already exists is not
    // an error.
    std::filesystem::create_directories(frames, error);
    if (error) {
        std::printf("Cannot create %s: %s\n", frames.string().c_str(), error.message().c_str());
        return false;
    }

    ElephantModel elephant = MakeElephant(detail);
    size_t elephant_bytes = 0;
    for (int f = 0; f < kElephantFrameCount; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "elephant-%02d.ply", f + 1);
        std::string path = (frames / name).string();
        const ElephantFrame& frame = elephant.frames[f];
        // Positions and normals belong to the frame, but the face list is shared, so vertex k must
        // be the same corner in every frame.
        std::string bytes = ElephantPlyBytes(frame.positions, frame.normals, elephant.faces);
        if (!WriteFileBytes(path, bytes)) {
            std::printf("Cannot write %s\n", path.c_str());
            return false;
        }
        elephant_bytes += bytes.size();
    }
    std::printf("%s/elephant-01.ply ... elephant-%02d.ply: %d vertices, %zu faces, %zu bytes\n",
                frames.string().c_str(), kElephantFrameCount, elephant.vertex_count,
                elephant.faces.size() / 3, elephant_bytes);

    std::vector<HousePoint> house = MakeHouse(detail, house_density);
    std::string house_path = (root / "HangHausPolished.ply").string();
    std::string bytes = HousePlyBytes(house);
    if (!WriteFileBytes(house_path, bytes)) {
        std::printf("Cannot write %s\n", house_path.c_str());
        return false;
    }
    std::printf("%s: %zu points, %zu bytes\n", house_path.c_str(), house.size(), bytes.size());
    return true;
}

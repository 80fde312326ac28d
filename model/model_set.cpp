/*
 * Gathers the house points, their grid, the elephant frames and the faces into one ModelSet of
 * read-only arrays, either borrowed from the program's globals or owned by the set. LoadModelSet
 * reads the files, brings the house to y up and hands the arrays to MakeModelSet. That drops
 * non-finite points before it builds the grid, so grid and points agree on indices.
 */
#include "model/model_set.h"

#include <cmath>
#include <cstdio>

#include "model/model_geometry.h"
#include "model/model_state.h"
#include "model/models.h"

// The program's arrays live until the process ends: the set only points at them.
template <typename T>
static std::shared_ptr<const T> Borrow(const T& value) {
    // The aliasing constructor with an empty owner counts and deletes nothing, so copies of this
    // pointer do not keep value alive.
    return std::shared_ptr<const T>(std::shared_ptr<const T>(), &value);
}

ModelSet ProgramModelSet() {
    return ModelSet{Borrow(HHPositions), Borrow(HHGrid), Borrow(ElephFramePositions),
                    Borrow(ElephFaces), ElephStatic};
}

static std::shared_ptr<const HouseGrid> GridOf(const std::vector<float>& points,
                                               const std::vector<float>& radii) {
    auto grid = std::make_shared<HouseGrid>();
    BuildHouseGrid(points, radii, static_cast<int>(points.size() / 3), grid.get());
    return grid;
}

ModelSet MakeModelSet(std::vector<float> housePoints, std::vector<std::vector<float>> frames,
                      std::vector<int32_t> faces, std::vector<float> radii) {
    const size_t n = housePoints.size() / 3;
    // Radii of any other length are replaced as a whole, so radii[i] exists for every point below.
    if (radii.size() != n) radii.assign(n, HHPointRadius);
    // Compacts in place: kept never passes i, so no unread point is overwritten. If point 1 of
    // three is dropped, point 2 and its radius move to slot 1.
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i) {
        const float* p = &housePoints[3 * i];
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) continue;
        for (int a = 0; a < 3; ++a) housePoints[3 * kept + a] = p[a];
        radii[kept] = radii[i];
        ++kept;
    }
    housePoints.resize(3 * kept);
    radii.resize(kept);
    ModelSet set;
    // Built before the next line moves the points out of housePoints.
    set.houseGrid = GridOf(housePoints, radii);
    set.housePoints = std::make_shared<const std::vector<float>>(std::move(housePoints));
    set.elephFrames = std::make_shared<const std::vector<std::vector<float>>>(std::move(frames));
    set.elephFaces = std::make_shared<const std::vector<int32_t>>(std::move(faces));
    return set;
}

bool LoadModelSet(const std::string& houseFile, const std::vector<std::string>& frameFiles,
                  ModelSet* set) {
    if (frameFiles.empty()) {
        std::fprintf(stderr, "%s: no elephant frame files given\n", houseFile.c_str());
        return false;
    }
    std::vector<float> house, radii;
    if (!ReadHouseFile(houseFile, &house, nullptr, &radii)) return false;
    ExchangeYZ(house);
    std::vector<float> positions, normals;
    std::vector<int32_t> faces;
    if (!ReadElephFirstFrame(frameFiles[0], &positions, &normals, &faces)) return false;
    std::vector<std::vector<float>> frames{positions};
    const bool still = frameFiles.size() > 1 && IsStaticElephSet(frameFiles[1]);
    for (size_t f = 1; f < frameFiles.size() && !still; ++f) {
        ReadElephFrame(frameFiles[f], &positions, &normals);
        frames.push_back(positions);
    }
    *set = MakeModelSet(std::move(house), std::move(frames), std::move(faces), std::move(radii));
    // MakeModelSet leaves this false, so it is set afterwards.
    set->elephStatic = still;
    return true;
}

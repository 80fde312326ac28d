#include <algorithm>
#include <cstdio>
#include <vector>

#include "model/model_geometry.h"
#include "model/models.h"
#include "ply.h"
#include "reference/reference.h"

std::vector<std::string> RefElephFramePaths(const std::string& dir) {
    std::vector<std::string> paths;
    for (int f = 1; f <= RefFrameCount; ++f) paths.push_back(dir + ElephFrameFileName(f));
    return paths;
}

// Positions of the "vertex" element (and, when faces is given, the first three corners of
// every face); false with a message when the file gives none.
static bool ReadPositions(const std::string& path, std::vector<float>& positions,
                          std::vector<int32_t>* faces) {
    const PlyHeader header = ReadPlyHeader(path.c_str());
    if (header.error != NNP_READ_OK) {
        std::fprintf(stderr, "%s: not a readable PLY file\n", path.c_str());
        return false;
    }
    const int vertexCount = ElementCount(header, "vertex");
    const int faceCount = faces ? ElementCount(header, "face") : 0;
    if (vertexCount <= 0 || (faces && faceCount <= 0)) {
        std::fprintf(stderr, "%s: no %s\n", path.c_str(), vertexCount <= 0 ? "vertex" : "face");
        return false;
    }
    positions.assign(3 * static_cast<size_t>(vertexCount), 0.0f);
    std::vector<PlyTarget> vertexTargets = {
        MakeFloatTarget(NNP_POSITION, positions.data(), 3, vertexCount)};
    std::vector<PlyTarget> faceTargets;
    if (faces) {
        faces->assign(3 * static_cast<size_t>(faceCount), 0);
        faceTargets.push_back(MakeIntTarget(NNP_VERTEX_INDICES, faces->data(), 3, faceCount));
    }
    if (!ReadPlyData(path.c_str(), vertexTargets, faceTargets)) {
        std::fprintf(stderr, "%s: unreadable element data\n", path.c_str());
        return false;
    }
    return true;
}

bool LoadRefScene(const std::string& houseFile, const std::vector<std::string>& frameFiles,
                  RefScene& scene) {
    scene = RefScene();
    if (frameFiles.empty()) {
        std::fprintf(stderr, "no elephant frame files given\n");
        return false;
    }
    std::vector<float> house;
    if (!ReadPositions(houseFile, house, nullptr)) return false;
    ExchangeYZ(house);

    std::vector<float> first;
    if (!ReadPositions(frameFiles[0], first, &scene.elephTriangles)) return false;
    scene.housePoints = std::move(house);
    scene.elephFrames.push_back(std::move(first));
    for (size_t f = 1; f < frameFiles.size(); ++f) {
        std::vector<float> frame = scene.elephFrames.back();
        std::vector<float> read;
        if (ReadPositions(frameFiles[f], read, nullptr)) {
            std::copy(read.begin(), read.begin() + std::min(read.size(), frame.size()),
                      frame.begin());
        }
        scene.elephFrames.push_back(std::move(frame));
    }
    return true;
}

bool LoadRefModels(const std::string& dir, RefScene& scene) {
    const std::string root = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    return LoadRefScene(root + "HangHausPolished.ply", RefElephFramePaths(root + "elephant/"),
                        scene);
}

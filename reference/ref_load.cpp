/*
 * Loads the reference scene from a house file and elephant frame files, turning a folder into the
 * list of paths and the loaded models into a scene.
 */
#include "model/model_set.h"
#include "model/models.h"
#include "reference/reference.h"

std::vector<std::string> RefElephFramePaths(const std::string& dir) {
    std::vector<std::string> paths;
    for (int f = 1; f <= RefFrameCount; ++f) paths.push_back(dir + ElephFrameFileName(f));
    return paths;
}

bool LoadRefScene(const std::string& houseFile, const std::vector<std::string>& frameFiles,
                  RefScene& scene) {
    // Cleared first, so a failed load leaves an empty scene, not the previous one.
    scene = RefScene();
    ModelSet set;
    if (!LoadModelSet(houseFile, frameFiles, &set)) return false;
    scene = MakeRefScene(std::move(set));
    return true;
}

bool LoadRefModels(const std::string& dir, RefScene& scene) {
    const std::string root = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    return LoadRefScene(root + "HangHausPolished.ply", RefElephFramePaths(root + "elephant/"),
                        scene);
}

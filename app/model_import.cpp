/*
 * Turns the command line's import options into an ImportRequest, and that request into loader data
 * in GivenModelData. The options must be taken first, since the request they fill decides whether
 * an import runs and what it reads. GivenModelData is written only after ImportModels succeeds, so
 * a failed import leaves it untouched.
 */
#include "app/model_import.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "import/set_write.h"
#include "model/model_files.h"
#include "model/models.h"
#include "render/camera.h"
#include "render/render_state.h"

bool TakeImportOptions(int* argc, char** argv, ImportRequest* request, std::string* problem) {
    int kept = 1;
    bool ok = true;
    for (int i = 1; i < *argc; ++i) {
        const std::string option = argv[i];
        if (option == "--units") {
            request->units = true;
            continue;
        }
        // An option in last place has no value: it is not offered to TakeImportOption and stays in
        // argv.
        const char* value = i + 1 < *argc ? argv[i + 1] : nullptr;
        const int taken = value ? TakeImportOption(option, value, request, problem) : 0;
        if (taken != 0) {
            // Nonzero means the option and its value are consumed, negative that they were bad.
            // The scan goes on after a bad one, and ok stays false.
            ok = ok && taken > 0;
            ++i;
            continue;
        }
        argv[kept++] = argv[i];
    }
    *argc = kept;
    argv[kept] = nullptr;
    return ok;
}

bool ImportRequested(const ImportRequest& request) {
    // A lone --units counts as a request too, although it names no file.
    return !request.meshPath.empty() || !request.framesSpec.empty() || !request.cloudPath.empty() ||
           request.units;
}

bool ImportGivenModels(ImportRequest request) {
    request.startPose = StartElephPose();
    request.splatRadiusCap = CheckerRatio;
    std::string error;
    const bool hasMesh = !request.meshPath.empty() || !request.framesSpec.empty();
    if (!hasMesh && !request.cloudPath.empty()) {
        // The cloud is placed around the default elephant, as the program will show it.
        std::vector<float> normals;
        std::vector<int32_t> faces;
        if (!ReadElephFirstFrame(ElephFirstFrameFile(), &request.defaultElephantFrame, &normals,
                                 &faces)) {
            std::fprintf(stderr, "layercd: %s: the default elephant, needed to place %s\n",
                         ElephFirstFrameFile().c_str(), request.cloudPath.c_str());
            return false;
        }
    }
    ImportedModels models;
    if (!ImportModels(request, &models, &error)) {
        std::fprintf(stderr, "layercd: %s\n", error.c_str());
        return false;
    }
    if (models.hasHouse) {
        // As the loader would read them from an imported set's file: z up, colours as bytes.
        const size_t n = models.housePoints.size() / 3;
        std::vector<float>& positions = GivenModelData.housePositions;
        std::vector<uint8_t>& colors = GivenModelData.houseColors;
        // The move empties housePoints, so the point count n is taken before it.
        positions = std::move(models.housePoints);
        GivenModelData.houseRadii = std::move(models.radii);
        for (size_t i = 0; i < n; ++i) std::swap(positions[3 * i + 1], positions[3 * i + 2]);
        // Four bytes a point: the loop below writes the first three, and the fourth stays 255.
        colors.assign(4 * n, 255);
        // Colours count only when there are exactly three per point; otherwise every point is
        // gray.
        const bool colored = models.colors.size() == 3 * n;
        for (size_t i = 0; i < n; ++i)
            for (int k = 0; k < 3; ++k)
                colors[4 * i + k] = colored ? models.colors[3 * i + k] : kImportGray;
        std::vector<uint8_t>().swap(models.colors);
    }
    if (models.hasElephant) {
        const ImportedElephant& elephant = models.elephant;
        for (int f = 0; f < kImportFrameCount; ++f) {
            // Frames may share a source: if frameSource[5] is 0, entry 5 is a copy of
            // positions[0].
            GivenModelData.elephPositions.push_back(elephant.positions[elephant.frameSource[f]]);
            GivenModelData.elephNormals.push_back(elephant.normals[elephant.frameSource[f]]);
        }
        GivenModelData.elephFaces = elephant.faces;
    }
    return true;
}

// libFuzzer target: any bytes, written as the house file and as elephant frame 1, through the
// loaders' header checks and data reading (LoadHH, LoadElephFirstFrame, then LoadElephFrame on
// the same file as a later frame). Whatever a loader keeps must be finite and sized by its
// counts, and frame 1's faces must index its vertices.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "model/model_state.h"
#include "model/models.h"

namespace {

// A models/ directory of this process whose frame 1 is a link to its house file.
const std::string& DataDir() {
    static const std::string dir = [] {
        const std::string root = FuzzScratchPath("model_fuzz") + "/";
        namespace fs = std::filesystem;
        fs::create_directories(fs::path(root + ElephFirstFramePath).parent_path());
        fs::remove(root + ElephFirstFramePath);
        fs::create_symlink(fs::absolute(root + HHModelPath), root + ElephFirstFramePath);
        return root;
    }();
    return dir;
}

// Stops the run on a broken promise, naming it (the loaders' own output is closed while fuzzing,
// the fuzzer's report is not).
void Check(bool ok, const char* promise) {
    FuzzCheck("model_fuzz", ok, promise);
}

bool AllFinite(const std::vector<float>& values) {
    for (float v : values) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

void ForgetModels() {
    HHPointCount = 0;
    HHPositions.clear();
    HHColors.clear();
    ElephVertexCount = 0;
    ElephFaceCount = 0;
    ElephPositions.clear();
    ElephNormals.clear();
    ElephFaces.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string house = DataDir() + HHModelPath;
    if (!WriteFuzzInput(house, data, size)) return 0;
    ModelDataDir = DataDir();
    ForgetModels();

    const bool houseLoaded = LoadHH();
    const size_t points = static_cast<size_t>(HHPointCount);
    Check(HHPointCount >= 0 && (houseLoaded || HHPointCount == 0),
          "a refused house keeps no points");
    Check(HHPositions.size() == 3 * points && HHColors.size() == 4 * points,
          "house arrays sized by the count");
    Check(AllFinite(HHPositions), "house values finite");

    const bool frameLoaded = LoadElephFirstFrame();
    const int nv = ElephVertexCount;
    Check(frameLoaded == (nv > 0), "frame 1 loaded when it keeps vertices");
    if (!frameLoaded) return 0;
    const size_t vertices = static_cast<size_t>(nv);
    Check(ElephPositions.size() == 3 * vertices && ElephNormals.size() == 3 * vertices,
          "frame 1 arrays sized by the count");
    Check(AllFinite(ElephPositions) && AllFinite(ElephNormals), "frame 1 values finite");
    Check(ElephFaceCount >= 0 && ElephFaces.size() == 3 * static_cast<size_t>(ElephFaceCount),
          "frame 1 faces sized by the count");
    for (int32_t corner : ElephFaces) Check(corner >= 0 && corner < nv, "faces index the vertices");

    // The same file as a later frame: it may still be refused (a skipped face list counts its
    // char count byte unsigned, a read one signed), but never writes beyond frame 1's vertices
    // nor leaves a value that is not finite.
    LoadElephFrame((DataDir() + ElephFirstFramePath).c_str());
    Check(ElephVertexCount == nv && ElephPositions.size() == 3 * vertices,
          "a later frame keeps frame 1's count");
    Check(AllFinite(ElephPositions) && AllFinite(ElephNormals), "a later frame's values finite");
    return 0;
}

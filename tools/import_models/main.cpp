// import_models: makes a model set for the program from any mesh and any point cloud.
//   import_models --mesh FILE [--frames DIR_OR_PATTERN] --cloud FILE [--out DIR]
//                 [--up AXIS] [--yaw DEG] [--cloud-up AXIS] [--scale S] [--floor H]
// Reads everything first and writes only when all of it is usable; prints what it did.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cloud_place.h"
#include "cloud_read.h"
#include "frame_list.h"
#include "mesh_build.h"
#include "mesh_read.h"
#include "set_write.h"
#include "start_check.h"

namespace {

const char kUsage[] =
    "usage: import_models --mesh FILE [--frames DIR_OR_PATTERN] --cloud FILE [--out DIR]\n"
    "                     [--up AXIS] [--yaw DEG] [--cloud-up AXIS] [--scale S] [--floor H]\n"
    "  --mesh FILE      the elephant's replacement: OBJ, PLY, STL, glTF, FBX, ... (Assimp)\n"
    "  --frames SPEC    an animation: a directory of mesh files or a pattern like 'walk_*.obj',\n"
    "                   in name order, each with the vertices of the mesh (--mesh may be left\n"
    "                   out: the first frame is the mesh); fewer than 48 repeat in order\n"
    "  --cloud FILE     the house's replacement: a PLY or PCD point cloud\n"
    "  --out DIR        where the model set goes (default models)\n"
    "  --up AXIS        the mesh file's up axis: x, y, z, -x, -y or -z (default y)\n"
    "  --yaw DEG        turn the mesh about its up axis so that it faces +z (default 0)\n"
    "  --cloud-up AXIS  the cloud file's up axis (default z)\n"
    "  --scale S        world units per cloud file unit (default: fit the house's box)\n"
    "  --floor H        the cloud's floor height along its up axis (default: found)\n";

int Usage(const char* problem) {
    if (problem) std::fprintf(stderr, "import_models: %s\n", problem);
    std::fputs(kUsage, stderr);
    return 2;
}

bool ParseNumber(const char* text, double* out) {
    char* end = nullptr;
    *out = std::strtod(text, &end);
    return end != text && *end == '\0' && std::isfinite(*out);
}

int Fail(const std::string& error) {
    std::fprintf(stderr, "import_models: %s\n", error.c_str());
    std::fprintf(stderr, "import_models: nothing written\n");
    return 1;
}

}  // namespace

// Inputs of this many points or triangles and more are big: the import names its stages.
constexpr size_t kBigInput = 1000000;

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    std::string meshPath, framesSpec, cloudPath, outDir = "models";
    MeshOptions meshOptions;
    CloudOptions cloudOptions;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") return Usage(nullptr);
        if (i + 1 >= argc) return Usage(("missing value after " + option).c_str());
        const char* value = argv[++i];
        double number = 0;
        if (option == "--mesh") {
            meshPath = value;
        } else if (option == "--frames") {
            framesSpec = value;
        } else if (option == "--cloud") {
            cloudPath = value;
        } else if (option == "--out") {
            outDir = value;
        } else if (option == "--up" || option == "--cloud-up") {
            if (!ParseUpAxis(value, option == "--up" ? &meshOptions.up : &cloudOptions.up))
                return Usage(("bad axis for " + option + ": " + value).c_str());
        } else if (option == "--yaw" && ParseNumber(value, &number)) {
            meshOptions.yawDegrees = number;
        } else if (option == "--scale" && ParseNumber(value, &number) && number > 0) {
            cloudOptions.scale = number;
        } else if (option == "--floor" && ParseNumber(value, &number)) {
            cloudOptions.floorGiven = true;
            cloudOptions.floor = number;
        } else {
            return Usage(("bad option or value: " + option + " " + value).c_str());
        }
    }
    if (meshPath.empty() && framesSpec.empty()) return Usage("give --mesh or --frames");
    if (cloudPath.empty()) return Usage("give --cloud");

    std::string error;
    if (!MayWriteSet(outDir, &error)) return Fail(error);

    // The series: the mesh first (faces, scale, placement), then the poses shown.
    std::vector<std::string> names;
    if (!meshPath.empty()) names.push_back(meshPath);
    size_t seriesFiles = 0, skippedFrames = 0;
    if (!framesSpec.empty()) {
        std::vector<std::string> frames;
        if (!ListFrameFiles(framesSpec, &frames, &error)) return Fail(error);
        if (frames.size() > kImportFrameCount) {
            skippedFrames = frames.size() - kImportFrameCount;
            frames.resize(kImportFrameCount);
        }
        seriesFiles = frames.size();
        names.insert(names.end(), frames.begin(), frames.end());
    }
    const int firstPose = !meshPath.empty() && !framesSpec.empty() ? 1 : 0;
    std::vector<ImportedMesh> series(names.size());
    for (size_t s = 0; s < names.size(); ++s)
        if (!ReadMeshFile(names[s], &series[s], &error)) return Fail(error);

    // Big inputs take seconds per stage: each is named on standard error as it ends.
    bool big = false;
    auto stage = [&](const char* what) {
        if (!big) return;
        const double at =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::fprintf(stderr, "import_models: %s (%.1f s)\n", what, at);
    };
    for (const ImportedMesh& m : series) big = big || m.triangles.size() >= 3 * kBigInput;
    stage("mesh read");
    ImportedCloud cloud;
    if (!ReadCloudFile(cloudPath, &cloud, &error)) return Fail(error);
    big = big || PointCount(cloud) >= kBigInput;
    stage("cloud read");

    ImportedElephant elephant;
    MeshReport mesh;
    if (!BuildElephant(series, names, firstPose, meshOptions, &elephant, &mesh, &error))
        return Fail(error);
    std::printf("mesh %s: %zu vertices, %zu triangles", names[0].c_str(), mesh.weldedVertices,
                mesh.fileTriangles - mesh.droppedTriangles);
    if (mesh.droppedTriangles) std::printf(" (%zu degenerate left out)", mesh.droppedTriangles);
    if (mesh.boundaryEdges)
        std::printf("; open: %zu boundary edges\n", mesh.boundaryEdges);
    else
        std::printf("; closed\n");
    std::printf(
        "elephant: %d vertices, %zu triangles (edges up to %.2f), normals %s%s%s; scale %.6g, "
        "up %s, yaw %g; box (%.3f, %.3f, %.3f) .. (%.3f, %.3f, %.3f)\n",
        elephant.vertexCount, elephant.faces.size() / 3, kImportMaxEdge,
        mesh.normalsFromFile ? "from the file" : "computed",
        mesh.normalsFlipped ? " (turned outward)" : "",
        mesh.windingFlipped ? ", faces rewound outward" : "", mesh.scale,
        UpAxisName(meshOptions.up).c_str(), meshOptions.yawDegrees, mesh.boundsMin[0],
        mesh.boundsMin[1], mesh.boundsMin[2], mesh.boundsMax[0], mesh.boundsMax[1],
        mesh.boundsMax[2]);
    if (seriesFiles == 0) {
        std::printf("frames: the one pose in all %d, written once (a static elephant)\n",
                    kImportFrameCount);
    } else {
        std::printf("frames: %zu poses in order, repeated to fill %d", seriesFiles,
                    kImportFrameCount);
        if (skippedFrames) std::printf(" (%zu more files left out)", skippedFrames);
        std::printf("\n");
    }

    const size_t farPoints = LeaveOutFarPoints(&cloud);
    std::printf("cloud %s: %zu points", cloudPath.c_str(), PointCount(cloud));
    if (cloud.nonFinite)
        std::printf(", %zu dropped for NaN or infinite coordinates (as floats)", cloud.nonFinite);
    if (farPoints)
        std::printf(
            ", %zu left out for lying far from all others (beyond the size of the "
            "cloud's bulk)",
            farPoints);
    std::printf(", %s\n", cloud.colors.empty() ? "no colours (grey)" : "colours from the file");
    const StartSpace start = ElephantStartSpace(elephant.positions[0]);
    CloudPlacement place;
    if (!PlaceCloud(cloud, cloudOptions, start, &place, &error)) return Fail(error);
    std::printf(
        "house: scale %.6g, up %s, floor at file height %.6g (%s %zu points); box x %.3f .. "
        "%.3f, height %.3f .. %.3f, depth %.3f .. %.3f",
        place.scale, UpAxisName(cloudOptions.up).c_str(), place.floor,
        cloudOptions.floorGiven
            ? "given, layer of"
            : (place.floorFound ? "dense layer of" : "no dense layer; lowest of"),
        place.floorPoints, place.boxMin.x, place.boxMax.x, place.boxMin.y, place.boxMax.y,
        place.boxMin.z, place.boxMax.z);
    if (place.moved.x != 0 || place.moved.y != 0)
        std::printf("; moved by (%.2f, %.2f) from the middle to free the start", place.moved.x,
                    place.moved.y);
    std::printf("\n");

    stage("elephant built, cloud placed");
    const std::vector<float> world = PlacedPoints(cloud, place);
    const RefAnswer answer = StartPoseAnswer(world, elephant.positions[0], elephant.faces);
    if (!answer.collide) {
        if (answer.clearance >= RefFarClearance)
            std::printf("start pose: stands free, no point within %.1f\n", RefExactMargin);
        else
            std::printf("start pose: stands free, clearance %.3f\n", answer.clearance);
    } else {
        std::printf(
            "start pose: WARNING: the elephant touches the cloud (clearance %.3f, %d points "
            "inside); try --floor, --scale or --cloud-up\n",
            answer.clearance, answer.insidePoints);
    }
    if (!place.startFree)
        std::printf("start pose: WARNING: no free spot on the floor in the start view was found\n");

    stage("start pose checked");
    size_t bytes = 0;
    int stale = 0;
    if (!WriteImportedSet(outDir, elephant, world, cloud.colors, &bytes, &error, &stale))
        return Fail(error);
    if (stale)
        std::printf("removed %d temporary director%s of killed runs from %s\n", stale,
                    stale == 1 ? "y" : "ies", outDir.c_str());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (elephant.positions.size() == 1) {
        std::printf(
            "wrote %s: HangHausPolished.ply and elephant/elephant-01.ply (a static elephant), "
            "%.1f MB, in %.1f s\n",
            outDir.c_str(), bytes / 1e6, seconds);
    } else {
        std::printf(
            "wrote %s: HangHausPolished.ply and elephant/elephant-01 ... %d.ply, %.1f MB, in "
            "%.1f s\n",
            outDir.c_str(), kImportFrameCount, bytes / 1e6, seconds);
    }
    return 0;
}

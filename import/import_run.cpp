/*
 * Turns the user's import options into the models that replace the elephant and the house, and
 * prints a report on the way. TakeImportOption fills an ImportRequest one option at a time;
 * ImportModels then carries it out. The mesh goes first, because its scale can set the cloud's
 * scale and its first frame gives the space that must stay free at the start. The cloud is then
 * read, rid of far points, turned, placed, and given splat radii and colours. Heights are handled
 * relative to the cloud's stored origin and shifted back for the report.
 */
#include "import/import_run.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "cloud/point_shading.h"
#include "cloud/point_spacing.h"
#include "import/cloud_read.h"
#include "import/frame_list.h"
#include "import/mesh_read.h"
#include "import/mesh_refuse.h"
#include "import/text_cloud_read.h"
#include "import/up_guess.h"
#include "model/models.h"

const char kImportOptionsUsage[] =
    "  --mesh FILE      the elephant's replacement: OBJ, PLY, STL, glTF, FBX, ... (Assimp)\n"
    "  --frames SPEC    an animation: a directory of mesh files or a pattern like 'walk_*.obj',\n"
    "                   in name order, each with the vertices of the mesh (--mesh may be left\n"
    "                   out: the first frame is the mesh); fewer than 48 repeat in order\n"
    "  --cloud FILE     the house's replacement: a PLY, PCD or LAS point cloud, or XYZ, PTS\n"
    "                   or CSV text (LAZ and E57: convert to LAS or PLY first)\n"
    "  --up AXIS        the mesh file's up axis: x, y, z, -x, -y or -z (default: guessed,\n"
    "                   else y)\n"
    "  --yaw DEG        turn the mesh about its up axis so that it faces +z (default 0)\n"
    "  --cloud-up AXIS  the cloud file's up axis (default: guessed, else z)\n"
    "  --scale S        world units per cloud file unit (default: fit the house's box)\n"
    "  --floor H        the cloud's floor height along its up axis (default: found)\n"
    "  --columns LIST   a text cloud's columns, e.g. x,y,z,i,r,g,b (_ skips one; default:\n"
    "                   from its header row, else guessed from the values)\n"
    "  --units          both files at their own scale: the mesh in the cloud's units\n"
    "  --mesh-scale S   with --units: cloud units per mesh unit (default 1)\n";

namespace {

// Inputs of this many points or triangles and more are big: the import names its stages.
constexpr size_t kBigInput = 1000000;

// The whole text must be one finite number: an empty text fails because strtod does not advance,
// "3m" because something is left over, and "nan" or "1e999" at the finite test.
bool ParseNumber(const char* text, double* out) {
    char* end = nullptr;
    *out = std::strtod(text, &end);
    return end != text && *end == '\0' && std::isfinite(*out);
}

}  // namespace

// Returns 1 when the option was taken, -1 with *problem when its value is bad, and 0 when the
// option is not one of these, so that the caller can tell an unknown option from a bad value.
int TakeImportOption(const std::string& option, const char* value, ImportRequest* request,
                     std::string* problem) {
    double number = 0;
    // Parsed up front for every option but consulted only by the numeric ones, so a file named 12
    // still works as a path.
    const bool numeric = value != nullptr && ParseNumber(value, &number);
    const std::string shown = option + " " + (value ? value : "");
    if (option == "--mesh") {
        request->meshPath = value;
    } else if (option == "--frames") {
        request->framesSpec = value;
    } else if (option == "--cloud") {
        request->cloudPath = value;
    } else if (option == "--up" || option == "--cloud-up") {
        // The upGiven flag set below is what stops the import from guessing the axis later.
        if (!ParseUpAxis(value, option == "--up" ? &request->mesh.up : &request->cloud.up)) {
            *problem = "bad axis for " + shown;
            return -1;
        }
        (option == "--up" ? request->mesh.upGiven : request->cloud.upGiven) = true;
    } else if (option == "--yaw") {
        // The comma expression sets the message first, then returns -1.
        if (!numeric) return *problem = "bad value: " + shown, -1;
        request->mesh.yawDegrees = number;
    } else if (option == "--scale" || option == "--mesh-scale") {
        // Zero is refused as well as negative values: a cloud scale of 0 means "fit the box", and
        // the mesh scale is divided by later.
        if (!numeric || !(number > 0)) return *problem = "bad value: " + shown, -1;
        (option == "--scale" ? request->cloud.scale : request->meshScale) = number;
    } else if (option == "--floor") {
        if (!numeric) return *problem = "bad value: " + shown, -1;
        // A flag of its own is needed because 0 is a valid floor height.
        request->cloud.floorGiven = true;
        request->cloud.floor = number;
    } else if (option == "--columns") {
        std::string reason;
        if (!ParseTextColumns(value, &request->read.columns, &reason)) {
            *problem = "bad --columns: " + reason;
            return -1;
        }
    } else {
        return 0;
    }
    return 1;
}

// Transforms every vertex and bounds the results, which gives a tighter box than turning the
// corners of the model's own box would.
StartSpace ElephantStartSpace(const std::vector<float>& frame, const glm::mat4& pose) {
    // The box starts inside out so that the first vertex sets both corners; an empty frame leaves
    // it that way.
    StartSpace space{glm::vec3(1e30f), glm::vec3(-1e30f)};
    for (size_t i = 0; i + 2 < frame.size(); i += 3) {
        const glm::vec3 w(pose * glm::vec4(frame[i], frame[i + 1], frame[i + 2], 1.0f));
        space.boxMin = glm::min(space.boxMin, w);
        space.boxMax = glm::max(space.boxMax, w);
    }
    return space;
}

namespace {

// "cloud: up y (guessed: a floor layer ...; --cloud-up z to override)": the axis taken for a
// file without an up option, why, and the option that changes it.
void PrintUpGuess(const char* what, const UpGuess& guess, const char* option) {
    // The default depends on the option: y for a mesh, z for a cloud.
    const UpAxis fallback = std::string(option) == "--up" ? UpAxis{1, false} : UpAxis{2, false};
    const bool isFallback =
        guess.up.axis == fallback.axis && guess.up.negative == fallback.negative;
    // The override offered: the default when the guess moved away from it, else the axes.
    const std::string other = isFallback ? "AXIS" : UpAxisName(fallback);
    // A cloud guessed as y up is offered "--cloud-up z"; one taken as z up is offered "--cloud-up
    // AXIS", since naming the default would change nothing.
    std::printf("%s: up %s (%s: %s; %s %s to override)\n", what, UpAxisName(guess.up).c_str(),
                guess.guessed ? "guessed" : "the default, no clear guess", guess.reason.c_str(),
                option, other.c_str());
}

// The mesh side: the series read and built into 48 frames, and its report lines.
bool ImportMesh(const ImportRequest& request, MeshOptions meshOptions, ImportedElephant* elephant,
                MeshReport* mesh, std::string* error) {
    // The series: the mesh first (faces, scale, placement), then the poses shown.
    std::vector<std::string> names;
    // The caller must have given a mesh or a series: names[0] is used below without a check. A
    // series that matches no file has already failed in ListFrameFiles.
    if (!request.meshPath.empty()) names.push_back(request.meshPath);
    size_t seriesFiles = 0, skippedFrames = 0;
    if (!request.framesSpec.empty()) {
        std::vector<std::string> frames;
        if (!ListFrameFiles(request.framesSpec, &frames, error)) return false;
        // Only as many files as there are frames can be shown. With 48 frames, a series of 60
        // files keeps the first 48 in name order and reports 12 left out.
        if (frames.size() > kImportFrameCount) {
            skippedFrames = frames.size() - kImportFrameCount;
            frames.resize(kImportFrameCount);
        }
        seriesFiles = frames.size();
        names.insert(names.end(), frames.begin(), frames.end());
    }
    // With both a mesh and a series, file 0 is not shown as a pose and the poses begin at 1. With
    // only one of them, file 0 is the mesh and the first pose at once.
    const int firstPose = !request.meshPath.empty() && !request.framesSpec.empty() ? 1 : 0;
    std::vector<ImportedMesh> series(names.size());
    for (size_t s = 0; s < names.size(); ++s) {
        if (!ReadMeshFile(names[s], &series[s], error)) return false;
        const std::string warning = FewFacesWarning(names[s], series[s]);
        if (!warning.empty()) std::printf("mesh %s\n", warning.c_str());
    }
    if (!meshOptions.upGiven) {
        // The mesh gives the up axis of the whole series: every pose stands as it does.
        const UpGuess guess = GuessMeshUp(series[0], names[0]);
        // meshOptions is this function's own copy, so the guess does not reach the request. It
        // must be set before BuildElephant, which gets the options with the axis in them.
        meshOptions.up = guess.up;
        PrintUpGuess("mesh", guess, "--up");
    }
    if (!BuildElephant(series, names, firstPose, meshOptions, elephant, mesh, error)) return false;
    std::printf("mesh %s: %zu vertices, %zu triangles", names[0].c_str(), mesh->weldedVertices,
                mesh->fileTriangles - mesh->droppedTriangles);
    if (mesh->droppedTriangles) std::printf(" (%zu degenerate left out)", mesh->droppedTriangles);
    if (mesh->boundaryEdges)
        std::printf("; open: %zu boundary edges\n", mesh->boundaryEdges);
    else
        std::printf("; closed\n");
    std::printf(
        "elephant: %d vertices, %zu triangles (edges up to %.2f), normals %s%s%s; scale %.6g, "
        "up %s, yaw %g; box (%.3f, %.3f, %.3f) .. (%.3f, %.3f, %.3f)\n",
        elephant->vertexCount, elephant->faces.size() / 3, kImportMaxEdge,
        mesh->normalsFromFile ? "from the file" : "computed",
        mesh->normalsFlipped ? " (turned outward)" : "",
        mesh->windingFlipped ? ", faces rewound outward" : "", mesh->scale,
        UpAxisName(meshOptions.up).c_str(), meshOptions.yawDegrees, mesh->boundsMin[0],
        mesh->boundsMin[1], mesh->boundsMin[2], mesh->boundsMax[0], mesh->boundsMax[1],
        mesh->boundsMax[2]);
    // Counts only files from the series, so a lone mesh gives 0 here even though it was read as
    // one file.
    if (seriesFiles == 0) {
        std::printf("frames: the one pose in all %d, written once (a static elephant)\n",
                    kImportFrameCount);
    } else {
        std::printf("frames: %zu poses in order, repeated to fill %d", seriesFiles,
                    kImportFrameCount);
        if (skippedFrames) std::printf(" (%zu more files left out)", skippedFrames);
        std::printf("\n");
    }
    return true;
}

// originHeight: the file coordinate along the up axis of the cloud's stored zero (survey files
// are stored relative to a point of their own), so that heights are reported as the file has them.
void PrintPlacement(const std::string& path, const ImportedCloud& cloud, size_t farPoints,
                    const CloudOptions& options, const CloudPlacement& place, double originHeight) {
    // The count is what remains after the non-finite and far points were taken out; those are
    // reported beside it.
    std::printf("cloud %s: %zu points", path.c_str(), PointCount(cloud));
    if (cloud.nonFinite)
        std::printf(", %zu dropped for NaN or infinite coordinates (as floats)", cloud.nonFinite);
    if (farPoints)
        std::printf(
            ", %zu left out for lying far from all others (beyond the size of the "
            "cloud's bulk)",
            farPoints);
    std::printf(", %s%s", cloud.colors.empty() ? "no colours" : "colours from the file",
                cloud.intensity.empty() ? "" : ", intensity");
    if (!cloud.description.empty()) std::printf("; %s", cloud.description.c_str());
    std::printf("\n");
    // place.floor is relative to the cloud's stored zero. With an origin height of 412 and a floor
    // at 1.5, the report says 413.5, the height the file itself has.
    std::printf(
        "house: scale %.6g, up %s, floor at file height %.6g (%s %zu points); box x %.3f .. "
        "%.3f, height %.3f .. %.3f, depth %.3f .. %.3f",
        place.scale, UpAxisName(options.up).c_str(), place.floor + originHeight,
        options.floorGiven ? "given, layer of"
                           : (place.floorFound ? "dense layer of" : "no dense layer; lowest of"),
        place.floorPoints, place.boxMin.x, place.boxMax.x, place.boxMin.y, place.boxMax.y,
        place.boxMin.z, place.boxMax.z);
    // The move is a pair of horizontal world distances, so its y member is the shift in depth, not
    // in height.
    if (place.moved.x != 0 || place.moved.y != 0)
        std::printf("; moved by (%.2f, %.2f) from the middle to free the start", place.moved.x,
                    place.moved.y);
    std::printf("\n");
    // The failed search is tested first, because startBeside only matters when a free spot was
    // found.
    if (!place.startFree)
        std::printf("start pose: WARNING: no free spot on the floor in the start view was found\n");
    else if (place.startBeside)
        std::printf(
            "start pose: no free spot on the cloud's floor in the start view; the elephant starts "
            "free of it, off the floor\n");
}

}  // namespace

// Each placed point's splat radius from its spacing, with the line that reports the rule.
static std::vector<float> SplatRadii(const std::vector<float>& world, float cap) {
    // The clock covers the measuring of the spacing, the time printed at the end of the line.
    const auto started = std::chrono::steady_clock::now();
    SplatRadiusReport splats;
    SplatRadiusRule rule;
    rule.maxRadius = cap;  // the collision balls stay within the tolerance
    // The points must already be placed: the radii are in world units, as are the cap and
    // HHPointRadius.
    std::vector<float> radii = SplatRadiiFromSpacing(world, rule, HHPointRadius, &splats);
    std::printf("splats: ");
    if (splats.fallback) {
        std::printf("%.4g each (too few distinct points to measure their spacing)", HHPointRadius);
    } else {
        std::printf(
            "radius from the spacing, median %.4g, floor %.4g (%zu points), cap %.4g (%zu "
            "points), in %.2f s",
            splats.median, splats.floor, splats.floored, splats.cap, splats.capped,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    }
    std::printf("\n");
    return radii;
}

// The result is built in a local and moved to *out at the very end, so a failure at any stage
// leaves the caller's models as they were.
bool ImportModels(const ImportRequest& request, ImportedModels* out, std::string* error) {
    // A series alone is enough, since its first file then serves as the mesh.
    const bool hasMesh = !request.meshPath.empty() || !request.framesSpec.empty();
    const bool hasCloud = !request.cloudPath.empty();
    if (request.units && !hasMesh) {
        *error = "--units: give --mesh too; the default elephant has no units of its own";
        return false;
    }
    // Both options would set the same number, so the pair is refused instead of letting one win
    // silently.
    if (request.units && request.cloud.scale > 0) {
        *error = "--units and --scale: with --units the mesh gives the cloud's scale";
        return false;
    }
    // The pose's own scale: world units per model unit.
    const double poseScale = glm::length(glm::vec3(request.startPose[0]));
    MeshOptions meshOptions = request.mesh;
    // With no cloud, a cloud unit counts as one world unit. The pose multiplies by its own scale
    // later, so that is divided out here: a mesh scale of 2 and a pose scale of 0.5 give 4, and 4
    // * 0.5 is 2 world units per mesh unit again.
    if (request.units && !hasCloud) meshOptions.scale = request.meshScale / poseScale;

    // Big inputs take seconds per stage: each is named on standard error as it ends.
    const auto started = std::chrono::steady_clock::now();
    bool big = false;
    // Captures big by reference, so the stages begin to show once a large input has been seen.
    auto stage = [&](const char* what) {
        if (!big) return;
        const double at =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::fprintf(stderr, "import: %s (%.1f s)\n", what, at);
    };
    ImportedModels result;
    result.startedAt = started;
    MeshReport mesh;
    // Has to come before the cloud, which needs mesh.scale under --units and the first frame for
    // the start space.
    if (hasMesh && !ImportMesh(request, meshOptions, &result.elephant, &mesh, error)) return false;
    result.hasElephant = hasMesh;
    // faces holds three indices per triangle, hence the factor of 3.
    big = hasMesh && result.elephant.faces.size() >= 3 * kBigInput;
    stage("mesh read and built");
    ImportedCloud cloud;
    if (hasCloud && !ReadCloudFile(request.cloudPath, request.read, &cloud, error)) return false;
    big = big || PointCount(cloud) >= kBigInput;
    stage("cloud read");

    if (hasCloud) {
        // Done before the axis is guessed and the cloud is placed, so that a stray point sways
        // neither.
        const size_t farPoints = LeaveOutFarPoints(&cloud);
        CloudOptions cloudOptions = request.cloud;
        if (!cloudOptions.upGiven) {
            const UpGuess guess = GuessCloudUp(cloud, cloud.format);
            cloudOptions.up = guess.up;
            PrintUpGuess("cloud", guess, "--cloud-up");
        }
        // A floor given in the file's coordinates, for a cloud stored relative to its origin.
        const double originHeight =
            (cloudOptions.up.negative ? -1 : 1) * cloud.origin[cloudOptions.up.axis];
        // Brings the user's height into the stored coordinates: 413.5 with an origin height of 412
        // becomes 1.5. For a negative up axis the origin's coordinate changes sign, as heights
        // along that axis do.
        if (cloudOptions.floorGiven) cloudOptions.floor -= originHeight;
        if (request.units) {
            // World units per mesh unit, divided by cloud units per mesh unit. With a pose scale
            // of 0.5, a mesh scale of 0.2 and a --mesh-scale of 0.001 (a mesh in millimetres, a
            // cloud in metres), this is 0.1 / 0.001 = 100 world units per cloud unit.
            cloudOptions.scale = poseScale * mesh.scale / request.meshScale;
            result.unitScale = cloudOptions.scale;
        }
        // Without a mesh of the user's, the space is measured on the default elephant's frame from
        // the request.
        const std::vector<float>& frame =
            hasMesh ? result.elephant.positions[0] : request.defaultElephantFrame;
        const StartSpace start = ElephantStartSpace(frame, request.startPose);
        CloudPlacement place;
        if (!PlaceCloud(cloud, cloudOptions, start, &place, error)) return false;
        // Must run before the colours are moved out below, since it reports whether the file had
        // any.
        PrintPlacement(request.cloudPath, cloud, farPoints, cloudOptions, place, originHeight);
        stage("cloud placed");
        result.housePoints = PlacedPoints(cloud, place);
        result.radii = SplatRadii(result.housePoints, request.splatRadiusCap);
        result.colors = std::move(cloud.colors);
        if (result.colors.empty()) {
            ShadeSource source;
            // Takes the placed points, where y is up whatever the file's axis was, so shading by
            // height follows the world's height.
            result.colors = ShadeCloud(result.housePoints, cloud.intensity, &source);
            std::printf(
                "colours: none in the file; shaded by %s, dark blue (low) to yellow (high)\n",
                source == ShadeSource::kIntensity ? "intensity" : "height");
        }
        result.hasHouse = true;
        stage("splat radii and colours");
    } else if (request.units) {
        result.unitScale = 1;
    }
    if (request.units)
        std::printf("units: 1 file unit = %.6g world units; a house splat is %.3g file units\n",
                    result.unitScale, HHPointRadius / result.unitScale);
    // Kept with the start time so that ImportStage can go on naming stages after this function has
    // returned.
    result.big = big;
    *out = std::move(result);
    return true;
}

// Counts from the start of ImportModels, not from the previous stage, so its times continue the
// ones printed there. Silent for small inputs.
void ImportStage(const ImportedModels& models, const char* what) {
    if (!models.big) return;
    const double at =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - models.startedAt).count();
    std::fprintf(stderr, "import: %s (%.1f s)\n", what, at);
}

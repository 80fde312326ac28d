#include <GL/glew.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "model/load_messages.h"
#include "model/model_files.h"
#include "model/model_state.h"
#include "model/models.h"
#include "ply.h"

int ElephFaceCount = 0;
std::vector<float> ElephPositions;
std::vector<float> ElephNormals;
std::vector<int32_t> ElephFaces;
std::vector<float> ElephRadii;
std::vector<std::vector<float>> ElephFramePositions;

std::string ElephFrameFileName(int frame) {
    char name[32];
    std::snprintf(name, sizeof(name), "elephant-%d%d.ply", frame / 10, frame % 10);
    return name;
}

std::string ElephFramePath(int frame) {
    // A relative frame directory lies where models/ was found, like frame 1.
    const std::string dir = ElephFrameDir[0] == '/' ? std::string() : ModelDataDir;
    return dir + ElephFrameDir + ElephFrameFileName(frame);
}

// A NaN or infinite position or normal would reach the splats and the collision layers: such
// a frame is refused like one that cannot be read.
static bool FrameIsFinite(const std::string& path, const std::vector<float>& positions,
                          const std::vector<float>& normals) {
    for (size_t i = 0; i < positions.size(); ++i) {
        if (std::isfinite(positions[i]) && std::isfinite(normals[i])) continue;
        PrintLoadMessage("Invalid file format");
        ReportLoadProblem(path, "vertex " + std::to_string(i / 3) +
                                    " has a coordinate or normal that is not finite");
        return false;
    }
    return true;
}

// A face with a corner outside the vertices would make the GL read outside the vertex
// buffers: it is dropped, the others keep their order. Returns the faces kept.
static int KeepFacesInside(const std::string& path, std::vector<int32_t>& faces, int vertexCount) {
    const size_t count = faces.size() / 3;
    size_t kept = 0;
    for (size_t f = 0; f < count; ++f) {
        const int32_t* corner = &faces[3 * f];
        bool inside = true;
        for (int k = 0; k < 3; ++k) inside = inside && corner[k] >= 0 && corner[k] < vertexCount;
        if (!inside) continue;
        std::copy(corner, corner + 3, &faces[3 * kept]);
        ++kept;
    }
    if (kept < count) {
        ReportLoadProblem(path, std::to_string(count - kept) + " of " + std::to_string(count) +
                                    " faces dropped: a vertex index is outside 0.." +
                                    std::to_string(vertexCount - 1));
    }
    faces.resize(3 * kept);
    return static_cast<int>(kept);
}

bool ReadElephFirstFrame(const std::string& path, std::vector<float>* positionsOut,
                         std::vector<float>* normalsOut, std::vector<int32_t>* facesOut) {
    PlyHeader header;
    int vertexCount = 0;
    if (!CheckVertexHeader(path, &vertexCount, &header)) return false;
    const int faceCount = ElementCount(header, "face");
    if (faceCount <= 0) {
        PrintLoadMessage("The file doesn't contain any face.");
        ReportLoadProblem(path, ElementProblem(header, "face"));
        return false;
    }
    std::vector<float> positions(3 * static_cast<size_t>(vertexCount), 0.0f);
    std::vector<float> normals(3 * static_cast<size_t>(vertexCount), 0.0f);
    std::vector<int32_t> faces(3 * static_cast<size_t>(faceCount), 0);
    std::vector<PlyTarget> vertexTargets = {FloatTarget(NNP_NORMAL, normals, 3),
                                            FloatTarget(NNP_POSITION, positions, 3)};
    std::vector<PlyTarget> faceTargets = {IntTarget(NNP_VERTEX_INDICES, faces, 3)};
    if (!ReadEveryRow(path, header, vertexTargets, faceTargets)) return false;
    if (!FrameIsFinite(path, positions, normals)) return false;
    KeepFacesInside(path, faces, vertexCount);
    *positionsOut = std::move(positions);
    *normalsOut = std::move(normals);
    *facesOut = std::move(faces);
    return true;
}

GivenModels GivenModelData;

// Frame f of the given elephant into the host arrays; false when none was given.
static bool TakeGivenFrame(int frame) {
    std::vector<std::vector<float>>& positions = GivenModelData.elephPositions;
    if (positions.size() < static_cast<size_t>(frame)) return false;
    ElephPositions = std::move(positions[frame - 1]);
    ElephNormals = std::move(GivenModelData.elephNormals[frame - 1]);
    if (frame == 48) {
        positions.clear();
        GivenModelData.elephNormals.clear();
    }
    return true;
}

bool IsStaticElephSet(const std::string& secondFramePath) {
    struct stat info;
    return stat(secondFramePath.c_str(), &info) != 0 && errno == ENOENT;
}

bool LoadElephFirstFrame() {
    if (GivenModelData.elephPositions.size() == 48) {
        ElephFaces = std::move(GivenModelData.elephFaces);
        GivenModelData.elephFaces.clear();
        TakeGivenFrame(1);
        ElephVertexCount = static_cast<int>(ElephPositions.size() / 3);
        ElephFaceCount = static_cast<int>(ElephFaces.size() / 3);
        return true;
    }
    if (!ReadElephFirstFrame(ElephFirstFrameFile(), &ElephPositions, &ElephNormals, &ElephFaces))
        return false;
    ElephVertexCount = static_cast<int>(ElephPositions.size() / 3);
    ElephFaceCount = static_cast<int>(ElephFaces.size() / 3);
    return true;
}

bool ReadElephFrame(const std::string& path, std::vector<float>* positionsInOut,
                    std::vector<float>* normalsInOut) {
    const int firstCount = static_cast<int>(positionsInOut->size() / 3);
    // Without frame 1 there are no rows to stage a later frame in.
    if (firstCount <= 0 || normalsInOut->size() != positionsInOut->size()) return false;
    PlyHeader header;
    int vertexCount = 0;
    if (!CheckVertexHeader(path, &vertexCount, &header)) return false;
    // Frame 1's faces index every frame's vertices: a frame of another count, laid over the
    // previous frame's rows or cut to frame 1's, would be drawn and tested as a mix of two
    // frames. It is refused like any damaged frame.
    if (vertexCount != firstCount) {
        PrintLoadMessage("Invalid file format");
        ReportLoadProblem(path, "has " + std::to_string(vertexCount) +
                                    " vertices where frame 1 has " + std::to_string(firstCount) +
                                    ": every frame moves the vertices of frame 1");
        return false;
    }
    std::vector<float> positions(3 * static_cast<size_t>(vertexCount), 0.0f);
    std::vector<float> normals(3 * static_cast<size_t>(vertexCount), 0.0f);
    std::vector<PlyTarget> vertexTargets = {FloatTarget(NNP_NORMAL, normals, 3),
                                            FloatTarget(NNP_POSITION, positions, 3)};
    std::vector<PlyTarget> noFaces;
    if (!ReadEveryRow(path, header, vertexTargets, noFaces)) return false;
    if (!FrameIsFinite(path, positions, normals)) return false;
    *positionsInOut = std::move(positions);
    *normalsInOut = std::move(normals);
    return true;
}

bool LoadElephFrame(const char* path) {
    if (ElephVertexCount <= 0) return false;
    return ReadElephFrame(path, &ElephPositions, &ElephNormals);
}

static void KeepFrameBounds(int frame) {
    float* low = ElephFrameBoundsMin[frame - 1];
    float* high = ElephFrameBoundsMax[frame - 1];
    for (int a = 0; a < 3; ++a) {
        low[a] = ElephVertexCount > 0 ? ElephPositions[a] : 0.0f;
        high[a] = low[a];
    }
    for (size_t i = 0; i + 2 < 3 * static_cast<size_t>(ElephVertexCount); i += 3) {
        for (int a = 0; a < 3; ++a) {
            low[a] = std::min(low[a], ElephPositions[i + a]);
            high[a] = std::max(high[a], ElephPositions[i + a]);
        }
    }
}

static void UploadFramePair(int frame) {
    KeepFrameBounds(frame);
    ElephFramePositions.resize(ElephStatic ? 1 : 48);
    ElephFramePositions[frame - 1] = ElephPositions;
    const GLsizeiptr bytes = 12 * static_cast<GLsizeiptr>(ElephVertexCount);
    glBindBuffer(GL_ARRAY_BUFFER, ElephFrameBuffers[frame - 1][0]);
    glBufferData(GL_ARRAY_BUFFER, bytes, ElephPositions.data(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, ElephFrameBuffers[frame - 1][1]);
    glBufferData(GL_ARRAY_BUFFER, bytes, ElephNormals.data(), GL_DYNAMIC_DRAW);
}

void UploadElephFrame(int frame) {
    if (!TakeGivenFrame(frame)) {
        const std::string path = ElephFramePath(frame);
        LoadElephFrame(path.c_str());
    }
    UploadFramePair(frame);
}

void CreateElephBuffers() {
    glGenVertexArrays(1, &ElephVao);
    GLuint names[98];
    glGenBuffers(98, names);
    for (int f = 0; f < 48; ++f) {
        ElephFrameBuffers[f][0] = names[2 * f];
        ElephFrameBuffers[f][1] = names[2 * f + 1];
    }
    ElephRadiusBuffer = names[96];
    ElephElementBuffer = names[97];
    glBindVertexArray(ElephVao);
    // Frames given in memory are all 48 of them, whatever files lie in the model directory.
    const bool given = GivenModelData.elephPositions.size() == 48;
    LoadElephFirstFrame();
    // A set with frame 1 alone is a mesh that does not move: every frame is frame 1, stored
    // and uploaded once (a missing later frame of an animation is refused as before).
    ElephStatic = !given && ElephVertexCount > 0 && IsStaticElephSet(ElephFramePath(2));
    UploadFramePair(1);
    if (ElephStatic) {
        glDeleteBuffers(94, names + 2);
        for (int f = 2; f <= 48; ++f) {
            ElephFrameBuffers[f - 1][0] = ElephFrameBuffers[0][0];
            ElephFrameBuffers[f - 1][1] = ElephFrameBuffers[0][1];
            std::copy(ElephFrameBoundsMin[0], ElephFrameBoundsMin[0] + 3,
                      ElephFrameBoundsMin[f - 1]);
            std::copy(ElephFrameBoundsMax[0], ElephFrameBoundsMax[0] + 3,
                      ElephFrameBoundsMax[f - 1]);
        }
    } else {
        for (int f = 2; f <= 48; ++f) UploadElephFrame(f);
    }
    constexpr float radius = 0.05f;  // every vertex's "SplatRad"
    ElephRadii.assign(static_cast<size_t>(ElephVertexCount), radius);
    ElephMaxSplatRadius = ElephVertexCount > 0 ? radius : 0.0f;
    glBindBuffer(GL_ARRAY_BUFFER, ElephRadiusBuffer);
    glBufferData(GL_ARRAY_BUFFER, 4 * static_cast<GLsizeiptr>(ElephVertexCount), ElephRadii.data(),
                 GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ElephElementBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, 12 * static_cast<GLsizeiptr>(ElephFaceCount),
                 ElephFaces.data(), GL_DYNAMIC_DRAW);
}

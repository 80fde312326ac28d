#include <GL/glew.h>

#include <algorithm>
#include <cstdio>

#include "model/model_state.h"
#include "model/models.h"
#include "ply.h"

int ElephFaceCount = 0;
std::vector<float> ElephPositions;
std::vector<float> ElephNormals;
std::vector<int32_t> ElephFaces;
std::vector<float> ElephRadii;

std::string ElephFramePath(int frame) {
    char name[32];
    std::snprintf(name, sizeof(name), "elephant-%d%d.ply", frame / 10, frame % 10);
    return std::string(ElephFrameDir) + name;
}

bool LoadElephFirstFrame() {
    PlyHeader header;
    int vertexCount = 0;
    if (!CheckVertexHeader(ElephFirstFramePath, &vertexCount, &header)) return false;
    const int faceCount = ElementCount(header, "face");
    if (faceCount <= 0) {
        std::printf("The file does't contain any face.\n");
        return false;
    }
    std::vector<float> positions(3 * static_cast<size_t>(vertexCount), 0.0f);
    std::vector<float> normals(3 * static_cast<size_t>(vertexCount), 0.0f);
    std::vector<int32_t> faces(3 * static_cast<size_t>(faceCount), 0);
    std::vector<PlyTarget> vertexTargets = {
        MakeFloatTarget(NNP_NORMAL, normals.data(), 3, vertexCount),
        MakeFloatTarget(NNP_POSITION, positions.data(), 3, vertexCount)};
    std::vector<PlyTarget> faceTargets = {
        MakeIntTarget(NNP_VERTEX_INDICES, faces.data(), 3, faceCount)};
    ReadPlyData(ElephFirstFramePath, vertexTargets, faceTargets);
    ElephVertexCount = vertexCount;
    ElephFaceCount = faceCount;
    ElephPositions = std::move(positions);
    ElephNormals = std::move(normals);
    ElephFaces = std::move(faces);
    return true;
}

bool LoadElephFrame(const char* path) {
    // Without frame 1 there are no host arrays to stage a later frame in.
    if (ElephVertexCount <= 0) return false;
    PlyHeader header;
    int vertexCount = 0;
    if (!CheckVertexHeader(path, &vertexCount, &header)) return false;
    std::vector<float> positions(3 * static_cast<size_t>(vertexCount), 0.0f);
    std::vector<float> normals(3 * static_cast<size_t>(vertexCount), 0.0f);
    std::vector<PlyTarget> vertexTargets = {
        MakeFloatTarget(NNP_NORMAL, normals.data(), 3, vertexCount),
        MakeFloatTarget(NNP_POSITION, positions.data(), 3, vertexCount)};
    std::vector<PlyTarget> noFaces;
    ReadPlyData(path, vertexTargets, noFaces);
    // A frame with more vertices than frame 1 keeps only the first ElephVertexCount.
    const size_t rows = static_cast<size_t>(std::min(vertexCount, ElephVertexCount));
    std::copy(positions.begin(), positions.begin() + 3 * rows, ElephPositions.begin());
    std::copy(normals.begin(), normals.begin() + 3 * rows, ElephNormals.begin());
    return true;
}

static void UploadFramePair(int frame) {
    const GLsizeiptr bytes = 12 * static_cast<GLsizeiptr>(ElephVertexCount);
    glBindBuffer(GL_ARRAY_BUFFER, ElephFrameBuffers[frame - 1][0]);
    glBufferData(GL_ARRAY_BUFFER, bytes, ElephPositions.data(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, ElephFrameBuffers[frame - 1][1]);
    glBufferData(GL_ARRAY_BUFFER, bytes, ElephNormals.data(), GL_DYNAMIC_DRAW);
}

void UploadElephFrame(int frame) {
    const std::string path = ElephFramePath(frame);
    LoadElephFrame(path.c_str());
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
    LoadElephFirstFrame();
    UploadFramePair(1);
    for (int f = 2; f <= 48; ++f) UploadElephFrame(f);
    ElephRadii.assign(static_cast<size_t>(ElephVertexCount), 0.05f);
    glBindBuffer(GL_ARRAY_BUFFER, ElephRadiusBuffer);
    glBufferData(GL_ARRAY_BUFFER, 4 * static_cast<GLsizeiptr>(ElephVertexCount), ElephRadii.data(),
                 GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ElephElementBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, 12 * static_cast<GLsizeiptr>(ElephFaceCount),
                 ElephFaces.data(), GL_DYNAMIC_DRAW);
}

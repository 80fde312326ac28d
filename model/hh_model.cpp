#include <GL/glew.h>

#include <cstdio>

#include "model/model_state.h"
#include "model/models.h"
#include "ply.h"

std::vector<float> HHPositions;
std::vector<float> HHColors;
std::vector<float> HHNormals;
std::vector<float> HHSplatRadii;
std::vector<float> HHVertexIds;

bool CheckVertexHeader(const char* path, int* vertexCount, PlyHeader* header) {
    *header = ReadPlyHeader(path);
    if (header->error != NNP_READ_OK) {
        std::printf("Invalid file format\n");
        return false;
    }
    *vertexCount = ElementCount(*header, "vertex");
    if (*vertexCount <= 0) {
        std::printf("The file does't contain any vertex.\n");
        return false;
    }
    return true;
}

bool LoadHH() {
    PlyHeader header;
    int count = 0;
    if (!CheckVertexHeader(HHModelPath, &count, &header)) return false;
    const size_t n = static_cast<size_t>(count);
    std::vector<float> positions(3 * n, 0.0f);
    std::vector<float> rgba(4 * n, 0.0f);
    // Most scanners write red, green and blue without alpha; the reader merges those into
    // a three-channel colour that the four-channel target would never take.
    std::vector<float> rgb(3 * n, 0.0f);
    std::vector<PlyTarget> vertexTargets = {
        MakeFloatTarget(NNP_COLOR_RGBA, rgba.data(), 4, count),
        MakeFloatTarget(NNP_COLOR_RGB, rgb.data(), 3, count),
        MakeFloatTarget(NNP_POSITION, positions.data(), 3, count)};
    std::vector<PlyTarget> noFaces;
    ReadPlyData(HHModelPath, vertexTargets, noFaces);
    const bool hasAlpha = vertexTargets[1].written == 0;
    HHPointCount = count;
    HHPositions = std::move(positions);
    HHColors.assign(4 * n, 1.0f);
    for (size_t i = 0; i < n; ++i) {
        const float* c = hasAlpha ? &rgba[4 * i] : &rgb[3 * i];
        for (int k = 0; k < 3; ++k) HHColors[4 * i + k] = c[k] * 0.00390625f;
    }
    return true;
}

void PrepareHH() {
    LoadHH();
    const size_t n = static_cast<size_t>(HHPointCount);
    HHNormals.assign(3 * n, 1.0f);
    HHSplatRadii.assign(n, 0.015f);
    HHVertexIds.resize(n);
    for (size_t i = 0; i < n; ++i) {
        float* p = &HHPositions[3 * i];
        const float y = p[1];
        p[1] = p[2];
        p[2] = y;
        HHVertexIds[i] = static_cast<float>(i);
        // The start values of the bounds are seeds that take part in the comparisons.
        for (int a = 0; a < 3; ++a) {
            if (HHBoundsMax[a] < p[a]) HHBoundsMax[a] = p[a];
            if (HHBoundsMin[a] > p[a]) HHBoundsMin[a] = p[a];
        }
    }
    for (int a = 0; a < 3; ++a) HHCenter[a] = (HHBoundsMin[a] + HHBoundsMax[a]) * 0.5f;
    const float hundredth = (HHBoundsMax[0] - HHBoundsMin[0]) / 100;
    StepSize = hundredth * 0.25f;
}

static void UploadStream(GLuint buffer, const std::vector<float>& data, size_t bytesPerPoint) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytesPerPoint * HHPointCount),
                 data.data(), GL_DYNAMIC_DRAW);
}

void UploadHH() {
    glGenVertexArrays(1, &HHVao);
    glGenBuffers(6, HHBuffers);
    glBindVertexArray(HHVao);
    UploadStream(HHBuffers[0], HHPositions, 12);
    UploadStream(HHBuffers[1], HHColors, 16);
    UploadStream(HHBuffers[2], HHNormals, 12);
    UploadStream(HHBuffers[3], HHSplatRadii, 4);
    UploadStream(HHBuffers[4], HHVertexIds, 4);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, HHBuffers[5]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, 0, nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
}

void ReleaseHHHostArrays() {
    std::vector<float>().swap(HHColors);
    std::vector<float>().swap(HHNormals);
}

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "model/load_messages.h"
#include "model/model_files.h"
#include "model/model_geometry.h"
#include "model/model_state.h"
#include "model/models.h"
#include "ply.h"

std::vector<float> HHPositions;
std::vector<uint8_t> HHColors;
std::vector<float> HHSplatRadii;
// A rewrite's positions and radii in the grid's order (UploadHHGrid); empty for the house's own.
static std::vector<float> HHGridPoints;
static std::vector<float> HHGridRadii;

// Whether the vertex rows carry the "SplatRad" the importer writes: a property named
// "radius". The reader also files "density" under the radius entity, and a target takes the
// first property of its entity, so the file's first such property must be that one.
static bool HasRadiusProperty(const PlyHeader& header) {
    for (const PlyElement& element : header.elements) {
        if (element.name != "vertex") continue;
        for (const PlyColumn& column : element.columns)
            if (column.declared.entity == NNP_RADIUS)
                return column.name == "radius" && !IsPlyList(column.declared.type);
    }
    return false;
}

// Whether the reader merges the vertex rows' colour columns into a property of this entity
// (NNP_COLOR_RGB without alpha, NNP_COLOR_RGBA with it), so that only that target is sized.
static bool HasVertexEntity(const PlyHeader& header, int entity) {
    for (const PlyElement& element : header.elements) {
        if (element.name != "vertex") continue;
        for (const PlyProperty& property : element.properties)
            if (property.entity == entity) return true;
    }
    return false;
}

// A colour value of the file as the colour stream's byte: files store 0 .. 255, and a value
// beyond drew no differently from 255 (the shader's r / 256 saturates at the blend's clamp).
static uint8_t ColorByte(float value) {
    return static_cast<uint8_t>(std::min(255.0f, std::max(0.0f, std::nearbyint(value))));
}

bool ReadHouseFile(const std::string& path, std::vector<float>* positionsOut,
                   std::vector<uint8_t>* colorsOut, std::vector<float>* radiiOut) {
    PlyHeader header;
    int count = 0;
    if (!CheckVertexHeader(path, &count, &header)) return false;
    const size_t n = static_cast<size_t>(count);
    std::vector<float> positions(3 * n, 0.0f);
    // Most scanners write red, green and blue without alpha; the reader merges those into a
    // three-channel colour that a four-channel target would never take. Only the one the file
    // has is read (a file without colours gives black points); alpha is not drawn.
    const bool hasAlpha = HasVertexEntity(header, NNP_COLOR_RGBA);
    const bool hasRgb = !hasAlpha && HasVertexEntity(header, NNP_COLOR_RGB);
    const int channels = hasAlpha ? 4 : 3;
    std::vector<float> color((hasAlpha || hasRgb) ? channels * n : 0, 0.0f);
    const bool hasRadius = HasRadiusProperty(header);
    std::vector<float> radius(hasRadius ? n : 0, 0.0f);
    std::vector<PlyTarget> vertexTargets = {FloatTarget(NNP_POSITION, positions, 3)};
    if (!color.empty())
        vertexTargets.push_back(
            FloatTarget(hasAlpha ? NNP_COLOR_RGBA : NNP_COLOR_RGB, color, channels));
    if (hasRadius) vertexTargets.push_back(FloatTarget(NNP_RADIUS, radius, 1));
    std::vector<PlyTarget> noFaces;
    if (!ReadEveryRow(path, header, vertexTargets, noFaces)) return false;
    // A point with a NaN or infinite value would make the bounds, the camera and the step
    // non-finite: it is left out of every stream. Finite outliers stay. A radius that is not
    // above 0 would draw nothing and collide with nothing: that point is left out too.
    std::vector<uint8_t> colors(colorsOut ? 4 * n : 0, 255);
    size_t kept = 0, badRadius = 0;
    for (size_t i = 0; i < n; ++i) {
        const float* p = &positions[3 * i];
        const float* c = color.empty() ? nullptr : &color[channels * i];
        bool finite = true;
        for (int k = 0; k < 3; ++k)
            finite = finite && std::isfinite(p[k]) && (!c || std::isfinite(c[k]));
        if (!finite) continue;
        if (hasRadius && !(radius[i] > 0.0f && std::isfinite(radius[i]))) {
            ++badRadius;
            continue;
        }
        for (int k = 0; k < 3; ++k) positions[3 * kept + k] = p[k];
        if (colorsOut)
            for (int k = 0; k < 3; ++k) colors[4 * kept + k] = c ? ColorByte(c[k]) : 0;
        if (hasRadius) radius[kept] = radius[i];
        ++kept;
    }
    if (kept + badRadius < n) {
        ReportLoadProblem(path, std::to_string(n - kept - badRadius) + " of " + std::to_string(n) +
                                    " points left out: a coordinate or colour is not finite");
    }
    if (badRadius) {
        ReportLoadProblem(path, std::to_string(badRadius) + " of " + std::to_string(n) +
                                    " points left out: a radius is not a finite number above 0");
    }
    std::vector<float>().swap(color);
    positions.resize(3 * kept);
    positions.shrink_to_fit();
    if (colorsOut) {
        colors.resize(4 * kept);
        colors.shrink_to_fit();
        *colorsOut = std::move(colors);
    }
    if (radiiOut) {
        if (hasRadius) {
            radius.resize(kept);
            radius.shrink_to_fit();
        } else {
            radius.assign(kept, HHPointRadius);
        }
        *radiiOut = std::move(radius);
    }
    *positionsOut = std::move(positions);
    return true;
}

bool LoadHH() {
    if (!GivenModelData.housePositions.empty()) {
        HHPositions = std::move(GivenModelData.housePositions);
        HHColors = std::move(GivenModelData.houseColors);
        HHSplatRadii = std::move(GivenModelData.houseRadii);
        GivenModelData.housePositions.clear();
        GivenModelData.houseColors.clear();
        GivenModelData.houseRadii.clear();
        HHPointCount = static_cast<int>(HHPositions.size() / 3);
        return true;
    }
    if (!ReadHouseFile(HHModelFile(), &HHPositions, &HHColors, &HHSplatRadii)) return false;
    HHPointCount = static_cast<int>(HHPositions.size() / 3);
    return true;
}

// Puts every per-point array of the house in HHLod's order. A copy gathered from the order
// is several times faster than following the permutation's cycles in place (whose every step
// is a cache miss); its transient copy stays below the peak that the upload reaches later.
template <typename T>
static void Reorder(std::vector<T>& values, size_t perPoint, const std::vector<uint32_t>& order) {
    if (values.size() != perPoint * order.size()) return;
    std::vector<T> sorted(values.size());
    for (size_t k = 0; k < order.size(); ++k) {
        const T* from = &values[perPoint * order[k]];
        std::copy(from, from + perPoint, &sorted[perPoint * k]);
    }
    values.swap(sorted);
}

// The house's stages are named on standard error when it is over the budget: such a load
// takes seconds, and a user should see that it goes on.
static double HHLoadStart = 0.0;

static bool BigHouse() {
    return HHPointCount > HousePointBudget;
}

void PrepareHH() {
    HHLoadStart = LoadClockSeconds();
    LoadHH();
    if (BigHouse()) {
        ReportLoadStage(HHModelFile(), std::to_string(HHPointCount) + " points read", HHLoadStart);
    }
    const size_t n = static_cast<size_t>(HHPointCount);
    // The file's radii when it has them (LoadHH), else the default house's for every point.
    if (HHSplatRadii.size() != n) HHSplatRadii.assign(n, HHPointRadius);
    HHMaxSplatRadius = n > 0 ? *std::max_element(HHSplatRadii.begin(), HHSplatRadii.end()) : 0.0f;
    ExchangeYZ(HHPositions);
    // A house over the budget is drawn by its level of detail, whose nodes are runs of the
    // streams: they take its order (the points are a set to every other reader).
    HHLod = HouseLod();
    if (HHPointCount > HousePointBudget) {
        BuildHouseLod(HHPositions, HHPointCount, &HHLod);
        Reorder(HHPositions, 3, HHLod.order);
        Reorder(HHColors, 4, HHLod.order);
        Reorder(HHSplatRadii, 1, HHLod.order);
        std::vector<uint32_t>().swap(HHLod.order);
        ReportLoadStage(HHModelFile(),
                        "level of detail of " + std::to_string(HHLod.nodes.size()) + " nodes",
                        HHLoadStart);
    }
    HouseBounds(HHPositions, HHBoundsMin, HHBoundsMax, HHCenter);
    // Measured on what the start view frames: a large cloud at its own scale steps as the
    // default house does, in proportion to the elephant.
    float framedMin[3], framedMax[3], framedCenter[3];
    FramedBounds(HHBoundsMin, HHBoundsMax, HHCenter, framedMin, framedMax, framedCenter);
    const float hundredth = (framedMax[0] - framedMin[0]) / 100;
    StepSize = hundredth * 0.25f;
}

// The house's data never changes after upload (a rewrite uploads anew): static buffers.
template <typename T>
static void UploadStream(GLuint buffer, const std::vector<T>& data, size_t bytesPerPoint) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytesPerPoint * HHPointCount),
                 data.data(), GL_STATIC_DRAW);
}

void UploadHH() {
    ++HHUploadCount;
    glGenVertexArrays(1, &HHVao);
    glGenBuffers(3, HHBuffers);
    glBindVertexArray(HHVao);
    UploadStream(HHBuffers[HHPositionStream], HHPositions, 12);
    UploadStream(HHBuffers[HHColorStream], HHColors, 4);
    UploadStream(HHBuffers[HHRadiusStream], HHSplatRadii, 4);
    glBindVertexArray(0);
    // The ranks first: the host lets go of them before the grid's arrays are built.
    UploadHHLod();
    UploadHHGrid(HHPositions, HHSplatRadii, HHPointCount);
    if (BigHouse()) ReportLoadStage(HHModelFile(), "grid and buffers uploaded", HHLoadStart);
}

void UploadHHLod() {
    if (HHLod.nodes.empty()) {
        glDeleteBuffers(1, &HHLodRankBuffer);
        HHLodRankBuffer = 0;
        return;
    }
    if (HHLodRankBuffer == 0) glGenBuffers(1, &HHLodRankBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, HHLodRankBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(4 * HHLod.rank.size()), HHLod.rank.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    std::vector<float>().swap(HHLod.rank);  // the GPU holds it; the draws need only the nodes
}

void UploadHHGrid(const std::vector<float>& positions, const std::vector<float>& radii, int count) {
    BuildHouseGrid(positions, radii, count, &HHGrid);
    // The house's own positions and radii stay in HHPositions and HHSplatRadii, which the
    // grid's readers reach through its indices; others (a rewrite's) are kept here in the
    // grid's order.
    HHGridRadii.clear();
    if (&radii != &HHSplatRadii) {
        HHGridRadii.resize(HHGrid.indices.size());
        for (size_t i = 0; i < HHGrid.indices.size(); ++i)
            HHGridRadii[i] = radii[HHGrid.indices[i]];
    }
    HHGridRadii.shrink_to_fit();
    HHGridPoints.clear();
    if (&positions != &HHPositions) {
        HHGridPoints.resize(3 * HHGrid.indices.size());
        for (size_t i = 0; i < HHGrid.indices.size(); ++i)
            for (int a = 0; a < 3; ++a)
                HHGridPoints[3 * i + a] = positions[3 * size_t(HHGrid.indices[i]) + a];
    }
    HHGridPoints.shrink_to_fit();
}

const float* HHGridPoint(size_t place) {
    return HHGridPoints.empty() ? &HHPositions[3 * size_t(HHGrid.indices[place])]
                                : &HHGridPoints[3 * place];
}

float HHGridRadius(size_t place) {
    return HHGridRadii.empty() ? HHSplatRadii[HHGrid.indices[place]] : HHGridRadii[place];
}

void ReleaseHHHostArrays() {
    std::vector<uint8_t>().swap(HHColors);
}

#include "model/house_runs.h"

#include "model/model_state.h"
#include "model/models.h"

// Buffers of a size that grows only: a test near much of the house once keeps room for it,
// and the next tests fill that room without allocating again.
static void Fill(GLenum target, GLuint buffer, size_t* size, size_t bytes, const void* data) {
    glBindBuffer(target, buffer);
    if (*size < bytes) {
        glBufferData(target, static_cast<GLsizeiptr>(bytes), nullptr, GL_DYNAMIC_DRAW);
        *size = bytes;
    }
    if (bytes > 0) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

void UploadHouseRuns(const std::vector<HouseGridRange>& runs, HouseRunBuffers* buffers) {
    static std::vector<uint32_t> indices;
    indices.clear();
    buffers->runs = runs;
    buffers->counts.resize(runs.size());
    buffers->offsets.resize(runs.size());
    for (size_t r = 0; r < runs.size(); ++r) {
        buffers->counts[r] = static_cast<GLsizei>(runs[r].count);
        buffers->offsets[r] = reinterpret_cast<const void*>(sizeof(uint32_t) * indices.size());
        indices.insert(indices.end(), HHGrid.indices.begin() + runs[r].first,
                       HHGrid.indices.begin() + runs[r].first + runs[r].count);
    }
    buffers->splatsBuilt = false;
    // No runs (the view camera's tests draw the whole house): nothing to send.
    if (indices.empty() && buffers->elements == 0) return;
    if (buffers->elements == 0) glGenBuffers(1, &buffers->elements);
    // An element buffer is filled through the element target (WebGL never lets a buffer change
    // targets), with HHVao bound, which owns that binding; HHVao is left with none, so these
    // are bound only while a draw uses them.
    glBindVertexArray(HHVao);
    Fill(GL_ELEMENT_ARRAY_BUFFER, buffers->elements, &buffers->elementBytes,
         sizeof(uint32_t) * indices.size(), indices.data());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
}

void EnsureHouseRunSplats(HouseRunBuffers* buffers) {
    if (buffers->splatsBuilt) return;
    static std::vector<float> splats;
    splats.clear();
    for (const HouseGridRange& run : buffers->runs) {
        for (uint32_t place = run.first; place < run.first + run.count; ++place) {
            const float* p = HHGridPoint(place);
            splats.insert(splats.end(), {p[0], p[1], p[2], HHGridRadius(place)});
        }
    }
    if (buffers->splats == 0) glGenBuffers(1, &buffers->splats);
    Fill(GL_ARRAY_BUFFER, buffers->splats, &buffers->splatBytes, sizeof(float) * splats.size(),
         splats.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    buffers->splatsBuilt = true;
}

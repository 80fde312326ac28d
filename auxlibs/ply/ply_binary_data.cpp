// Binary element rows. The layout of a row is planned once per element (which target takes
// which property, how many bytes each value group spans); rows are then decoded straight from
// the block buffer.
#include <algorithm>
#include <cstring>

#include "ply_convert.h"
#include "ply_steps.h"

namespace {

constexpr int kMaxListItems = 255;

// One property of a row.
struct BinaryStep {
    int type = NNP_UNKNOWN_TYPE;
    bool list = false;
    bool signedCount = false;     // char-count lists
    int valueSize = 0;            // bytes of one value (list items: 4)
    int values = 0;               // values of a scalar group
    PlyTarget* target = nullptr;  // null: skipped
};

std::vector<BinaryStep> PlanBinaryRow(const PlyElement& element, std::vector<PlyTarget>& targets) {
    std::vector<BinaryStep> steps;
    for (const PlyProperty& p : element.properties) {
        BinaryStep step;
        step.type = p.type;
        step.list = p.type >= NNP_LIST_UCHAR_UINT;
        step.signedCount = p.type == NNP_LIST_CHAR_UINT || p.type == NNP_LIST_CHAR_INT;
        step.valueSize = step.list ? 4 : PlyTypeSize(p);
        step.values = step.list ? 0 : ComponentCount(p);
        step.target = FirstTakingTarget(p, targets);
        steps.push_back(step);
    }
    return steps;
}

template <typename Raw>
Raw LoadValue(const char* bytes) {
    Raw v;
    memcpy(&v, bytes, sizeof v);
    return v;
}

template <typename Raw>
void StoreValues(const char* bytes, int n, PlyTarget& t) {
    size_t base = static_cast<size_t>(t.written) * t.components;
    if (t.valueType == NNP_TARGET_FLOAT) {
        float* out = static_cast<float*>(t.data) + base;
        for (int i = 0; i < n; ++i) out[i] = ToFloat(LoadValue<Raw>(bytes + i * sizeof(Raw)));
    } else {
        int32_t* out = static_cast<int32_t*>(t.data) + base;
        for (int i = 0; i < n; ++i) out[i] = ToInt(LoadValue<Raw>(bytes + i * sizeof(Raw)));
    }
}

// Converts the first n of the group's values (little-endian by now) into the target's next row.
void ReadBinaryValues(int type, const char* bytes, int n, PlyTarget& t, int capacity) {
    if (t.written >= capacity) return;  // never more rows than the caller sized for
    n = std::min(n, t.components);
    switch (type) {
        case NNP_CHAR:
            StoreValues<int8_t>(bytes, n, t);
            break;
        case NNP_UCHAR:
            StoreValues<uint8_t>(bytes, n, t);
            break;
        case NNP_SHORT:
            StoreValues<int16_t>(bytes, n, t);
            break;
        case NNP_USHORT:
            StoreValues<uint16_t>(bytes, n, t);
            break;
        case NNP_INT:
        case NNP_LIST_UCHAR_INT:
        case NNP_LIST_CHAR_INT:
            StoreValues<int32_t>(bytes, n, t);
            break;
        case NNP_UINT:
        case NNP_LIST_UCHAR_UINT:
        case NNP_LIST_CHAR_UINT:
            StoreValues<uint32_t>(bytes, n, t);
            break;
        case NNP_FLOAT:
            StoreValues<float>(bytes, n, t);
            break;
        case NNP_DOUBLE:
            StoreValues<double>(bytes, n, t);
            break;
    }
    t.written += 1;
}

// Hands n values of size bytes at bytes to the target, byte-reversed first in a big-endian file.
void TakeBinaryGroup(const BinaryStep& step, const char* bytes, int n, bool bigEndian,
                     int capacity) {
    if (bigEndian && step.valueSize > 1) {
        char swapped[kMaxListItems * 8];
        int kept = std::max(0, std::min(n, step.target->components));
        memcpy(swapped, bytes, static_cast<size_t>(kept) * step.valueSize);
        SwapBytes(kept, swapped, step.valueSize);
        ReadBinaryValues(step.type, swapped, n, *step.target, capacity);
    } else {
        ReadBinaryValues(step.type, bytes, n, *step.target, capacity);
    }
}

// Reads or skips one scalar group whose bytes are in the buffer at pos. True when taken.
bool OfferBinaryProperty(const BinaryStep& step, const char* bytes, bool bigEndian, int capacity) {
    if (!step.target) return false;
    TakeBinaryGroup(step, bytes, step.values, bigEndian, capacity);
    return true;
}

// One value group of any kind, fetched from the stream; false when the file ends inside it.
bool RunBinaryStep(PlyStream& stream, const BinaryStep& step, int capacity) {
    if (!step.list) {
        size_t bytes = static_cast<size_t>(step.valueSize) * step.values;
        if (!FillPlyStream(stream, bytes)) return false;
        OfferBinaryProperty(step, stream.buffer.data() + stream.pos, stream.bigEndian, capacity);
        stream.pos += bytes;
        return true;
    }
    if (!FillPlyStream(stream, 1)) return false;
    uint8_t countByte = static_cast<uint8_t>(stream.buffer[stream.pos]);
    int items = countByte;
    // A target reads a char count as signed; a negative count is no items.
    if (step.target && step.signedCount) items = std::max(0, int(static_cast<int8_t>(countByte)));
    size_t bytes = 1 + 4 * static_cast<size_t>(items);
    if (!step.target) {
        SkipPlyBytes(stream, bytes);
        return !stream.stopped;
    }
    if (!FillPlyStream(stream, bytes)) return false;
    TakeBinaryGroup(step, stream.buffer.data() + stream.pos + 1, items, stream.bigEndian, capacity);
    stream.pos += bytes;
    return true;
}

void RunBinaryRowSteps(PlyStream& stream, const std::vector<BinaryStep>& steps, int capacity) {
    for (const BinaryStep& step : steps) {
        if (!RunBinaryStep(stream, step, capacity)) {
            stream.stopped = true;
            return;
        }
    }
}

// Rows of a fixed size (no lists) are decoded with one buffer check per row.
void ReadFixedRows(PlyStream& stream, const PlyElement& element,
                   const std::vector<BinaryStep>& steps, size_t rowBytes, int capacity) {
    std::vector<size_t> offsets;
    size_t offset = 0;
    for (const BinaryStep& step : steps) {
        offsets.push_back(offset);
        offset += static_cast<size_t>(step.valueSize) * step.values;
    }
    for (int row = 0; row < element.count; ++row) {
        if (!FillPlyStream(stream, rowBytes)) {
            RunBinaryRowSteps(stream, steps, capacity);  // the complete groups of a cut row
            stream.stopped = true;
            return;
        }
        const char* bytes = stream.buffer.data() + stream.pos;
        for (size_t i = 0; i < steps.size(); ++i) {
            OfferBinaryProperty(steps[i], bytes + offsets[i], stream.bigEndian, capacity);
        }
        stream.pos += rowBytes;
    }
}

}  // namespace

void ReadBinaryElementRows(PlyStream& stream, const PlyElement& element,
                           std::vector<PlyTarget>& targets, int capacity) {
    if (stream.stopped) return;
    std::vector<BinaryStep> steps = PlanBinaryRow(element, targets);
    size_t rowBytes = 0;
    bool fixed = true;
    for (const BinaryStep& step : steps) {
        fixed = fixed && !step.list;
        rowBytes += static_cast<size_t>(step.valueSize) * step.values;
    }
    if (fixed && rowBytes > 0) {
        ReadFixedRows(stream, element, steps, rowBytes, capacity);
        return;
    }
    for (int row = 0; row < element.count && !stream.stopped; ++row) {
        RunBinaryRowSteps(stream, steps, capacity);
    }
}

void SkipBinaryElement(PlyStream& stream, const PlyElement& element) {
    if (stream.stopped || element.count <= 0) return;
    uint64_t rowBytes = 0;
    bool fixed = true;
    for (const PlyProperty& p : element.properties) {
        fixed = fixed && p.type < NNP_LIST_UCHAR_UINT;
        rowBytes += static_cast<uint64_t>(PlyTypeSize(p)) * ComponentCount(p);
    }
    if (fixed) {
        SkipPlyBytes(stream, rowBytes * static_cast<uint64_t>(element.count));
        return;
    }
    std::vector<PlyTarget> none;
    std::vector<BinaryStep> steps = PlanBinaryRow(element, none);
    for (int row = 0; row < element.count && !stream.stopped; ++row) {
        RunBinaryRowSteps(stream, steps, 0);
    }
}

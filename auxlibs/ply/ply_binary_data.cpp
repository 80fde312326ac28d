// Binary element rows. The layout of a row is planned once per element (which target takes
// which property, how many bytes each value group spans); rows are then decoded straight from
// the block buffer.
#include <algorithm>
#include <cstring>
#include <type_traits>

#include "ply_convert.h"
#include "ply_steps.h"

namespace {

constexpr int kMaxListItems = 255;

using GroupKernel = void (*)(const char* bytes, int n, void* row);

// One property of a row.
struct BinaryStep {
    int type = NNP_UNKNOWN_TYPE;
    bool list = false;
    bool signedCount = false;      // char-count lists
    int valueSize = 0;             // bytes of one value (list items: 4)
    int values = 0;                // values of a scalar group
    PlyTarget* target = nullptr;   // null: skipped
    GroupKernel kernel = nullptr;  // decodes n values into one target row
};

template <typename Raw, bool Swap>
Raw LoadValue(const char* bytes) {
    Raw v;
    if constexpr (Swap && sizeof(Raw) > 1) {
        using Bits = std::conditional_t<sizeof(Raw) == 2, uint16_t,
                                        std::conditional_t<sizeof(Raw) == 4, uint32_t, uint64_t>>;
        Bits bits;
        memcpy(&bits, bytes, sizeof bits);
        if constexpr (sizeof(Raw) == 2) bits = __builtin_bswap16(bits);
        if constexpr (sizeof(Raw) == 4) bits = __builtin_bswap32(bits);
        if constexpr (sizeof(Raw) == 8) bits = __builtin_bswap64(bits);
        memcpy(&v, &bits, sizeof v);
    } else {
        memcpy(&v, bytes, sizeof v);
    }
    return v;
}

// Three 4-byte values copied with their bytes reversed: big-endian positions and triangles.
inline void CopySwapped3(char* to, const char* from) {
    for (int i = 0; i < 12; i += 4) {
        uint32_t x;
        memcpy(&x, from + i, 4);
        x = __builtin_bswap32(x);
        memcpy(to + i, &x, 4);
    }
}

template <typename Raw, typename Out, bool Swap>
void DecodeGroup(const char* bytes, int n, void* row) {
    Out* out = static_cast<Out*>(row);
    for (int i = 0; i < n; ++i) {
        Raw v = LoadValue<Raw, Swap>(bytes + i * sizeof(Raw));
        if constexpr (std::is_same_v<Out, float>) {
            out[i] = ToFloat(v);
        } else {
            out[i] = ToInt(v);
        }
    }
}

template <typename Out, bool Swap>
GroupKernel KernelFor(int type) {
    switch (type) {
        case NNP_CHAR:
            return DecodeGroup<int8_t, Out, false>;
        case NNP_UCHAR:
            return DecodeGroup<uint8_t, Out, false>;
        case NNP_SHORT:
            return DecodeGroup<int16_t, Out, Swap>;
        case NNP_USHORT:
            return DecodeGroup<uint16_t, Out, Swap>;
        case NNP_INT:
        case NNP_LIST_UCHAR_INT:
        case NNP_LIST_CHAR_INT:
            return DecodeGroup<int32_t, Out, Swap>;
        case NNP_UINT:
        case NNP_LIST_UCHAR_UINT:
        case NNP_LIST_CHAR_UINT:
            return DecodeGroup<uint32_t, Out, Swap>;
        case NNP_FLOAT:
            return DecodeGroup<float, Out, Swap>;
        default:
            return DecodeGroup<double, Out, Swap>;
    }
}

// The typed reader of a property type for a target value type and byte order.
GroupKernel ReadBinaryValues(int type, int valueType, bool bigEndian) {
    if (valueType == NNP_TARGET_FLOAT) {
        return bigEndian ? KernelFor<float, true>(type) : KernelFor<float, false>(type);
    }
    return bigEndian ? KernelFor<int32_t, true>(type) : KernelFor<int32_t, false>(type);
}

std::vector<BinaryStep> PlanBinaryRow(const PlyElement& element, std::vector<PlyTarget>& targets,
                                      bool bigEndian) {
    std::vector<BinaryStep> steps;
    for (const PlyProperty& p : element.properties) {
        BinaryStep step;
        step.type = p.type;
        step.list = p.type >= NNP_LIST_UCHAR_UINT;
        step.signedCount = p.type == NNP_LIST_CHAR_UINT || p.type == NNP_LIST_CHAR_INT;
        step.valueSize = step.list ? 4 : PlyTypeSize(p);
        step.values = step.list ? 0 : ComponentCount(p);
        step.target = FirstTakingTarget(p, targets);
        if (step.target) step.kernel = ReadBinaryValues(p.type, step.target->valueType, bigEndian);
        steps.push_back(step);
    }
    return steps;
}

// Stores the first of n values in the target's next row, unless it already holds the rows the
// caller sized it for.
inline void OfferBinaryProperty(const BinaryStep& step, const char* bytes, int n, int capacity) {
    PlyTarget& t = *step.target;
    if (t.written >= capacity) return;
    int kept = std::min(n, t.components);
    size_t at = static_cast<size_t>(t.written) * t.components;
    void* row = t.valueType == NNP_TARGET_FLOAT
                    ? static_cast<void*>(static_cast<float*>(t.data) + at)
                    : static_cast<void*>(static_cast<int32_t*>(t.data) + at);
    if (kept > 0) step.kernel(bytes, kept, row);
    t.written += 1;
}

// Items of a list group, by the reading rule of its count byte.
inline int ListItems(const BinaryStep& step, uint8_t countByte) {
    // A target reads a char count as signed; a negative count is no items.
    if (step.target && step.signedCount) return std::max(0, int(static_cast<int8_t>(countByte)));
    return countByte;
}

// A step during a run of rows whose targets are not shared: the next destination row and the
// rows still to store are kept here instead of in the target.
struct LiveStep {
    const BinaryStep* step = nullptr;
    char* next = nullptr;
    size_t stride = 0;
    int64_t left = 0;  // rows the target may still store
    int64_t startLeft = 0;
    bool copies = false;      // file bytes are the target's values (same type, host order)
    bool swapCopies = false;  // the same, big-endian
};

inline void StoreLive(LiveStep& live, const char* bytes, int n) {
    if (live.left <= 0) return;
    n = std::min(n, live.step->target->components);
    if (live.copies && n == 3) {
        memcpy(live.next, bytes, 12);
    } else if (live.copies) {
        memcpy(live.next, bytes, 4 * static_cast<size_t>(std::max(n, 0)));
    } else if (n > 0) {
        live.step->kernel(bytes, n, live.next);
    }
    live.next += live.stride;
    live.left -= 1;
}

// One row from bytes known to hold the largest possible row; returns the end of the row.
inline const char* RunRowUnchecked(std::vector<LiveStep>& steps, const char* p) {
    for (LiveStep& live : steps) {
        const BinaryStep& step = *live.step;
        if (!step.list) {
            if (step.target) StoreLive(live, p, step.values);
            p += step.valueSize * step.values;
        } else {
            int items = ListItems(step, static_cast<uint8_t>(*p));
            if (step.target) StoreLive(live, p + 1, items);
            p += 1 + 4 * items;
        }
    }
    return p;
}

// A run of fixed-size rows, one property at a time: the loops keep their state in registers.
size_t RunFixedRowsUnchecked(std::vector<LiveStep>& steps, const char* p, size_t rows,
                             size_t rowBytes) {
    size_t offset = 0;
    for (LiveStep& live : steps) {
        const BinaryStep& step = *live.step;
        if (step.target && live.left > 0) {
            size_t stored = std::min<size_t>(rows, static_cast<size_t>(live.left));
            int n = std::min(step.values, step.target->components);
            const char* from = p + offset;
            char* to = live.next;
            const size_t stride = live.stride;
            if (live.copies && n == 3) {
                for (size_t r = 0; r < stored; ++r) {
                    memcpy(to + r * stride, from + r * rowBytes, 12);
                }
            } else if (live.swapCopies && n == 3) {
                for (size_t r = 0; r < stored; ++r) {
                    CopySwapped3(to + r * stride, from + r * rowBytes);
                }
            } else if (n > 0) {
                for (size_t r = 0; r < stored; ++r) {
                    step.kernel(from + r * rowBytes, n, to + r * stride);
                }
            }
            live.next += stored * stride;
            live.left -= static_cast<int64_t>(stored);
        }
        offset += static_cast<size_t>(step.valueSize) * step.values;
    }
    return rows * rowBytes;
}

// A run of rows holding one list that a target takes (faces), with its state in registers.
const char* RunListRowsUnchecked(LiveStep& live, const char* p, const char* last, int* row,
                                 int count) {
    const BinaryStep& step = *live.step;
    char* next = live.next;
    int64_t left = live.left;
    const int components = step.target->components;
    const size_t stride = live.stride;
    int r = *row;
    for (; r < count && p <= last; ++r) {
        int items = ListItems(step, static_cast<uint8_t>(*p));
        if (left > 0) {
            int n = std::min(items, components);
            if (live.copies && n == 3) {
                memcpy(next, p + 1, 12);
            } else if (live.swapCopies && n == 3) {
                CopySwapped3(next, p + 1);
            } else if (live.copies && n > 0) {
                memcpy(next, p + 1, 4 * static_cast<size_t>(n));
            } else if (n > 0) {
                step.kernel(p + 1, n, next);
            }
            next += stride;
            --left;
        }
        p += 1 + 4 * items;
    }
    *row = r;
    live.next = next;
    live.left = left;
    return p;
}

bool SharesTargets(const std::vector<BinaryStep>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
        for (size_t j = i + 1; j < steps.size(); ++j) {
            if (steps[i].target && steps[i].target == steps[j].target) return true;
        }
    }
    return false;
}

std::vector<LiveStep> StartLiveSteps(const std::vector<BinaryStep>& steps, int capacity,
                                     bool bigEndian) {
    std::vector<LiveStep> live(steps.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        live[i].step = &steps[i];
        const PlyTarget* t = steps[i].target;
        if (!t) continue;
        live[i].stride = 4 * static_cast<size_t>(std::max(t->components, 0));
        live[i].next = static_cast<char*>(t->data) + live[i].stride * std::max(t->written, 0);
        live[i].left = static_cast<int64_t>(capacity) - t->written;
        live[i].startLeft = live[i].left;
        int type = steps[i].type;
        bool intItems = type == NNP_INT || type == NNP_UINT || type >= NNP_LIST_UCHAR_UINT;
        bool sameBits = t->valueType == NNP_TARGET_FLOAT ? type == NNP_FLOAT : intItems;
        live[i].copies = !bigEndian && sameBits;
        live[i].swapCopies = bigEndian && sameBits;
    }
    return live;
}

void FinishLiveSteps(const std::vector<LiveStep>& live) {
    for (const LiveStep& l : live) {
        if (l.step->target && l.startLeft > 0) {
            l.step->target->written += static_cast<int>(l.startLeft - std::max<int64_t>(l.left, 0));
        }
    }
}

// One value group near the end of the file; false when the file ends inside it.
bool RunBinaryStep(PlyStream& stream, const BinaryStep& step, int capacity) {
    if (!step.list) {
        size_t bytes = static_cast<size_t>(step.valueSize) * step.values;
        if (!EnsurePlyBytes(stream, bytes)) return false;
        if (step.target) {
            OfferBinaryProperty(step, stream.buffer.data() + stream.pos, step.values, capacity);
        }
        stream.pos += bytes;
        return true;
    }
    if (!EnsurePlyBytes(stream, 1)) return false;
    int items = ListItems(step, static_cast<uint8_t>(stream.buffer[stream.pos]));
    size_t bytes = 1 + 4 * static_cast<size_t>(items);
    if (!step.target) {
        SkipPlyBytes(stream, bytes);
        return !stream.stopped;
    }
    if (!EnsurePlyBytes(stream, bytes)) return false;
    OfferBinaryProperty(step, stream.buffer.data() + stream.pos + 1, items, capacity);
    stream.pos += bytes;
    return true;
}

void RunRows(PlyStream& stream, const PlyElement& element, const std::vector<BinaryStep>& steps,
             int capacity) {
    size_t largestRow = 0;
    for (const BinaryStep& step : steps) {
        largestRow += step.list ? 1 + 4 * kMaxListItems : step.valueSize * step.values;
    }
    int row = 0;
    // While the buffer holds a largest row, rows are decoded without bounds checks.
    if (largestRow > 0 && largestRow <= stream.buffer.size() / 4 && !SharesTargets(steps)) {
        std::vector<LiveStep> live = StartLiveSteps(steps, capacity, stream.bigEndian);
        bool fixedRows = true;
        for (const BinaryStep& step : steps) fixedRows = fixedRows && !step.list;
        while (row < element.count && EnsurePlyBytes(stream, largestRow)) {
            const char* p = stream.buffer.data() + stream.pos;
            const char* last = stream.buffer.data() + stream.end - largestRow;
            if (fixedRows) {
                size_t rows = std::min<size_t>(element.count - row, (last - p) / largestRow + 1);
                p += RunFixedRowsUnchecked(live, p, rows, largestRow);
                row += static_cast<int>(rows);
            } else if (live.size() == 1 && steps[0].target) {
                p = RunListRowsUnchecked(live[0], p, last, &row, element.count);
            } else {
                for (; row < element.count && p <= last; ++row) p = RunRowUnchecked(live, p);
            }
            stream.pos = p - stream.buffer.data();
        }
        FinishLiveSteps(live);
    }
    // The rest, one value group at a time, up to the end of the file.
    for (; row < element.count; ++row) {
        for (const BinaryStep& step : steps) {
            if (!RunBinaryStep(stream, step, capacity)) {
                stream.stopped = true;
                return;
            }
        }
    }
}

}  // namespace

void ReadBinaryElementRows(PlyStream& stream, const PlyElement& element,
                           std::vector<PlyTarget>& targets, int capacity) {
    if (stream.stopped) return;
    RunRows(stream, element, PlanBinaryRow(element, targets, stream.bigEndian), capacity);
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
    RunRows(stream, element, PlanBinaryRow(element, none, stream.bigEndian), 0);
}

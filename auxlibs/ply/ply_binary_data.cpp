// Binary element rows. The layout of a row is planned once per element from its declared
// columns: which target slot each value goes to and how many bytes it spans, neighbouring values
// of one type bound for neighbouring slots of one target joined into one group (x, y, z into a
// position). Rows are then decoded straight from the block buffer.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "ply_convert.h"
#include "ply_steps.h"

namespace {

constexpr int kMaxByteCountItems = 255;
// Caps a list count read from a float or double: more items than any file holds.
constexpr double kMostListItems = 1099511627776.0;  // 2^40

using GroupKernel = void (*)(const char* bytes, int n, void* row);

// A run of scalar values, or one list, of a row.
struct BinaryStep {
    bool list = false;
    int type = NNP_UNKNOWN_TYPE;  // scalar type of the values (of a list's items)
    int valueSize = 0;            // bytes of one value
    int values = 0;               // values of a scalar run
    int countType = NNP_UNKNOWN_TYPE;
    int countSize = 0;
    bool signedCount = false;  // negative counts are no items
    int rows = -1;             // index of the taking target's rows; -1: stepped over
    int component = 0;         // first slot of the target row
    int stored = 0;            // values of a scalar run that fit the target row
    bool commits = false;      // the last step of its target in a row
    GroupKernel kernel = nullptr;
    bool copies = false;      // file bytes are the target's values (same type, host order)
    bool swapCopies = false;  // the same, big-endian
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
            return DecodeGroup<int32_t, Out, Swap>;
        case NNP_UINT:
            return DecodeGroup<uint32_t, Out, Swap>;
        case NNP_FLOAT:
            return DecodeGroup<float, Out, Swap>;
        default:
            return DecodeGroup<double, Out, Swap>;
    }
}

// The typed reader of a scalar type for a target value type and byte order.
GroupKernel ReadBinaryValues(int type, int valueType, bool bigEndian) {
    if (valueType == NNP_TARGET_FLOAT) {
        return bigEndian ? KernelFor<float, true>(type) : KernelFor<float, false>(type);
    }
    return bigEndian ? KernelFor<int32_t, true>(type) : KernelFor<int32_t, false>(type);
}

bool IsSignedInteger(int type) {
    return type == NNP_CHAR || type == NNP_SHORT || type == NNP_INT;
}

int Slots(const PlyTargetRows& rows) {
    return static_cast<int>(rows.stride / 4);
}

std::vector<BinaryStep> PlanBinaryRow(const PlyElement& element, const std::vector<int>& rowsOf,
                                      const std::vector<PlyTargetRows>& rows, bool bigEndian) {
    std::vector<BinaryStep> steps;
    for (const PlyColumn& c : element.columns) {
        const PlyProperty& d = c.declared;
        BinaryStep step;
        step.rows = c.merged >= 0 ? rowsOf[c.merged] : -1;
        step.component = c.component;
        step.list = IsPlyList(d.type);
        if (step.list) {
            step.type = d.itemType;
            step.countType = d.countType;
            step.countSize = PlyScalarSize(d.countType);
            // The four named list types count their items unsigned when they are skipped.
            step.signedCount =
                IsSignedInteger(d.countType) && (d.type == NNP_LIST_OTHER || step.rows >= 0);
        } else {
            step.type = d.type;
            step.values = 1;
        }
        step.valueSize = PlyScalarSize(step.type);
        if (step.rows >= 0) {
            const PlyTargetRows& target = rows[step.rows];
            int valueType = target.target->valueType;
            step.kernel = ReadBinaryValues(step.type, valueType, bigEndian);
            bool sameBits = valueType == NNP_TARGET_FLOAT
                                ? step.type == NNP_FLOAT
                                : step.type == NNP_INT || step.type == NNP_UINT;
            step.copies = !bigEndian && sameBits;
            step.swapCopies = bigEndian && sameBits;
        } else if (!step.list) {
            // Skipped values of any types are one run of bytes.
            step.values = step.valueSize;
            step.type = NNP_UCHAR;
            step.valueSize = 1;
        }
        if (!step.list && !steps.empty()) {
            BinaryStep& last = steps.back();
            if (!last.list && last.rows == step.rows && last.type == step.type &&
                (step.rows < 0 || step.component == last.component + last.values)) {
                last.values += step.values;
                continue;
            }
        }
        steps.push_back(step);
    }
    for (BinaryStep& step : steps) {
        if (step.rows >= 0 && !step.list) {
            step.stored =
                std::max(0, std::min(step.values, Slots(rows[step.rows]) - step.component));
        }
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t i = steps.size(); i-- > 0;) {
            if (steps[i].rows == static_cast<int>(r)) {
                steps[i].commits = true;
                break;
            }
        }
    }
    return steps;
}

// Items of a list whose count is one byte.
inline int ByteCountItems(const BinaryStep& step, uint8_t countByte) {
    if (step.signedCount) return std::max(0, int(static_cast<int8_t>(countByte)));
    return countByte;
}

template <typename T>
int64_t LoadCount(const char* bytes, bool bigEndian) {
    return bigEndian ? LoadValue<T, true>(bytes) : LoadValue<T, false>(bytes);
}

// Items of a list from the bytes of its count, by the count's own type. A count that is no
// whole non-negative number of items gives none.
uint64_t ListItems(const BinaryStep& step, const char* bytes, bool bigEndian) {
    int64_t count = 0;
    switch (step.countType) {
        case NNP_CHAR:
        case NNP_UCHAR:
            return static_cast<uint64_t>(ByteCountItems(step, static_cast<uint8_t>(*bytes)));
        case NNP_SHORT:
            count = LoadCount<int16_t>(bytes, bigEndian);
            break;
        case NNP_USHORT:
            count = LoadCount<uint16_t>(bytes, bigEndian);
            break;
        case NNP_INT:
            count = LoadCount<int32_t>(bytes, bigEndian);
            break;
        case NNP_UINT:
            count = LoadCount<uint32_t>(bytes, bigEndian);
            break;
        default: {
            double v = step.countType == NNP_FLOAT ? (bigEndian ? LoadValue<float, true>(bytes)
                                                                : LoadValue<float, false>(bytes))
                                                   : (bigEndian ? LoadValue<double, true>(bytes)
                                                                : LoadValue<double, false>(bytes));
            if (!(v > 0)) return 0;
            return static_cast<uint64_t>(std::min(std::trunc(v), kMostListItems));
        }
    }
    return count > 0 ? static_cast<uint64_t>(count) : 0;
}

inline void StoreGroup(const BinaryStep& step, char* to, const char* from, int n) {
    if (step.copies && n == 3) {
        memcpy(to, from, 12);
    } else if (step.swapCopies && n == 3) {
        CopySwapped3(to, from);
    } else if (step.copies) {
        memcpy(to, from, 4 * static_cast<size_t>(n));
    } else {
        step.kernel(from, n, to);
    }
}

// One row from bytes known to hold the largest possible row; returns the end of the row.
inline const char* RunRowUnchecked(const std::vector<BinaryStep>& steps,
                                   std::vector<PlyTargetRows>& rows, const char* p) {
    for (const BinaryStep& step : steps) {
        if (!step.list) {
            if (step.stored > 0) {
                PlyTargetRows& t = rows[step.rows];
                if (t.left > 0) StoreGroup(step, t.next + 4 * step.component, p, step.stored);
            }
            p += step.valueSize * step.values;
        } else {
            int items = ByteCountItems(step, static_cast<uint8_t>(*p));
            if (step.rows >= 0) {
                PlyTargetRows& t = rows[step.rows];
                int n = std::min(items, Slots(t) - step.component);
                if (t.left > 0 && n > 0) StoreGroup(step, t.next + 4 * step.component, p + 1, n);
            }
            p += 1 + step.valueSize * items;
        }
    }
    for (PlyTargetRows& t : rows) {
        if (t.left > 0) {
            t.next += t.stride;
            t.left -= 1;
        }
    }
    return p;
}

// A run of fixed-size rows, one step at a time: the loops keep their state in registers.
size_t RunFixedRowsUnchecked(const std::vector<BinaryStep>& steps, std::vector<PlyTargetRows>& rows,
                             const char* p, size_t count, size_t rowBytes) {
    auto storedRows = [count](const PlyTargetRows& t) {
        return t.left > 0 ? std::min<size_t>(count, static_cast<size_t>(t.left)) : 0;
    };
    size_t offset = 0;
    for (const BinaryStep& step : steps) {
        // A target that is full, or of no capacity, may have no array to point into.
        if (step.stored > 0 && storedRows(rows[step.rows]) > 0) {
            const PlyTargetRows& t = rows[step.rows];
            const size_t stored = storedRows(t);
            const int n = step.stored;
            const char* from = p + offset;
            char* to = t.next + 4 * step.component;
            const size_t stride = t.stride;
            if (step.copies && n == 3) {
                for (size_t r = 0; r < stored; ++r) {
                    memcpy(to + r * stride, from + r * rowBytes, 12);
                }
            } else if (step.swapCopies && n == 3) {
                for (size_t r = 0; r < stored; ++r) {
                    CopySwapped3(to + r * stride, from + r * rowBytes);
                }
            } else {
                for (size_t r = 0; r < stored; ++r) {
                    StoreGroup(step, to + r * stride, from + r * rowBytes, n);
                }
            }
        }
        offset += static_cast<size_t>(step.valueSize) * step.values;
    }
    for (PlyTargetRows& t : rows) {
        size_t stored = storedRows(t);
        t.next += stored * t.stride;
        t.left -= static_cast<int64_t>(stored);
    }
    return count * rowBytes;
}

// A run of rows holding one list that a target takes (faces), with its state in registers.
const char* RunListRowsUnchecked(const BinaryStep& step, PlyTargetRows& t, const char* p,
                                 const char* last, int* row, int count) {
    char* next = t.next;
    int64_t left = t.left;
    const int slots = Slots(t);
    const size_t stride = t.stride;
    const int itemSize = step.valueSize;
    int r = *row;
    for (; r < count && p <= last; ++r) {
        int items = ByteCountItems(step, static_cast<uint8_t>(*p));
        if (left > 0) {
            int n = std::min(items, slots);
            if (step.copies && n == 3) {
                memcpy(next, p + 1, 12);
            } else if (step.swapCopies && n == 3) {
                CopySwapped3(next, p + 1);
            } else if (n > 0) {
                StoreGroup(step, next, p + 1, n);
            }
            next += stride;
            --left;
        }
        p += 1 + itemSize * items;
    }
    *row = r;
    t.next = next;
    t.left = left;
    return p;
}

// A run of rows holding one list with a count wider than a byte that a target takes (faces as
// list int int): every row is checked to lie in the buffer before it is read. Stops at the first
// row that does not.
const char* RunWideListRows(const BinaryStep& step, PlyTargetRows& t, const char* p,
                            const char* end, int* row, int count, bool bigEndian) {
    const int slots = Slots(t) - step.component;
    const size_t countSize = step.countSize;
    int r = *row;
    for (; r < count && static_cast<size_t>(end - p) >= countSize; ++r) {
        uint64_t items = ListItems(step, p, bigEndian);
        uint64_t bytes = countSize + items * step.valueSize;
        if (bytes > static_cast<uint64_t>(end - p)) break;
        if (t.left > 0) {
            int n = static_cast<int>(std::min<uint64_t>(items, std::max(slots, 0)));
            if (n > 0) StoreGroup(step, t.next + 4 * step.component, p + countSize, n);
            t.next += t.stride;
            t.left -= 1;
        }
        p += bytes;
    }
    *row = r;
    return p;
}

// One value group near the end of the file, or of a row whose size is not bounded; its values
// are gathered in the target's row and stored with the target's last group of the row. False
// when the file ends inside it.
bool RunBinaryStep(PlyStream& stream, const BinaryStep& step, std::vector<PlyTargetRows>& rows) {
    PlyTargetRows* t = step.rows >= 0 ? &rows[step.rows] : nullptr;
    if (!step.list) {
        size_t bytes = static_cast<size_t>(step.valueSize) * step.values;
        if (!EnsurePlyBytes(stream, bytes)) return false;
        if (step.stored > 0) {
            step.kernel(stream.buffer.data() + stream.pos, step.stored,
                        t->row.data() + 4 * step.component);
            t->filled = std::max(t->filled, step.component + step.stored);
        }
        stream.pos += bytes;
    } else {
        if (!EnsurePlyBytes(stream, step.countSize)) return false;
        uint64_t items = ListItems(step, stream.buffer.data() + stream.pos, stream.bigEndian);
        if (t) {
            int n = static_cast<int>(
                std::min<uint64_t>(items, std::max(0, Slots(*t) - step.component)));
            if (n > 0) {
                if (!EnsurePlyBytes(stream,
                                    step.countSize + static_cast<size_t>(n) * step.valueSize)) {
                    return false;
                }
                step.kernel(stream.buffer.data() + stream.pos + step.countSize, n,
                            t->row.data() + 4 * step.component);
                t->filled = std::max(t->filled, step.component + n);
            }
        }
        SkipPlyBytes(stream, step.countSize + items * step.valueSize);
        if (stream.stopped) return false;
    }
    if (t && step.commits) CommitTargetRow(*t);
    return true;
}

void RunRows(PlyStream& stream, const PlyElement& element, const std::vector<BinaryStep>& steps,
             std::vector<PlyTargetRows>& rows) {
    size_t largestRow = 0;
    bool byteCounts = true, fixedRows = true;
    for (const BinaryStep& step : steps) {
        if (step.list) {
            fixedRows = false;
            byteCounts = byteCounts && step.countSize == 1;
            largestRow += 1 + static_cast<size_t>(kMaxByteCountItems) * step.valueSize;
        } else {
            largestRow += static_cast<size_t>(step.valueSize) * step.values;
        }
    }
    int row = 0;
    // While the buffer holds a largest row, rows are decoded without bounds checks. Rows with
    // lists of wider counts have no largest size and are read group by group.
    if (byteCounts && largestRow > 0 && largestRow <= stream.buffer.size() / 4) {
        const bool oneList = steps.size() == 1 && steps[0].list && steps[0].rows >= 0;
        while (row < element.count && EnsurePlyBytes(stream, largestRow)) {
            const char* p = stream.buffer.data() + stream.pos;
            const char* last = stream.buffer.data() + stream.end - largestRow;
            if (fixedRows) {
                size_t n = std::min<size_t>(element.count - row, (last - p) / largestRow + 1);
                p += RunFixedRowsUnchecked(steps, rows, p, n, largestRow);
                row += static_cast<int>(n);
            } else if (oneList) {
                p = RunListRowsUnchecked(steps[0], rows[steps[0].rows], p, last, &row,
                                         element.count);
            } else {
                for (; row < element.count && p <= last; ++row) p = RunRowUnchecked(steps, rows, p);
            }
            stream.pos = p - stream.buffer.data();
        }
    }
    if (!byteCounts && steps.size() == 1 && steps[0].rows >= 0) {
        PlyTargetRows& t = rows[steps[0].rows];
        while (row < element.count && !stream.stopped) {
            EnsurePlyBytes(stream, stream.buffer.size() / 4);  // short at the end of the file
            const int before = row;
            const char* p = stream.buffer.data() + stream.pos;
            p = RunWideListRows(steps[0], t, p, stream.buffer.data() + stream.end, &row,
                                element.count, stream.bigEndian);
            stream.pos = p - stream.buffer.data();
            // A row longer than what is buffered, or the end of the file.
            if (row == before && row < element.count) {
                if (!RunBinaryStep(stream, steps[0], rows)) {
                    stream.stopped = true;
                    return;
                }
                ++row;
            }
        }
    }
    // The rest, one value group at a time, up to the end of the file.
    for (; row < element.count; ++row) {
        for (const BinaryStep& step : steps) {
            if (!RunBinaryStep(stream, step, rows)) {
                stream.stopped = true;
                return;
            }
        }
    }
}

}  // namespace

void ReadBinaryElementRows(PlyStream& stream, const PlyElement& element,
                           std::vector<PlyTarget>& targets) {
    if (stream.stopped) return;
    std::vector<int> rowsOf;
    std::vector<PlyTargetRows> rows = StartTargetRows(TakingTargets(element, targets), &rowsOf);
    RunRows(stream, element, PlanBinaryRow(element, rowsOf, rows, stream.bigEndian), rows);
    FinishTargetRows(rows);
}

void SkipBinaryElement(PlyStream& stream, const PlyElement& element) {
    if (stream.stopped || element.count <= 0) return;
    uint64_t rowBytes = 0;
    bool fixed = true;
    for (const PlyColumn& c : element.columns) {
        fixed = fixed && !IsPlyList(c.declared.type);
        rowBytes += static_cast<uint64_t>(PlyTypeSize(c.declared));
    }
    if (fixed) {
        SkipPlyBytes(stream, rowBytes * static_cast<uint64_t>(element.count));
        return;
    }
    std::vector<int> rowsOf(element.properties.size(), -1);
    std::vector<PlyTargetRows> none;
    RunRows(stream, element, PlanBinaryRow(element, rowsOf, none, stream.bigEndian), none);
}

// ASCII element rows: the scan format of every declared value is chosen once per element, then
// the values are scanned from the block buffer into the rows of their targets. Every row is one
// line: values after its last one are passed over and noted, a line that ends before the row
// does stops the reading, as does the first value that cannot be read. A target's row is stored
// once its last value of the row has been read.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ply_convert.h"
#include "ply_steps.h"

namespace {

// What one scanned value keeps, per the property type.
enum AsciiValueKind {
    kSigned32,    // "%d"
    kUnsigned32,  // "%u"
    kSigned16,    // "%d", low 16 bits
    kUnsigned16,  // "%u", low 16 bits
    kSingle,      // "%f"
    kDouble,      // "%lf"
};

// How the count of a list is scanned and turned into a number of items.
enum AsciiCountRule {
    kCountLow8Unsigned,  // "%u", low 8 bits: a uchar count of the four named lists, read
    kCountLow8Signed,    // "%d", low 8 bits signed: a char count of the four named lists, read
    kCountWhole,         // "%d", the whole integer: any other integer count, read or skipped
    kCountReal,          // "%f", truncated: a float or double count
};

struct AsciiStep {
    bool list = false;
    AsciiValueKind kind = kSigned32;      // values (a list's items) as a target reads them
    AsciiValueKind skipKind = kSigned32;  // as they are passed over
    AsciiCountRule countRule = kCountWhole;
    int values = 0;  // values of a scalar run; 0 for a list
    int rows = -1;   // index of the taking target's rows; -1: passed over
    int component = 0;
    bool floatTarget = false;
    bool commits = false;  // the last step of its target in a row
};

AsciiValueKind ValueKind(int type) {
    switch (type) {
        case NNP_UCHAR:
        case NNP_UINT:
            return kUnsigned32;
        case NNP_SHORT:
            return kSigned16;
        case NNP_USHORT:
            return kUnsigned16;
        case NNP_FLOAT:
            return kSingle;
        case NNP_DOUBLE:
            return kDouble;
        default:
            return kSigned32;
    }
}

AsciiValueKind SkipKind(int type) {
    switch (type) {
        case NNP_FLOAT:
        case NNP_DOUBLE:
            return kSingle;
        case NNP_UCHAR:
        case NNP_USHORT:
        case NNP_UINT:
            return kUnsigned32;
        default:
            return kSigned32;
    }
}

AsciiCountRule CountRule(const PlyProperty& list, bool read) {
    if (list.countType == NNP_FLOAT || list.countType == NNP_DOUBLE) return kCountReal;
    if (list.type == NNP_LIST_OTHER || !read) return kCountWhole;
    return list.countType == NNP_UCHAR ? kCountLow8Unsigned : kCountLow8Signed;
}

std::vector<AsciiStep> PlanAsciiRow(const PlyElement& element, const std::vector<int>& rowsOf,
                                    const std::vector<PlyTargetRows>& targets) {
    const size_t targetCount = targets.size();
    std::vector<AsciiStep> steps;
    for (const PlyColumn& c : element.columns) {
        const PlyProperty& d = c.declared;
        AsciiStep step;
        step.rows = c.merged >= 0 ? rowsOf[c.merged] : -1;
        step.component = c.component;
        step.list = IsPlyList(d.type);
        int valueType = step.list ? d.itemType : d.type;
        step.kind = ValueKind(valueType);
        step.skipKind = SkipKind(valueType);
        step.values = step.list ? 0 : 1;
        if (step.list) step.countRule = CountRule(d, step.rows >= 0);
        if (step.rows >= 0)
            step.floatTarget = targets[step.rows].target->valueType == NNP_TARGET_FLOAT;
        // Neighbouring values scanned alike and bound for neighbouring slots are one run.
        if (!step.list && !steps.empty()) {
            AsciiStep& last = steps.back();
            bool alike = step.rows < 0 ? last.skipKind == step.skipKind : last.kind == step.kind;
            if (!last.list && last.rows == step.rows && alike &&
                (step.rows < 0 || step.component == last.component + last.values)) {
                last.values += 1;
                continue;
            }
        }
        steps.push_back(step);
    }
    for (size_t r = 0; r < targetCount; ++r) {
        for (size_t i = steps.size(); i-- > 0;) {
            if (steps[i].rows == static_cast<int>(r)) {
                steps[i].commits = true;
                break;
            }
        }
    }
    return steps;
}

union AsciiValue {
    uint32_t bits;
    float single;
    double real;
};

bool ScanValue(PlyStream& stream, AsciiValueKind kind, AsciiValue* value) {
    switch (kind) {
        case kSingle:
            return ScanAsciiFloat(stream, &value->single);
        case kDouble:
            return ScanAsciiDouble(stream, &value->real);
        default:
            return ScanAsciiInteger(stream, kind == kUnsigned32 || kind == kUnsigned16,
                                    &value->bits);
    }
}

template <typename Out>
Out Convert(AsciiValueKind kind, const AsciiValue& v);

template <>
float Convert<float>(AsciiValueKind kind, const AsciiValue& v) {
    switch (kind) {
        case kSigned32:
            return ToFloat(static_cast<int32_t>(v.bits));
        case kUnsigned32:
            return ToFloat(v.bits);
        case kSigned16:
            return ToFloat(static_cast<int16_t>(v.bits & 0xFFFF));
        case kUnsigned16:
            return ToFloat(static_cast<uint16_t>(v.bits & 0xFFFF));
        case kSingle:
            return ToFloat(v.single);
        default:
            return ToFloat(v.real);
    }
}

template <>
int32_t Convert<int32_t>(AsciiValueKind kind, const AsciiValue& v) {
    switch (kind) {
        case kSigned32:
            return ToInt(static_cast<int32_t>(v.bits));
        case kUnsigned32:
            return ToInt(v.bits);
        case kSigned16:
            return ToInt(static_cast<int16_t>(v.bits & 0xFFFF));
        case kUnsigned16:
            return ToInt(static_cast<uint16_t>(v.bits & 0xFFFF));
        case kSingle:
            return ToInt(v.single);
        default:
            return ToInt(v.real);
    }
}

// Items of a list; a count that is no whole non-negative number gives none.
bool ScanListCount(PlyStream& stream, AsciiCountRule rule, int64_t* items) {
    uint32_t bits = 0;
    if (rule == kCountReal) {
        float count = 0;
        if (!ScanAsciiFloat(stream, &count)) return false;
        *items =
            count > 0 ? static_cast<int64_t>(std::min(std::trunc(double(count)), 2147483647.0)) : 0;
        return true;
    }
    if (!ScanAsciiInteger(stream, rule == kCountLow8Unsigned, &bits)) return false;
    switch (rule) {
        case kCountLow8Unsigned:
            *items = bits & 0xFF;
            break;
        case kCountLow8Signed:
            *items = std::max(0, int(static_cast<int8_t>(bits & 0xFF)));
            break;
        default:
            *items = std::max(0, static_cast<int32_t>(bits));
    }
    return true;
}

inline void StoreValue(const AsciiStep& step, const AsciiValue& v, char* slot) {
    if (step.floatTarget) {
        float f = Convert<float>(step.kind, v);
        memcpy(slot, &f, 4);
    } else {
        int32_t k = Convert<int32_t>(step.kind, v);
        memcpy(slot, &k, 4);
    }
}

// Scans one run of values or one list; a target's values go to the slots of its current row.
inline bool RunAsciiStep(PlyStream& stream, const AsciiStep& step,
                         std::vector<PlyTargetRows>& rows) {
    int64_t n = step.values;
    if (step.list && !ScanListCount(stream, step.countRule, &n)) return false;
    AsciiValue v;
    if (step.rows < 0) {
        for (int64_t i = 0; i < n; ++i) {
            if (!ScanValue(stream, step.skipKind, &v)) return false;
        }
        return true;
    }
    PlyTargetRows& t = rows[step.rows];
    const int64_t slots = static_cast<int64_t>(t.stride / 4) - step.component;
    char* out = slots > 0 ? t.row.data() + 4 * static_cast<size_t>(step.component) : nullptr;
    if (step.kind == kSingle && step.floatTarget) {
        // Floats into a float target and 32-bit integers into an int target keep their bits.
        for (int64_t i = 0; i < n; ++i) {
            float f;
            if (!ScanAsciiFloat(stream, &f)) return false;
            if (i < slots) memcpy(out + 4 * i, &f, 4);
        }
    } else if ((step.kind == kSigned32 || step.kind == kUnsigned32) && !step.floatTarget) {
        for (int64_t i = 0; i < n; ++i) {
            uint32_t bits;
            if (!ScanAsciiInteger(stream, step.kind == kUnsigned32, &bits)) return false;
            if (i < slots) memcpy(out + 4 * i, &bits, 4);
        }
    } else {
        for (int64_t i = 0; i < n; ++i) {
            if (!ScanValue(stream, step.kind, &v)) return false;
            if (i < slots) StoreValue(step, v, out + 4 * i);
        }
    }
    int64_t kept = std::min(n, std::max<int64_t>(slots, 0));
    if (kept > 0) t.filled = std::max(t.filled, step.component + static_cast<int>(kept));
    if (step.commits) CommitTargetRow(t);
    return true;
}

// After a row's last value: the rest of its line is passed over, and values there are noted.
void EndAsciiRow(PlyStream& stream, const PlyElement& element) {
    const AsciiNext next = SkipAsciiBlanks(stream);
    if (next == kAsciiFileEnd) return;
    if (next == kAsciiLineEnd) {  // the common case: the line end right after the row
        ++stream.pos;
        ++stream.line;
        return;
    }
    PlyDataReport& report = *stream.report;
    if (report.longLines++ == 0) {
        report.firstLongLine = stream.line;
        report.firstLongElement = element.name;
    }
    SkipAsciiLine(stream);
}

// Why row `row` (0-based) could not be read, at the position where its reading stopped.
void NoteAsciiStop(PlyStream& stream, const PlyElement& element, int row) {
    PlyDataReport& report = *stream.report;
    const AsciiNext next = SkipAsciiBlanks(stream);
    report.stop = next == kAsciiValue     ? NNP_STOP_NOT_A_NUMBER
                  : next == kAsciiLineEnd ? NNP_STOP_LINE_ENDS
                                          : NNP_STOP_FILE_ENDS;
    report.stopLine = stream.line;
    report.stopRow = row + 1;
    report.stopElement = element.name;
    stream.stopped = true;
}

}  // namespace

void ReadAsciiElementRows(PlyStream& stream, const PlyElement& element,
                          std::vector<PlyTarget>& targets) {
    if (stream.stopped) return;
    std::vector<int> rowsOf;
    std::vector<PlyTargetRows> rows = StartTargetRows(TakingTargets(element, targets), &rowsOf);
    std::vector<AsciiStep> steps = PlanAsciiRow(element, rowsOf, rows);
    for (int row = 0; row < element.count; ++row) {
        // A row of no values still needs its line.
        bool read = steps.empty() ? EnsurePlyBytes(stream, 1) : true;
        for (size_t s = 0; s < steps.size() && read; ++s)
            read = RunAsciiStep(stream, steps[s], rows);
        if (!read) {
            NoteAsciiStop(stream, element, row);
            break;
        }
        EndAsciiRow(stream, element);
    }
    FinishTargetRows(rows);
}

void SkipAsciiElement(PlyStream& stream, const PlyElement& element) {
    if (stream.stopped) return;
    for (int i = 0; i < element.count; ++i) {
        if (!SkipAsciiLine(stream)) break;
    }
}

// ASCII element rows: the scan format of every property is chosen once per element, then the
// values are scanned from the block buffer. A value group is stored only when all its values
// were read; the first value that cannot be read stops the reading of the file.
#include <algorithm>

#include "ply_convert.h"
#include "ply_steps.h"

namespace {

constexpr int kMaxListItems = 255;

// What one scanned value keeps, per the property type.
enum AsciiValueKind {
    kSigned32,    // "%d"
    kUnsigned32,  // "%u"
    kSigned16,    // "%d", low 16 bits
    kUnsigned16,  // "%u", low 16 bits
    kSingle,      // "%f"
    kDouble,      // "%lf"
};

struct AsciiStep {
    bool list = false;
    bool unsignedCount = false;  // uchar-count lists: the count is scanned with "%u"
    AsciiValueKind kind = kSigned32;
    int values = 0;
    PlyTarget* target = nullptr;  // null: skipped
};

AsciiValueKind ValueKind(int type) {
    switch (type) {
        case NNP_UCHAR:
        case NNP_UINT:
        case NNP_LIST_UCHAR_UINT:
        case NNP_LIST_CHAR_UINT:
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

std::vector<AsciiStep> PlanAsciiRow(const PlyElement& element, std::vector<PlyTarget>& targets) {
    std::vector<AsciiStep> steps;
    for (const PlyProperty& p : element.properties) {
        AsciiStep step;
        step.list = p.type >= NNP_LIST_UCHAR_UINT;
        step.unsignedCount = p.type == NNP_LIST_UCHAR_UINT || p.type == NNP_LIST_UCHAR_INT;
        step.kind = ValueKind(p.type);
        step.values = step.list ? 0 : ComponentCount(p);
        step.target = FirstTakingTarget(p, targets);
        steps.push_back(step);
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

// Scans a group of n values and stores the first ones in the target's next row.
bool ReadAsciiValues(PlyStream& stream, const AsciiStep& step, int n, int capacity) {
    AsciiValue values[kMaxListItems];
    for (int i = 0; i < n; ++i) {
        if (!ScanValue(stream, step.kind, &values[i])) return false;
    }
    PlyTarget& t = *step.target;
    if (t.written >= capacity) return true;  // never more rows than the caller sized for
    int kept = std::min(n, t.components);
    size_t base = static_cast<size_t>(t.written) * t.components;
    if (t.valueType == NNP_TARGET_FLOAT) {
        float* out = static_cast<float*>(t.data) + base;
        for (int i = 0; i < kept; ++i) out[i] = Convert<float>(step.kind, values[i]);
    } else {
        int32_t* out = static_cast<int32_t*>(t.data) + base;
        for (int i = 0; i < kept; ++i) out[i] = Convert<int32_t>(step.kind, values[i]);
    }
    t.written += 1;
    return true;
}

bool OfferAsciiProperty(PlyStream& stream, const AsciiStep& step, int capacity, bool* ok) {
    if (!step.target) return false;
    int n = step.values;
    if (step.list) {
        uint32_t count = 0;
        if (!ScanAsciiInteger(stream, step.unsignedCount, &count)) {
            *ok = false;
            return true;
        }
        // Reduced to 8 bits; a negative char count is no items.
        n = step.unsignedCount ? int(count & 0xFF)
                               : std::max(0, int(static_cast<int8_t>(count & 0xFF)));
    }
    *ok = ReadAsciiValues(stream, step, n, capacity);
    return true;
}

// Scans and discards one value group; a list count is the full integer.
bool SkipAsciiProperty(PlyStream& stream, const AsciiStep& step) {
    AsciiValue v;
    AsciiValueKind skipKind = step.kind == kDouble ? kSingle : step.kind;
    if (!step.list) {
        for (int i = 0; i < step.values; ++i) {
            if (!ScanValue(stream, skipKind, &v)) return false;
        }
        return true;
    }
    uint32_t count = 0;
    if (!ScanAsciiInteger(stream, false, &count)) return false;
    for (int32_t i = 0; i < static_cast<int32_t>(count); ++i) {
        if (!ScanValue(stream, step.kind, &v)) return false;
    }
    return true;
}

}  // namespace

void ReadAsciiElementRows(PlyStream& stream, const PlyElement& element,
                          std::vector<PlyTarget>& targets, int capacity) {
    std::vector<AsciiStep> steps = PlanAsciiRow(element, targets);
    for (int row = 0; row < element.count && !stream.stopped; ++row) {
        for (const AsciiStep& step : steps) {
            bool ok = true;
            if (!OfferAsciiProperty(stream, step, capacity, &ok))
                ok = SkipAsciiProperty(stream, step);
            if (!ok) {
                stream.stopped = true;
                return;
            }
        }
    }
}

void SkipAsciiElement(PlyStream& stream, const PlyElement& element) {
    if (stream.stopped || element.count <= 0) return;
    // Values read just before leave the position inside their last line: start on the next one.
    if (stream.midLine) SkipAsciiLine(stream);
    for (int i = 0; i < element.count; ++i) {
        if (!SkipAsciiLine(stream)) break;
    }
    stream.midLine = false;
}

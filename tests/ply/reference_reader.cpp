#include "reference_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

struct Reading {
    FILE* file = nullptr;
    bool binary = false;
    bool bigEndian = false;
    bool stopped = false;
    bool midLine = false;
};

bool IsList(int type) {
    return type >= NNP_LIST_UCHAR_UINT;
}

int32_t Truncate(double v) {
    if (std::isnan(v) || v >= 2147483648.0 || v <= -2147483649.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// One decoded value, before conversion to the target's type.
struct Value {
    enum Kind { kSigned, kUnsigned, kSingle, kDouble } kind = kSigned;
    int64_t integer = 0;
    float single = 0;
    double real = 0;
};

void Store(PlyTarget& t, int capacity, const std::vector<Value>& values) {
    if (t.written >= capacity) return;
    int kept = std::min<int>(static_cast<int>(values.size()), t.components);
    for (int i = 0; i < kept; ++i) {
        const Value& v = values[i];
        size_t at = static_cast<size_t>(t.written) * t.components + i;
        if (t.valueType == NNP_TARGET_FLOAT) {
            float f = 0;
            switch (v.kind) {
                case Value::kSigned:
                    f = static_cast<float>(static_cast<int32_t>(v.integer));
                    break;
                case Value::kUnsigned:
                    f = static_cast<float>(static_cast<uint32_t>(v.integer));
                    break;
                case Value::kSingle:
                    f = v.single;
                    break;
                case Value::kDouble:
                    f = static_cast<float>(v.real);
                    break;
            }
            static_cast<float*>(t.data)[at] = f;
        } else {
            int32_t n = 0;
            switch (v.kind) {
                case Value::kSigned:
                case Value::kUnsigned:
                    n = static_cast<int32_t>(static_cast<uint32_t>(v.integer));
                    break;
                case Value::kSingle:
                    n = Truncate(v.single);
                    break;
                case Value::kDouble:
                    n = Truncate(v.real);
                    break;
            }
            static_cast<int32_t*>(t.data)[at] = n;
        }
    }
    t.written += 1;
}

// ---- binary

bool ReadBytes(Reading& r, void* out, size_t n) {
    return fread(out, 1, n, r.file) == n;
}

Value DecodeBinary(int type, const unsigned char* b) {
    Value v;
    switch (type) {
        case NNP_CHAR:
            v.integer = static_cast<int8_t>(b[0]);
            break;
        case NNP_UCHAR:
            v.integer = b[0];
            break;
        case NNP_SHORT: {
            int16_t s;
            memcpy(&s, b, 2);
            v.integer = s;
            break;
        }
        case NNP_USHORT: {
            uint16_t s;
            memcpy(&s, b, 2);
            v.integer = s;
            break;
        }
        case NNP_INT:
        case NNP_LIST_UCHAR_INT:
        case NNP_LIST_CHAR_INT: {
            int32_t s;
            memcpy(&s, b, 4);
            v.integer = s;
            break;
        }
        case NNP_UINT:
        case NNP_LIST_UCHAR_UINT:
        case NNP_LIST_CHAR_UINT: {
            uint32_t s;
            memcpy(&s, b, 4);
            v.kind = Value::kUnsigned;
            v.integer = s;
            break;
        }
        case NNP_FLOAT:
            v.kind = Value::kSingle;
            memcpy(&v.single, b, 4);
            break;
        case NNP_DOUBLE:
            v.kind = Value::kDouble;
            memcpy(&v.real, b, 8);
            break;
    }
    return v;
}

void Reverse(unsigned char* b, int n, int size) {
    for (int i = 0; i < n; ++i) std::reverse(b + i * size, b + i * size + size);
}

bool ReadBinaryGroup(Reading& r, const PlyProperty& p, PlyTarget& t, int capacity) {
    unsigned char bytes[255 * 4 + 32];
    int m = ComponentCount(p), size = PlyTypeSize(p);
    int n = m, itemSize = size;
    unsigned char* values = bytes;
    if (!ReadBytes(r, bytes, static_cast<size_t>(m) * size)) return false;
    if (IsList(p.type)) {
        bool signedCount = p.type == NNP_LIST_CHAR_UINT || p.type == NNP_LIST_CHAR_INT;
        n = signedCount ? std::max(0, int(static_cast<int8_t>(bytes[0]))) : bytes[0];
        itemSize = 4;
        values = bytes + 1;
        if (!ReadBytes(r, values, static_cast<size_t>(n) * 4)) return false;
    }
    if (r.bigEndian && itemSize > 1) Reverse(values, n, itemSize);
    std::vector<Value> decoded;
    for (int i = 0; i < n; ++i) decoded.push_back(DecodeBinary(p.type, values + i * itemSize));
    Store(t, capacity, decoded);
    return true;
}

bool SkipBinaryGroup(Reading& r, const PlyProperty& p) {
    if (!IsList(p.type)) {
        fseek(r.file, PlyTypeSize(p) * ComponentCount(p), SEEK_CUR);
        return true;
    }
    unsigned char count;
    if (!ReadBytes(r, &count, 1)) return false;
    fseek(r.file, 4L * count, SEEK_CUR);
    return true;
}

// ---- ASCII

bool Scan(Reading& r, const char* format, void* out) {
    if (fscanf(r.file, format, out) != 1) return false;
    r.midLine = true;
    return true;
}

bool ScanValue(Reading& r, int type, Value* v) {
    int i = 0;
    unsigned u = 0;
    switch (type) {
        case NNP_FLOAT:
            v->kind = Value::kSingle;
            return Scan(r, "%f", &v->single);
        case NNP_DOUBLE:
            v->kind = Value::kDouble;
            return Scan(r, "%lf", &v->real);
        case NNP_SHORT:
            if (!Scan(r, "%d", &i)) return false;
            v->integer = static_cast<int16_t>(i & 0xFFFF);
            return true;
        case NNP_USHORT:
            if (!Scan(r, "%u", &u)) return false;
            v->integer = static_cast<uint16_t>(u & 0xFFFF);
            return true;
        case NNP_UCHAR:
        case NNP_UINT:
        case NNP_LIST_UCHAR_UINT:
        case NNP_LIST_CHAR_UINT:
            if (!Scan(r, "%u", &u)) return false;
            v->kind = Value::kUnsigned;
            v->integer = u;
            return true;
        default:
            if (!Scan(r, "%d", &i)) return false;
            v->integer = i;
            return true;
    }
}

bool ReadAsciiGroup(Reading& r, const PlyProperty& p, PlyTarget& t, int capacity) {
    int n = ComponentCount(p);
    if (IsList(p.type)) {
        if (p.type == NNP_LIST_UCHAR_UINT || p.type == NNP_LIST_UCHAR_INT) {
            unsigned count;
            if (!Scan(r, "%u", &count)) return false;
            n = count & 0xFF;
        } else {
            int count;
            if (!Scan(r, "%d", &count)) return false;
            n = std::max(0, int(static_cast<int8_t>(count & 0xFF)));
        }
    }
    std::vector<Value> values(n);
    for (int i = 0; i < n; ++i) {
        if (!ScanValue(r, p.type, &values[i])) return false;
    }
    Store(t, capacity, values);
    return true;
}

bool SkipAsciiGroup(Reading& r, const PlyProperty& p) {
    float f;
    int i;
    unsigned u;
    if (!IsList(p.type)) {
        for (int k = 0; k < ComponentCount(p); ++k) {
            bool ok = p.type == NNP_FLOAT || p.type == NNP_DOUBLE ? Scan(r, "%f", &f)
                      : p.type == NNP_CHAR || p.type == NNP_SHORT || p.type == NNP_INT
                          ? Scan(r, "%d", &i)
                          : Scan(r, "%u", &u);
            if (!ok) return false;
        }
        return true;
    }
    int count;
    if (!Scan(r, "%d", &count)) return false;
    bool uintItems = p.type == NNP_LIST_UCHAR_UINT || p.type == NNP_LIST_CHAR_UINT;
    for (int k = 0; k < count; ++k) {
        if (!(uintItems ? Scan(r, "%u", &u) : Scan(r, "%d", &i))) return false;
    }
    return true;
}

void SkipAsciiLines(Reading& r, const PlyElement& e) {
    if (e.count <= 0) return;
    char line[4096];
    if (r.midLine) fgets(line, sizeof line, r.file);
    for (int k = 0; k < e.count; ++k) {
        if (!fgets(line, sizeof line, r.file)) break;
    }
    r.midLine = false;
}

// ---- elements

void ReadRows(Reading& r, const PlyElement& e, std::vector<PlyTarget>& targets, int capacity) {
    for (int row = 0; row < e.count && !r.stopped; ++row) {
        for (const PlyProperty& p : e.properties) {
            PlyTarget* taker = nullptr;
            for (PlyTarget& t : targets) {
                if (t.entity == p.entity) {
                    taker = &t;
                    break;
                }
            }
            bool ok = taker ? (r.binary ? ReadBinaryGroup(r, p, *taker, capacity)
                                        : ReadAsciiGroup(r, p, *taker, capacity))
                            : (r.binary ? SkipBinaryGroup(r, p) : SkipAsciiGroup(r, p));
            if (!ok) {
                r.stopped = true;
                break;
            }
        }
    }
}

void SkipElement(Reading& r, const PlyElement& e) {
    if (r.stopped) return;
    if (!r.binary) {
        SkipAsciiLines(r, e);
        return;
    }
    for (int row = 0; row < e.count && !r.stopped; ++row) {
        for (const PlyProperty& p : e.properties) {
            if (!SkipBinaryGroup(r, p)) {
                r.stopped = true;
                break;
            }
        }
    }
}

}  // namespace

bool ReferenceReadPlyData(const char* path, std::vector<PlyTarget>& vertexTargets,
                          std::vector<PlyTarget>& faceTargets) {
    PlyHeader header = ReadPlyHeader(path);
    if (header.error != NNP_READ_OK) return false;
    Reading r;
    r.file = fopen(path, "rb");
    if (!r.file) return false;
    r.binary = header.binary;
    r.bigEndian = header.bigEndian;
    char line[4096];
    while (fgets(line, sizeof line, r.file) && strncmp(line, "end_header", 10) != 0) {
    }
    for (const PlyElement& e : header.elements) {
        if (e.name == "vertex" && !vertexTargets.empty()) {
            ReadRows(r, e, vertexTargets, ElementCount(header, "vertex"));
        } else if (e.name == "face" && !faceTargets.empty()) {
            ReadRows(r, e, faceTargets, ElementCount(header, "face"));
        } else {
            SkipElement(r, e);
        }
    }
    fclose(r.file);
    return true;
}

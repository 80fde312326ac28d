#include "reference_reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Reading {
    FILE* file = nullptr;
    bool binary = false;
    bool bigEndian = false;
    bool stopped = false;
    PlyDataReport* report = nullptr;
    // ASCII: the current row's line without its line end, the next character of it to scan,
    // the line's number, and whether a line end closed it (else the file did).
    std::string text;
    size_t at = 0;
    int64_t line = 1;
    bool closed = false;
};

int32_t Truncate(double v) {
    if (std::isnan(v) || v >= 2147483648.0 || v <= -2147483649.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

int ScalarSize(int type) {
    switch (type) {
        case NNP_CHAR:
        case NNP_UCHAR:
            return 1;
        case NNP_SHORT:
        case NNP_USHORT:
            return 2;
        case NNP_DOUBLE:
            return 8;
        default:
            return 4;
    }
}

bool IsSignedInteger(int type) {
    return type == NNP_CHAR || type == NNP_SHORT || type == NNP_INT;
}

// One decoded value, before conversion to the target's type.
struct Value {
    enum Kind { kSigned, kUnsigned, kSingle, kDouble } kind = kSigned;
    int64_t integer = 0;
    float single = 0;
    double real = 0;
};

// The values of one target gathered in the current row, slot by slot.
struct Pending {
    std::vector<Value> slots;
    int filled = 0;
};

void Put(PlyTarget& t, Pending& pending, int slot, const Value& v) {
    if (slot < 0 || slot >= t.components) return;
    if (pending.slots.size() < static_cast<size_t>(t.components))
        pending.slots.resize(t.components);
    pending.slots[slot] = v;
    pending.filled = std::max(pending.filled, slot + 1);
}

void Store(PlyTarget& t, Pending& pending) {
    int filled = pending.filled;
    pending.filled = 0;
    if (t.written >= t.capacity) return;
    for (int i = 0; i < filled; ++i) {
        const Value& v = pending.slots[i];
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

bool ReadBinaryValue(Reading& r, int type, Value* v) {
    unsigned char b[8];
    int size = ScalarSize(type);
    if (fread(b, 1, size, r.file) != static_cast<size_t>(size)) return false;
    if (r.bigEndian) std::reverse(b, b + size);
    switch (type) {
        case NNP_CHAR:
            v->integer = static_cast<int8_t>(b[0]);
            break;
        case NNP_UCHAR:
            v->integer = b[0];
            break;
        case NNP_SHORT: {
            int16_t s;
            memcpy(&s, b, 2);
            v->integer = s;
            break;
        }
        case NNP_USHORT: {
            uint16_t s;
            memcpy(&s, b, 2);
            v->integer = s;
            break;
        }
        case NNP_INT: {
            int32_t s;
            memcpy(&s, b, 4);
            v->integer = s;
            break;
        }
        case NNP_UINT: {
            uint32_t s;
            memcpy(&s, b, 4);
            v->kind = Value::kUnsigned;
            v->integer = s;
            break;
        }
        case NNP_FLOAT:
            v->kind = Value::kSingle;
            memcpy(&v->single, b, 4);
            break;
        case NNP_DOUBLE:
            v->kind = Value::kDouble;
            memcpy(&v->real, b, 8);
            break;
    }
    return true;
}

// The items of a binary list, from its count. The four named list types count unsigned when
// skipped; a negative or non-whole count is no items.
bool ReadBinaryCount(Reading& r, const PlyProperty& p, bool read, uint64_t* items) {
    Value count;
    if (!ReadBinaryValue(r, p.countType, &count)) return false;
    bool named = p.type != NNP_LIST_OTHER;
    if (p.countType == NNP_FLOAT || p.countType == NNP_DOUBLE) {
        double c = p.countType == NNP_FLOAT ? count.single : count.real;
        *items = c > 0 ? static_cast<uint64_t>(std::min(std::floor(c), 1099511627776.0)) : 0;
    } else if (named && !read) {
        *items = static_cast<uint8_t>(count.integer);
    } else {
        *items = count.integer > 0 ? static_cast<uint64_t>(count.integer) : 0;
    }
    return true;
}

bool BinaryColumn(Reading& r, const PlyColumn& c, PlyTarget* t, Pending* pending) {
    const PlyProperty& p = c.declared;
    Value v;
    if (!IsPlyList(p.type)) {
        if (!t) return fseek(r.file, ScalarSize(p.type), SEEK_CUR) == 0;
        if (!ReadBinaryValue(r, p.type, &v)) return false;
        Put(*t, *pending, c.component, v);
        return true;
    }
    uint64_t items = 0;
    if (!ReadBinaryCount(r, p, t != nullptr, &items)) return false;
    if (!t) {
        return fseeko(r.file, static_cast<off_t>(items * ScalarSize(p.itemType)), SEEK_CUR) == 0;
    }
    for (uint64_t i = 0; i < items; ++i) {
        if (!ReadBinaryValue(r, p.itemType, &v)) return false;
        Put(*t, *pending, c.component + static_cast<int>(std::min<uint64_t>(i, 1 << 20)), v);
    }
    return true;
}

// ---- ASCII

// The next line as the current row's; false when the file has no more.
bool ReadLine(Reading& r) {
    r.text.clear();
    r.at = 0;
    int c = getc(r.file);
    if (c == EOF) return false;
    while (c != EOF && c != '\n') {
        r.text += static_cast<char>(c);
        c = getc(r.file);
    }
    r.closed = c == '\n';
    return true;
}

// True when the rest of the row's line holds no more than spaces.
bool RestIsBlank(const Reading& r) {
    for (size_t i = r.at; i < r.text.size(); ++i) {
        if (!isspace(static_cast<unsigned char>(r.text[i]))) return false;
    }
    return true;
}

// One value scanned from the row's line as fscanf would scan it from the file.
bool Scan(Reading& r, const char* format, void* out) {
    const std::string withCount = std::string(format) + "%n";
    int n = 0;
    if (sscanf(r.text.c_str() + r.at, withCount.c_str(), out, &n) != 1) return false;
    r.at += static_cast<size_t>(n);
    return true;
}

// A value as a target reads it, or (store false) as it is passed over.
bool ScanValue(Reading& r, int type, bool store, Value* v) {
    int i = 0;
    unsigned u = 0;
    if (!store) {
        float f;
        if (type == NNP_FLOAT || type == NNP_DOUBLE) return Scan(r, "%f", &f);
        return IsSignedInteger(type) ? Scan(r, "%d", &i) : Scan(r, "%u", &u);
    }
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

// The four named list types, read by a target, keep the low 8 bits of their count; any other
// integer count is read whole, a float count truncated. A negative count is no items.
bool ScanAsciiCount(Reading& r, const PlyProperty& p, bool read, int64_t* items) {
    if (p.countType == NNP_FLOAT || p.countType == NNP_DOUBLE) {
        float c;
        if (!Scan(r, "%f", &c)) return false;
        *items = c > 0 ? static_cast<int64_t>(std::min(std::floor(double(c)), 2147483647.0)) : 0;
        return true;
    }
    if (read && p.type != NNP_LIST_OTHER && p.countType == NNP_UCHAR) {
        unsigned c;
        if (!Scan(r, "%u", &c)) return false;
        *items = c & 0xFF;
        return true;
    }
    int c;
    if (!Scan(r, "%d", &c)) return false;
    if (read && p.type != NNP_LIST_OTHER) c = static_cast<int8_t>(c & 0xFF);
    *items = std::max(c, 0);
    return true;
}

bool AsciiColumn(Reading& r, const PlyColumn& c, PlyTarget* t, Pending* pending) {
    const PlyProperty& p = c.declared;
    Value v;
    if (!IsPlyList(p.type)) {
        if (!ScanValue(r, p.type, t != nullptr, &v)) return false;
        if (t) Put(*t, *pending, c.component, v);
        return true;
    }
    int64_t items = 0;
    if (!ScanAsciiCount(r, p, t != nullptr, &items)) return false;
    for (int64_t i = 0; i < items; ++i) {
        if (!ScanValue(r, p.itemType, t != nullptr, &v)) return false;
        if (t) Put(*t, *pending, c.component + static_cast<int>(std::min<int64_t>(i, 1 << 20)), v);
    }
    return true;
}

void SkipAsciiLines(Reading& r, const PlyElement& e) {
    for (int k = 0; k < e.count && ReadLine(r); ++k) r.line += r.closed;
}

void NoteStop(Reading& r, const PlyElement& e, int row, PlyStop stop) {
    r.report->stop = stop;
    r.report->stopLine = r.line;
    r.report->stopRow = row + 1;
    r.report->stopElement = e.name;
    r.stopped = true;
}

// After a row read from its line: values left on it are noted.
void EndRow(Reading& r, const PlyElement& e) {
    if (!RestIsBlank(r) && r.report->longLines++ == 0) {
        r.report->firstLongLine = r.line;
        r.report->firstLongElement = e.name;
    }
    r.line += r.closed;
}

// ---- elements

// Every declared column of every row in file order: a column of a merged property that a
// target takes goes to that target's slot, any other is passed over by its own type. A target
// takes the first merged property with its entity that holds values and that no earlier target
// took, and stores a row once its last column of the row is read.
void ReadRows(Reading& r, const PlyElement& e, std::vector<PlyTarget>* targets) {
    std::vector<PlyTarget*> taker(e.properties.size(), nullptr);
    if (targets) {
        std::vector<bool> holdsValues(e.properties.size(), false);
        for (const PlyColumn& c : e.columns) {
            if (c.merged >= 0) holdsValues[c.merged] = true;
        }
        std::vector<bool> busy(targets->size(), false);
        for (size_t m = 0; m < e.properties.size(); ++m) {
            for (size_t k = 0; k < targets->size() && holdsValues[m]; ++k) {
                if (!busy[k] && (*targets)[k].entity == e.properties[m].entity) {
                    taker[m] = &(*targets)[k];
                    busy[k] = true;
                    break;
                }
            }
        }
    }
    std::vector<PlyTarget*> columnTarget(e.columns.size(), nullptr);
    std::vector<bool> lastOfTarget(e.columns.size(), false);
    for (size_t i = 0; i < e.columns.size(); ++i) {
        if (e.columns[i].merged >= 0) columnTarget[i] = taker[e.columns[i].merged];
    }
    for (size_t i = 0; i < e.columns.size(); ++i) {
        if (!columnTarget[i]) continue;
        bool later = false;
        for (size_t j = i + 1; j < e.columns.size(); ++j)
            later = later || columnTarget[j] == columnTarget[i];
        lastOfTarget[i] = !later;
    }
    std::vector<Pending> pending(targets ? targets->size() : 0);
    for (int row = 0; row < e.count && !r.stopped; ++row) {
        if (!r.binary && !ReadLine(r)) {
            NoteStop(r, e, row, NNP_STOP_FILE_ENDS);
            break;
        }
        for (size_t i = 0; i < e.columns.size(); ++i) {
            PlyTarget* t = columnTarget[i];
            Pending* gathered = t ? &pending[t - targets->data()] : nullptr;
            bool ok = r.binary ? BinaryColumn(r, e.columns[i], t, gathered)
                               : AsciiColumn(r, e.columns[i], t, gathered);
            if (!ok && r.binary) {
                r.stopped = true;
                break;
            }
            if (!ok) {
                // The line ran out, or its next word is no number.
                PlyStop why = !RestIsBlank(r) ? NNP_STOP_NOT_A_NUMBER
                              : r.closed      ? NNP_STOP_LINE_ENDS
                                              : NNP_STOP_FILE_ENDS;
                NoteStop(r, e, row, why);
                break;
            }
            if (t && lastOfTarget[i]) Store(*t, *gathered);
        }
        if (!r.binary && !r.stopped) EndRow(r, e);
    }
}

void SkipElement(Reading& r, const PlyElement& e) {
    if (r.stopped) return;
    if (r.binary) {
        ReadRows(r, e, nullptr);
    } else {
        SkipAsciiLines(r, e);
    }
}

}  // namespace

bool ReferenceReadPlyData(const char* path, std::vector<PlyTarget>& vertexTargets,
                          std::vector<PlyTarget>& faceTargets, PlyDataReport* report) {
    PlyDataReport unused;
    if (!report) report = &unused;
    *report = PlyDataReport();
    PlyHeader header = ReadPlyHeader(path);
    if (header.error != NNP_READ_OK) return false;
    Reading r;
    r.file = fopen(path, "rb");
    if (!r.file) return false;
    r.binary = header.binary;
    r.bigEndian = header.bigEndian;
    r.report = report;
    r.line = 1;
    // The data start after the first whole line that begins with "end_header".
    for (;;) {
        ++r.line;
        char start[10];
        size_t n = 0;
        int c = getc(r.file);
        while (c != EOF && c != '\n') {
            if (n < sizeof start) start[n++] = static_cast<char>(c);
            c = getc(r.file);
        }
        if (c == EOF || (n == sizeof start && memcmp(start, "end_header", 10) == 0)) break;
    }
    for (const PlyElement& e : header.elements) {
        if (e.name == "vertex" && !vertexTargets.empty()) {
            ReadRows(r, e, &vertexTargets);
        } else if (e.name == "face" && !faceTargets.empty()) {
            ReadRows(r, e, &faceTargets);
        } else {
            SkipElement(r, e);
        }
    }
    fclose(r.file);
    return true;
}

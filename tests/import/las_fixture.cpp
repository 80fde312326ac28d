/*
 * Builds LAS files in memory for the tests. LasBytes works out the whole layout first, allocates
 * one zero-filled string of that size, then stores header fields, variable-length records and
 * points at their offsets. The Put functions split wide values into little-endian 16-bit halves
 * and overwrite bytes in place, so the string must already reach past the last byte stored.
 * Whatever is not written stays zero.
 */
#include "las_fixture.h"

#include <cstring>

namespace {

// Where each format's red, green, blue words lie, -1 when it has none.
int ColorAt(int format) {
    switch (format) {
        case 2:
            return 20;
        case 3:
        case 5:
            return 28;
        case 7:
        case 8:
        case 10:
            return 30;
        default:
            return -1;
    }
}

}  // namespace

int LasRecordBytes(int format) {
    static const int kBytes[] = {20, 28, 26, 34, 57, 63, 30, 36, 38, 59, 67};
    return format >= 0 && format <= 10 ? kBytes[format] : 0;
}

void PutU16(std::string* bytes, size_t at, uint16_t v) {
    (*bytes)[at] = static_cast<char>(v & 255);
    (*bytes)[at + 1] = static_cast<char>(v >> 8);
}
void PutU32(std::string* bytes, size_t at, uint32_t v) {
    PutU16(bytes, at, static_cast<uint16_t>(v & 0xffff));
    PutU16(bytes, at + 2, static_cast<uint16_t>(v >> 16));
}
void PutU64(std::string* bytes, size_t at, uint64_t v) {
    PutU32(bytes, at, static_cast<uint32_t>(v & 0xffffffffu));
    PutU32(bytes, at + 4, static_cast<uint32_t>(v >> 32));
}
void PutF64(std::string* bytes, size_t at, double v) {
    uint64_t bits;
    // Copies the bit pattern, since a cast to an integer would convert the value and lose its
    // fraction.
    std::memcpy(&bits, &v, 8);
    PutU64(bytes, at, bits);
}

std::string LasBytes(const std::vector<LasFixturePoint>& points, const LasFixture& f) {
    const size_t header = f.minor >= 4 ? 375 : (f.minor == 3 ? 235 : 227);
    const size_t headerSize = header + f.headerPad;
    const size_t vlrBytes = 10;
    // With minor 2, no padding and two records this is 227 + 2 * (54 + 10) = 355.
    const size_t pointOffset = headerSize + f.vlrs * (54 + vlrBytes);
    // Drops the two top bits for the layout only: 0x83 is laid out as format 3, while the header
    // byte keeps 0x83.
    const int format = f.format & 0x3f;
    const size_t record = LasRecordBytes(format) + f.extraBytes;
    std::string out(pointOffset + points.size() * record, '\0');
    std::memcpy(&out[0], "LASF", 4);
    out[24] = 1;
    out[25] = static_cast<char>(f.minor);
    std::memcpy(&out[26], "layercd tests", 13);
    PutU16(&out, kLasHeaderSizeAt, static_cast<uint16_t>(headerSize));
    PutU32(&out, kLasPointOffsetAt, static_cast<uint32_t>(pointOffset));
    PutU32(&out, kLasVlrCountAt, static_cast<uint32_t>(f.vlrs));
    out[kLasFormatAt] = static_cast<char>(f.format);
    PutU16(&out, kLasRecordLengthAt, static_cast<uint16_t>(record));
    // Before 1.4 this is the only count, so it is written whatever legacyCount says.
    if (f.minor < 4 || f.legacyCount) PutU32(&out, kLasLegacyCountAt, points.size());
    if (f.minor >= 4) PutU64(&out, kLasWideCountAt, points.size());
    for (int k = 0; k < 3; ++k) {
        PutF64(&out, kLasScaleAt + 8 * k, f.scale[k]);
        PutF64(&out, kLasScaleAt + 24 + 8 * k, f.offset[k]);
    }
    for (int v = 0; v < f.vlrs; ++v) {
        const size_t at = headerSize + v * (54 + vlrBytes);
        std::memcpy(&out[at + 2], "layercd", 7);
        PutU16(&out, at + 18, static_cast<uint16_t>(v));
        PutU16(&out, at + 20, static_cast<uint16_t>(vlrBytes));
    }
    const int colorAt = ColorAt(format);
    for (size_t i = 0; i < points.size(); ++i) {
        const size_t at = pointOffset + i * record;
        PutU32(&out, at, static_cast<uint32_t>(points[i].x));
        PutU32(&out, at + 4, static_cast<uint32_t>(points[i].y));
        PutU32(&out, at + 8, static_cast<uint32_t>(points[i].z));
        PutU16(&out, at + 12, points[i].intensity);
        // Fields the reader skips hold values, so that a reader taking the wrong offset
        // reads something else than zeros.
        for (size_t b = 14; b < record; ++b) out[at + b] = static_cast<char>(0xa5);
        // Must follow the fill above, which also covers the colour words; in format 3 they take
        // bytes 28 to 33, and extra bytes from 34 on keep the fill.
        if (colorAt >= 0)
            for (int k = 0; k < 3; ++k) PutU16(&out, at + colorAt + 2 * k, points[i].rgb[k]);
    }
    return out;
}

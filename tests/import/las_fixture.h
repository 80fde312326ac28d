// LAS files written by the tests: any version's header, any point format, records with extra
// bytes, variable-length records and a padded header, so that the reader meets every layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct LasFixturePoint {
    int32_t x = 0, y = 0, z = 0;  // stored integers; the file's coordinate is x * scale + offset
    uint16_t intensity = 0;
    uint16_t rgb[3] = {0, 0, 0};  // written only by the formats that have colour
};

struct LasFixture {
    int minor = 2;            // 1.minor: 227-byte header below 3, 235 at 3, 375 from 4
    int format = 3;           // point format 0 ... 10 (any byte: the flags of LAZ too)
    int extraBytes = 0;       // after each record's fields
    int headerPad = 0;        // bytes a writer added after the header
    int vlrs = 0;             // variable-length records of 10 bytes each
    bool legacyCount = true;  // 1.4: the 32-bit count filled as well as the 64-bit one
    double scale[3] = {0.01, 0.01, 0.01};
    double offset[3] = {0, 0, 0};
};

// The bytes of one record of the format, without extra bytes (0 for an unknown format).
int LasRecordBytes(int format);

// Offsets of the header fields a test may damage.
constexpr int kLasHeaderSizeAt = 94, kLasPointOffsetAt = 96, kLasVlrCountAt = 100,
              kLasFormatAt = 104, kLasRecordLengthAt = 105, kLasLegacyCountAt = 107,
              kLasScaleAt = 131, kLasEvlrStartAt = 235, kLasEvlrCountAt = 243,
              kLasWideCountAt = 247;

std::string LasBytes(const std::vector<LasFixturePoint>& points, const LasFixture& fixture);

// Little-endian stores into bytes a test built.
void PutU16(std::string* bytes, size_t at, uint16_t v);
void PutU32(std::string* bytes, size_t at, uint32_t v);
void PutU64(std::string* bytes, size_t at, uint64_t v);
void PutF64(std::string* bytes, size_t at, double v);

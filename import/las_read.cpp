/*
 * Turns an uncompressed LAS file into float positions relative to an origin, with intensities and
 * 8-bit colours where the file has them. ReadLasFile measures the file and hands its size to
 * ReadHeader, which fills a LasHeader and refuses whatever the point loop could not rely on. The
 * loop then takes record length, format, scale and offset from that header without testing them
 * again. Points are read in chunks, and colours wait in 16 bits until the largest value of the
 * file is known. Damage in the records around the points only leaves a note, which ends up in the
 * cloud's description.
 */
#include "las_read.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <vector>

#include "cloud_convert.h"

namespace {

// Header sizes: 1.0 to 1.2, 1.3 (waveform start), 1.4 (extended VLRs, 64-bit counts).
constexpr size_t kHeader10 = 227, kHeader13 = 235, kHeader14 = 375;
constexpr size_t kVlrHeader = 54, kEvlrHeader = 60;
constexpr int kFormats = 11;
// Bytes of each point format's record, and where its red, green, blue words lie (-1: none).
constexpr int kRecordBytes[kFormats] = {20, 28, 26, 34, 57, 63, 30, 36, 38, 59, 67};
// Both tables are indexed by the format number, so the format must be checked against kFormats
// before either is used.
constexpr int kColorAt[kFormats] = {-1, -1, 20, 28, -1, 28, -1, 30, 30, -1, 30};
constexpr size_t kChunkBytes = 1 << 22;  // records read at a time: at most this many bytes

// LAS stores its numbers low byte first. Putting them together byte by byte works at any alignment
// and on any host: the bytes 34 12 (hex) give 0x1234.
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(U16(p)) | static_cast<uint32_t>(U16(p + 2)) << 16;
}
uint64_t U64(const uint8_t* p) {
    return static_cast<uint64_t>(U32(p)) | static_cast<uint64_t>(U32(p + 4)) << 32;
}
int32_t I32(const uint8_t* p) {
    return static_cast<int32_t>(U32(p));
}
double F64(const uint8_t* p) {
    const uint64_t bits = U64(p);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// A short read counts as a failure. The call moves the file position, so a sequential read
// afterwards has to seek first.
bool ReadAt(FILE* file, uint64_t at, void* out, size_t size) {
    return fseeko(file, static_cast<off_t>(at), SEEK_SET) == 0 &&
           std::fread(out, 1, size, file) == size;
}

// Suggests an output beside the input, with only the extension replaced: scan.laz becomes
// scan.las.
std::string LazRoute(const std::string& path) {
    const std::string out = std::filesystem::path(path).replace_extension(".las").string();
    return "a LAZ file (compressed LAS), which this program does not read; convert it to LAS "
           "with: pdal translate " +
           path + " " + out + " (or LAStools: las2las -i " + path + " -o " + out + ")";
}

// Sizes and counts are held in 64 bits, though many are 16 or 32 in the file, so that sums of
// offsets and lengths do not wrap. formatByte keeps the two high bits that format leaves out.
struct LasHeader {
    int major = 0, minor = 0;
    uint64_t headerSize = 0, pointOffset = 0, vlrCount = 0;
    int formatByte = 0, format = 0;
    uint64_t recordLength = 0, points = 0;
    double scale[3] = {0, 0, 0}, offset[3] = {0, 0, 0};
    uint64_t evlrStart = 0, evlrCount = 0;
    // Records around the points that do not fit, for the report: the points do not need
    // them, and other readers take such files.
    std::string note;
};

// The header's fields, each checked against the file's size; false with the reason.
bool ReadHeader(FILE* file, uint64_t fileSize, const std::string& path, LasHeader* h,
                std::string* reason) {
    if (fileSize < kHeader10) {
        *reason = "a LAS header needs " + std::to_string(kHeader10) + " bytes, the file has " +
                  std::to_string(fileSize);
        return false;
    }
    // Up to 375 bytes are read whatever the version; in a file shorter than that the rest of the
    // buffer stays zero.
    uint8_t b[kHeader14] = {};
    const size_t got = static_cast<size_t>(std::min<uint64_t>(fileSize, kHeader14));
    if (!ReadAt(file, 0, b, got)) {
        *reason = "read error in the header";
        return false;
    }
    h->major = b[24];
    h->minor = b[25];
    h->headerSize = U16(b + 94);
    h->pointOffset = U32(b + 96);
    h->vlrCount = U32(b + 100);
    h->formatByte = b[104];
    // The low six bits are the format and the high two mark compression: 131 (0x83) is format 3
    // with the top bit set, and is refused below as LAZ.
    h->format = b[104] & 0x3f;
    h->recordLength = U16(b + 105);
    h->points = U32(b + 107);
    for (int k = 0; k < 3; ++k) {
        h->scale[k] = F64(b + 131 + 8 * k);
        h->offset[k] = F64(b + 155 + 8 * k);
    }
    if (h->major != 1) {
        *reason = "LAS version " + std::to_string(h->major) + "." + std::to_string(h->minor) +
                  " (this reader knows 1.0 ... 1.4)";
        return false;
    }
    // Later minor versions keep the 1.4 layout.
    const size_t needed = h->minor >= 4 ? kHeader14 : (h->minor == 3 ? kHeader13 : kHeader10);
    // The size must cover the fields of its own version: 227 bytes are enough for 1.2, while 1.3
    // needs 235 and 1.4 needs 375. A larger size is accepted.
    if (h->headerSize < needed) {
        *reason = "its header size " + std::to_string(h->headerSize) + " is below the " +
                  std::to_string(needed) + " bytes of a LAS 1." + std::to_string(h->minor) +
                  " header";
        return false;
    }
    if (h->headerSize > fileSize) {
        *reason = "its header size " + std::to_string(h->headerSize) + " is beyond the file's " +
                  std::to_string(fileSize) + " bytes";
        return false;
    }
    // Only here are bytes 235 to 254 known to be header fields: the checks above ensure that a 1.4
    // header has 375 bytes and that the file holds them. In an older file the same bytes can
    // belong to records or points.
    if (h->minor >= 4) {
        h->evlrStart = U64(b + 235);
        h->evlrCount = U32(b + 243);
        // The 64-bit count is the one 1.4 writers must fill; the legacy one may be 0 (formats
        // 6 to 10, or more than 2^32 points).
        const uint64_t wide = U64(b + 247);
        if (wide != 0) h->points = wide;
    }
    if (h->pointOffset < h->headerSize || h->pointOffset > fileSize) {
        *reason = "its point data offset " + std::to_string(h->pointOffset) +
                  " is outside the file (header " + std::to_string(h->headerSize) +
                  " bytes, file " + std::to_string(fileSize) + ")";
        return false;
    }
    // The variable-length records lie between the header and the points; LAZ files name
    // their compressor in one of them. The walk stops at the first that does not fit.
    uint64_t at = h->headerSize;
    bool laszip = false;
    for (uint64_t v = 0; v < h->vlrCount; ++v) {
        uint8_t vlr[kVlrHeader];
        // The header is read only if its 54 bytes end by the point data. The content is not read;
        // its length at byte 20 moves the walk on, and the test below catches a content that runs
        // too far.
        const bool fits = at + kVlrHeader <= h->pointOffset && ReadAt(file, at, vlr, kVlrHeader);
        if (fits) {
            laszip = laszip || std::memcmp(vlr + 2, "laszip encoded", 14) == 0;
            at += kVlrHeader + U16(vlr + 20);
        }
        if (!fits || at > h->pointOffset) {
            h->note = "variable-length record " + std::to_string(v + 1) + " of " +
                      std::to_string(h->vlrCount) + " runs past the point data at byte " +
                      std::to_string(h->pointOffset) + " (the records are not needed)";
            break;
        }
    }
    // This comes before the format and length checks, so that a LAZ file gets the conversion
    // advice and not a complaint about its records.
    if (laszip || (h->formatByte & 0xc0) != 0) {
        *reason = LazRoute(path);
        return false;
    }
    // Must stay ahead of the lookups in kRecordBytes and kColorAt: six bits can hold up to 63, the
    // tables end at 10.
    if (h->format >= kFormats) {
        *reason = "point format " + std::to_string(h->format) + " (formats 0 ... 10 are read)";
        return false;
    }
    if (h->recordLength < static_cast<uint64_t>(kRecordBytes[h->format])) {
        *reason = "point records of " + std::to_string(h->recordLength) + " bytes, format " +
                  std::to_string(h->format) + " needs " + std::to_string(kRecordBytes[h->format]);
        return false;
    }
    // A scale of 0 would put all points on one plane, and an infinite or NaN value would spoil
    // each coordinate. A negative scale passes.
    for (int k = 0; k < 3; ++k) {
        if (!std::isfinite(h->scale[k]) || h->scale[k] == 0 || !std::isfinite(h->offset[k])) {
            *reason = std::string("its ") + "xyz"[k] + " scale " + std::to_string(h->scale[k]) +
                      " or offset " + std::to_string(h->offset[k]) + " cannot place points";
            return false;
        }
    }
    if (h->points == 0) {
        *reason = "no points (its header counts 0)";
        return false;
    }
    // The record length is at least 20 by now, so the division is defined. Bytes left over after
    // the last whole record do not count: 100 bytes hold two records of 34. This bound on the
    // count by the file's size is what lets ReadLasFile reserve memory for all points.
    const uint64_t room = (fileSize - h->pointOffset) / h->recordLength;
    if (room < h->points) {
        *reason = "the point data ends after " + std::to_string(room) + " of " +
                  std::to_string(h->points) + " points (records of " +
                  std::to_string(h->recordLength) + " bytes from byte " +
                  std::to_string(h->pointOffset) + ")";
        return false;
    }
    if (h->evlrCount > 0) {
        const uint64_t pointsEnd = h->pointOffset + h->points * h->recordLength;
        uint64_t e = h->evlrStart;
        for (uint64_t v = 0; v < h->evlrCount; ++v) {
            uint8_t evlr[kEvlrHeader];
            // The order matters in unsigned arithmetic: e is compared with fileSize before it is
            // subtracted, and 60 bytes are known to remain before the header size is taken off. A
            // record that passes therefore ends within the file, and e cannot wrap.
            if (e < pointsEnd || e > fileSize || fileSize - e < kEvlrHeader ||
                !ReadAt(file, e, evlr, kEvlrHeader) ||
                U64(evlr + 20) > fileSize - e - kEvlrHeader) {
                h->note = "extended variable-length record " + std::to_string(v + 1) + " of " +
                          std::to_string(h->evlrCount) + " at byte " + std::to_string(e) +
                          " lies inside the points or past the end of the file (the records "
                          "are not needed)";
                break;
            }
            e += kEvlrHeader + U64(evlr + 20);
        }
    }
    return true;
}

}  // namespace

bool IsLasStart(const char* start, size_t got) {
    return got >= 4 && std::memcmp(start, "LASF", 4) == 0;
}

bool ReadLasFile(const std::string& path, ImportedCloud* cloud, std::string* error) {
    *cloud = ImportedCloud();
    // Every failure goes through here, so the caller gets an empty cloud and never the points read
    // so far.
    auto fail = [&](const std::string& why) {
        *error = path + ": " + why;
        *cloud = ImportedCloud();
        return false;
    };
    // Owns the handle, so each return below closes the file.
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) return fail(std::strerror(errno));
    if (fseeko(file.get(), 0, SEEK_END) != 0) return fail("cannot measure the file");
    const off_t end = ftello(file.get());
    if (end < 0) return fail("cannot measure the file");
    LasHeader h;
    std::string reason;
    if (!ReadHeader(file.get(), static_cast<uint64_t>(end), path, &h, &reason)) return fail(reason);

    const size_t n = static_cast<size_t>(h.points);
    const int colorAt = kColorAt[h.format];
    std::vector<uint16_t> wideColors;  // as stored, until the whole file says 8 or 16 bits
    cloud->positions.reserve(3 * n);
    cloud->intensity.reserve(n);
    if (colorAt >= 0) wideColors.reserve(3 * n);
    // Records of up to 64 KB each: the chunk is bounded in bytes, and by the points there are.
    const size_t chunkPoints =
        std::min<size_t>(n, std::max<size_t>(1, kChunkBytes / h.recordLength));
    // With records of 34 bytes a full chunk is 4194304 / 34 = 123361 points; a smaller cloud gets
    // a buffer of just its own size.
    std::vector<uint8_t> chunk(chunkPoints * h.recordLength);
    bool originSet = false;
    uint32_t colorMax = 0, intensityMax = 0;
    // ReadHeader leaves the position wherever its last read ended. From here the chunks follow
    // each other without further seeks.
    if (fseeko(file.get(), static_cast<off_t>(h.pointOffset), SEEK_SET) != 0)
        return fail("cannot reach the point data");
    for (size_t first = 0; first < n; first += chunkPoints) {
        const size_t count = std::min(chunkPoints, n - first);
        if (std::fread(chunk.data(), h.recordLength, count, file.get()) != count)
            return fail("read error in the point data after " + std::to_string(first) + " points");
        for (size_t i = 0; i < count; ++i) {
            // Steps by the file's record length, not the format's, which passes over extra bytes
            // at the end of each record.
            const uint8_t* r = chunk.data() + i * h.recordLength;
            double c[3];
            // In double, since float would lose the small digits of large coordinates: 123456 at
            // scale 0.01 and offset 500000 is 501234.56.
            for (int k = 0; k < 3; ++k) c[k] = I32(r + 4 * k) * h.scale[k] + h.offset[k];
            // The first record fixes the origin for the whole cloud, each axis by itself. If
            // 501234.56 counts as large, the origin is 501235 and the stored value about -0.44; a
            // smaller coordinate keeps origin 0.
            if (!originSet) {
                // Whole units, so that a height the user reads off the file stays a round
                // number less the origin.
                for (int k = 0; k < 3; ++k)
                    cloud->origin[k] = std::isfinite(c[k]) && std::fabs(c[k]) >= kLargeCoordinate
                                           ? std::round(c[k])
                                           : 0.0;
                originSet = true;
            }
            float q[3];
            bool finite = true;
            for (int k = 0; k < 3; ++k) {
                const double v = c[k] - cloud->origin[k];
                // Tested in double before the cast, because casting a value beyond the float range
                // is undefined. NaN fails the comparison too, and one bad axis rejects the point.
                finite = finite && std::fabs(v) <= std::numeric_limits<float>::max();
                q[k] = finite ? static_cast<float>(v) : 0.0f;
            }
            if (!finite) {
                ++cloud->nonFinite;
                // Skips before anything is appended, so that positions, intensities and colours
                // keep the same point order and count.
                continue;
            }
            cloud->positions.insert(cloud->positions.end(), q, q + 3);
            const uint16_t intensity = U16(r + 12);
            intensityMax = std::max<uint32_t>(intensityMax, intensity);
            cloud->intensity.push_back(intensity);
            if (colorAt >= 0) {
                for (int k = 0; k < 3; ++k) {
                    const uint16_t v = U16(r + colorAt + 2 * k);
                    colorMax = std::max<uint32_t>(colorMax, v);
                    wideColors.push_back(v);
                }
            }
        }
    }
    if (PointCount(*cloud) == 0)
        return fail("all " + std::to_string(cloud->nonFinite) +
                    " points have coordinates beyond the float range");
    // A format with colour words that are all 0 was written without colours; all at most 255
    // were written as bytes in the 16-bit words, which the format asks to be scaled.
    if (colorMax > 0) {
        // One rule for the whole file: a largest value of 200 keeps the words as they are, while a
        // single 256 sends all of them through WideColorByte. Deciding per point would mix two
        // scales in one cloud.
        cloud->colors.resize(wideColors.size());
        for (size_t i = 0; i < wideColors.size(); ++i)
            cloud->colors[i] = colorMax <= 255 ? static_cast<uint8_t>(wideColors[i])
                                               : WideColorByte(wideColors[i]);
    }
    // Intensities that are all 0 carry nothing, so the list is emptied, as colours stay empty when
    // all their words are 0.
    if (intensityMax == 0) cloud->intensity.clear();
    cloud->description = h.note;
    return true;
}

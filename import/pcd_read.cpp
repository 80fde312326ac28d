#include "pcd_read.h"

#include <lzf.h>  // liblzf

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>
#include <vector>

#include "cloud_convert.h"
#include "input_file.h"

namespace {

// The most an LZF stream grows: its longest back reference, three bytes, gives 264.
constexpr size_t kLzfMostGrowth = 88;

struct PcdField {
    std::string name;
    int size = 4;       // bytes of one value
    char type = 'F';    // F float, I signed, U unsigned
    int count = 1;      // values per point
    size_t offset = 0;  // bytes from the start of a binary row
    size_t column = 0;  // first token of the field on an ASCII line
};

struct PcdHeader {
    std::vector<PcdField> fields;
    size_t width = 0, height = 1, points = 0;
    bool hasPoints = false;
    std::string data;       // ascii, binary or binary_compressed
    size_t dataOffset = 0;  // first byte after the DATA line
    size_t rowBytes = 0;    // one binary row
    size_t columns = 0;     // tokens of one ASCII line
};

// Indices into PcdHeader::fields of what the reader takes, -1 when absent.
struct PcdRoles {
    int position[3] = {-1, -1, -1};
    int packedColor = -1;  // "rgb" or "rgba"
    int channel[3] = {-1, -1, -1};
    int intensity = -1;
};

bool ParseCount(const std::string& token, size_t* out) {
    if (token.empty() || token[0] == '-') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(token.c_str(), &end, 10);
    if (*end != '\0' || errno != 0) return false;
    *out = static_cast<size_t>(value);
    return true;
}

// SIZE and COUNT words: a positive number of at most 2^31 - 1, else 0 (refused by ValidField).
int SmallNumber(const std::string& token) {
    size_t n = 0;
    return ParseCount(token, &n) && n <= 0x7fffffff ? static_cast<int>(n) : 0;
}

bool ValidField(const PcdField& f) {
    if (f.count < 1) return false;
    if (f.type == 'F') return f.size == 4 || f.size == 8;
    if (f.type == 'I' || f.type == 'U')
        return f.size == 1 || f.size == 2 || f.size == 4 || f.size == 8;
    return false;
}

// The header up to and including the DATA line; false with the reason.
bool ParseHeader(const std::vector<uint8_t>& bytes, PcdHeader* h, std::string* reason) {
    size_t at = 0;
    std::vector<std::string> sizes, types, counts;
    while (at < bytes.size()) {
        size_t end = at;
        while (end < bytes.size() && bytes[end] != '\n') ++end;
        std::string line(bytes.begin() + at, bytes.begin() + end);
        at = end < bytes.size() ? end + 1 : end;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string key;
        words >> key;
        std::vector<std::string> values;
        for (std::string v; words >> v;) values.push_back(v);
        if (key == "VERSION" || key == "VIEWPOINT") continue;
        if (key == "FIELDS" || key == "COLUMNS") {
            for (const std::string& v : values) h->fields.push_back(PcdField{v});
        } else if (key == "SIZE") {
            sizes = values;
        } else if (key == "TYPE") {
            types = values;
        } else if (key == "COUNT") {
            counts = values;
        } else if (key == "WIDTH" || key == "HEIGHT" || key == "POINTS") {
            size_t n = 0;
            if (values.size() != 1 || !ParseCount(values[0], &n)) {
                *reason = "bad " + key + " line";
                return false;
            }
            if (key == "WIDTH") h->width = n;
            if (key == "HEIGHT") h->height = n;
            if (key == "POINTS") {
                h->points = n;
                h->hasPoints = true;
            }
        } else if (key == "DATA") {
            if (values.size() != 1) {
                *reason = "bad DATA line";
                return false;
            }
            h->data = values[0];
            h->dataOffset = at;
            break;
        } else {
            *reason =
                "neither a PLY nor a PCD file (unknown header line \"" + line.substr(0, 40) + "\")";
            return false;
        }
    }
    if (h->data.empty()) {
        *reason = "neither a PLY nor a PCD file (no DATA line)";
        return false;
    }
    if (h->fields.empty()) {
        *reason = "no FIELDS line";
        return false;
    }
    const size_t n = h->fields.size();
    if (sizes.size() != n || types.size() != n || (!counts.empty() && counts.size() != n)) {
        *reason = "FIELDS, SIZE, TYPE and COUNT differ in length";
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        PcdField& f = h->fields[i];
        f.size = SmallNumber(sizes[i]);
        f.type = types[i].size() == 1 ? types[i][0] : '?';
        f.count = counts.empty() ? 1 : SmallNumber(counts[i]);
        if (!ValidField(f)) {
            *reason = "field " + f.name + " has an unknown type " + types[i] + " of size " +
                      sizes[i] + " (count " + (counts.empty() ? "1" : counts[i]) + ")";
            return false;
        }
        f.offset = h->rowBytes;
        f.column = h->columns;
        h->rowBytes += static_cast<size_t>(f.size) * f.count;
        h->columns += f.count;
    }
    // WIDTH x HEIGHT is checked without wrapping: a product beyond 64 bits could otherwise
    // equal any small POINTS.
    size_t cells = 0;
    if (__builtin_mul_overflow(h->width, h->height, &cells)) {
        *reason = "WIDTH " + std::to_string(h->width) + " x HEIGHT " + std::to_string(h->height) +
                  " is beyond any point count";
        return false;
    }
    if (!h->hasPoints) h->points = cells;
    if (cells != h->points) {
        *reason = "POINTS " + std::to_string(h->points) + " is not WIDTH x HEIGHT";
        return false;
    }
    if (h->data != "ascii" && h->data != "binary" && h->data != "binary_compressed") {
        *reason = "unknown DATA kind " + h->data;
        return false;
    }
    return true;
}

PcdRoles FindRoles(const PcdHeader& h) {
    PcdRoles roles;
    const char* position[3] = {"x", "y", "z"};
    const char* channel[3] = {"r", "g", "b"};
    const char* channelLong[3] = {"red", "green", "blue"};
    for (int i = 0; i < static_cast<int>(h.fields.size()); ++i) {
        // Writers differ in case: "x y z rgb" from one library, "X Y Z Red" from another.
        std::string name = h.fields[i].name;
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (int k = 0; k < 3; ++k) {
            if (name == position[k]) roles.position[k] = i;
            if (name == channel[k] || name == channelLong[k]) roles.channel[k] = i;
        }
        if ((name == "rgb" || name == "rgba") && h.fields[i].size == 4) roles.packedColor = i;
        if (name == "intensity" || name == "i") roles.intensity = i;
    }
    return roles;
}

// One value of a binary field, little-endian as PCD files are written on every common host.
double BinaryValue(const uint8_t* p, const PcdField& f) {
    uint64_t bits = 0;
    for (int k = 0; k < f.size; ++k) bits |= static_cast<uint64_t>(p[k]) << (8 * k);
    if (f.type == 'F') {
        if (f.size == 4) {
            const uint32_t b32 = static_cast<uint32_t>(bits);
            float v;
            std::memcpy(&v, &b32, 4);
            return v;
        }
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    if (f.type == 'U') return static_cast<double>(bits);
    const int shift = 64 - 8 * f.size;
    return static_cast<double>(static_cast<int64_t>(bits << shift) >> shift);
}

uint32_t BinaryBits(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// A packed colour written as text: writers give either the integer of the packed bits or the
// float that has those bits.
bool AsciiBits(const char* token, const PcdField& f, uint32_t* bits) {
    char* end = nullptr;
    bool integer = f.type != 'F';
    if (!integer) {
        integer = true;
        for (const char* c = token; *c; ++c)
            if (!(*c >= '0' && *c <= '9')) integer = false;
    }
    if (integer) {
        const long long v = std::strtoll(token, &end, 10);
        *bits = static_cast<uint32_t>(v);
    } else {
        const float v = std::strtof(token, &end);
        std::memcpy(bits, &v, 4);
    }
    return end != token && *end == '\0';
}

uint8_t ChannelByte(double value, const PcdField& f) {
    // Float channels are taken as 0 ... 1, integer ones as 0 ... 255.
    const double v = f.type == 'F' ? value * 255.0 : value;
    if (!(v > 0.0)) return 0;
    return v >= 255.0 ? 255 : static_cast<uint8_t>(std::lround(v));
}

// Collects decoded points, dropping those that cannot be placed. The test is made on the
// floats that are kept: a double beyond the float range (1e39, 1e300) is finite as read but
// infinite as stored.
struct PointSink {
    ImportedCloud* cloud;
    bool colors;
    bool intensity = false;
    void Add(const double p[3], const uint8_t c[3], double i = 0) {
        float q[3];
        for (int k = 0; k < 3; ++k) {
            if (!(std::fabs(p[k]) <= std::numeric_limits<float>::max())) {
                ++cloud->nonFinite;
                return;
            }
            q[k] = static_cast<float>(p[k]);
        }
        cloud->positions.insert(cloud->positions.end(), q, q + 3);
        if (colors) cloud->colors.insert(cloud->colors.end(), c, c + 3);
        if (intensity) cloud->intensity.push_back(IntensityValue(i));
    }
    // For a count the data is known to hold.
    void Reserve(size_t points) {
        cloud->positions.reserve(3 * points);
        if (colors) cloud->colors.reserve(3 * points);
        if (intensity) cloud->intensity.reserve(points);
    }
};

bool ReadAscii(const std::vector<uint8_t>& bytes, const PcdHeader& h, const PcdRoles& roles,
               PointSink* sink, std::string* reason) {
    size_t at = h.dataOffset, read = 0, lineNumber = 0;
    std::vector<const char*> tokens;
    std::string line;
    // Header lines before the data, for line numbers a user can find.
    for (size_t i = 0; i < h.dataOffset; ++i) lineNumber += bytes[i] == '\n';
    while (read < h.points && at < bytes.size()) {
        size_t end = at;
        while (end < bytes.size() && bytes[end] != '\n') ++end;
        line.assign(bytes.begin() + at, bytes.begin() + end);
        at = end + 1;
        ++lineNumber;
        tokens.clear();
        for (char* c = &line[0]; *c;) {
            // Some writers separate the values by commas.
            while (*c == ' ' || *c == '\t' || *c == '\r' || *c == ',') *c++ = '\0';
            if (!*c) break;
            tokens.push_back(c);
            while (*c && *c != ' ' && *c != '\t' && *c != '\r' && *c != ',') ++c;
        }
        if (tokens.empty()) continue;
        if (tokens.size() < h.columns) {
            *reason = "line " + std::to_string(lineNumber) + " has " +
                      std::to_string(tokens.size()) + " values, the fields need " +
                      std::to_string(h.columns);
            return false;
        }
        auto number = [&](int field, double* out) {
            char* e = nullptr;
            const char* t = tokens[h.fields[field].column];
            *out = std::strtod(t, &e);
            return e != t && *e == '\0';
        };
        double p[3] = {0, 0, 0};
        uint8_t c[3] = {0, 0, 0};
        bool ok = true;
        for (int k = 0; k < 3; ++k) ok = ok && number(roles.position[k], &p[k]);
        if (roles.packedColor >= 0) {
            uint32_t bits = 0;
            const PcdField& f = h.fields[roles.packedColor];
            ok = ok && AsciiBits(tokens[f.column], f, &bits);
            c[0] = (bits >> 16) & 255;
            c[1] = (bits >> 8) & 255;
            c[2] = bits & 255;
        } else if (sink->colors) {
            for (int k = 0; k < 3; ++k) {
                double v = 0;
                ok = ok && number(roles.channel[k], &v);
                c[k] = ChannelByte(v, h.fields[roles.channel[k]]);
            }
        }
        double i = 0;
        if (sink->intensity) ok = ok && number(roles.intensity, &i);
        if (!ok) {
            *reason = "line " + std::to_string(lineNumber) + " holds a value that is not a number";
            return false;
        }
        sink->Add(p, c, i);
        ++read;
    }
    if (read < h.points) {
        *reason = "the data ends after " + std::to_string(read) + " of " +
                  std::to_string(h.points) + " points";
        return false;
    }
    return true;
}

// Binary data, rows (binary) or one column block per field (binary_compressed): `at` gives the
// bytes of field f of point i.
template <typename At>
void ReadBinaryPoints(const PcdHeader& h, const PcdRoles& roles, PointSink* sink, At at) {
    for (size_t i = 0; i < h.points; ++i) {
        double p[3];
        uint8_t c[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k)
            p[k] = BinaryValue(at(roles.position[k], i), h.fields[roles.position[k]]);
        if (roles.packedColor >= 0) {
            const uint32_t bits = BinaryBits(at(roles.packedColor, i));
            c[0] = (bits >> 16) & 255;
            c[1] = (bits >> 8) & 255;
            c[2] = bits & 255;
        } else if (sink->colors) {
            for (int k = 0; k < 3; ++k) {
                const PcdField& f = h.fields[roles.channel[k]];
                c[k] = ChannelByte(BinaryValue(at(roles.channel[k], i), f), f);
            }
        }
        const double intensity =
            sink->intensity ? BinaryValue(at(roles.intensity, i), h.fields[roles.intensity]) : 0;
        sink->Add(p, c, intensity);
    }
}

}  // namespace

bool ReadPcdFile(const std::string& path, ImportedCloud* cloud, std::string* error) {
    *cloud = ImportedCloud();
    std::vector<uint8_t> bytes;
    std::string reason;
    PcdHeader h;
    auto fail = [&](const std::string& why) {
        *error = path + ": " + why;
        *cloud = ImportedCloud();
        return false;
    };
    if (!ReadWholeFile(path, &bytes, &reason)) return fail(reason);
    if (bytes.empty()) return fail("the file is empty");
    if (!ParseHeader(bytes, &h, &reason)) return fail(reason);
    const PcdRoles roles = FindRoles(h);
    if (roles.position[0] < 0 || roles.position[1] < 0 || roles.position[2] < 0)
        return fail("no x, y and z fields");
    if (h.points == 0) return fail("no points (POINTS 0)");
    PointSink sink{cloud,
                   roles.packedColor >= 0 ||
                       (roles.channel[0] >= 0 && roles.channel[1] >= 0 && roles.channel[2] >= 0),
                   roles.intensity >= 0};
    const size_t available = bytes.size() - h.dataOffset;
    const uint8_t* data = bytes.data() + h.dataOffset;
    if (h.data == "ascii") {
        if (!ReadAscii(bytes, h, roles, &sink, &reason)) return fail(reason);
    } else if (h.data == "binary") {
        if (h.rowBytes != 0 && available / h.rowBytes < h.points)
            return fail("the data ends after " + std::to_string(available / h.rowBytes) + " of " +
                        std::to_string(h.points) + " points");
        sink.Reserve(h.points);
        ReadBinaryPoints(h, roles, &sink, [&](int f, size_t i) {
            return data + i * h.rowBytes + h.fields[f].offset;
        });
    } else {
        if (available < 8) return fail("the compressed data has no size words");
        const size_t packed = BinaryBits(data), unpacked = BinaryBits(data + 4);
        if (available - 8 < packed)
            return fail("the compressed data is cut short (" + std::to_string(available - 8) +
                        " of " + std::to_string(packed) + " bytes)");
        size_t needed = 0;
        if (__builtin_mul_overflow(h.points, h.rowBytes, &needed) ||
            unpacked / h.rowBytes != h.points)
            return fail("the compressed data's size word gives " + std::to_string(unpacked) +
                        " bytes, the header's " + std::to_string(h.points) + " points of " +
                        std::to_string(h.rowBytes) + " bytes need " +
                        (needed ? std::to_string(needed) : std::string("more")));
        // The stated size is only a claim: no LZF stream unpacks to more than kLzfMostGrowth
        // times its bytes, so a size word beyond that is refused before the output is
        // allocated, and a few bytes cannot ask for gigabytes.
        if (unpacked / kLzfMostGrowth > packed)
            return fail("damaged compressed data: " + std::to_string(packed) +
                        " bytes cannot unpack to the " + std::to_string(unpacked) +
                        " its size word says");
        std::vector<uint8_t> columns(unpacked);
        errno = 0;
        const unsigned decoded =
            unpacked ? lzf_decompress(data + 8, static_cast<unsigned>(packed), columns.data(),
                                      static_cast<unsigned>(unpacked))
                     : 0;
        if (decoded != unpacked)
            return fail(std::string("damaged compressed data: ") +
                        (decoded == 0 && errno == E2BIG
                             ? "it unpacks to more than its size word's " +
                                   std::to_string(unpacked) + " bytes"
                         : decoded ? "it unpacks to " + std::to_string(decoded) +
                                         " bytes, its size word says " + std::to_string(unpacked)
                                   : std::string("the stream is not valid LZF")));
        // Every field is a block of all points' values, in field order.
        std::vector<size_t> blockStart(h.fields.size());
        size_t start = 0;
        for (size_t f = 0; f < h.fields.size(); ++f) {
            blockStart[f] = start;
            start += h.points * h.fields[f].size * h.fields[f].count;
        }
        sink.Reserve(h.points);
        ReadBinaryPoints(h, roles, &sink, [&](int f, size_t i) {
            return columns.data() + blockStart[f] +
                   i * static_cast<size_t>(h.fields[f].size) * h.fields[f].count;
        });
    }
    if (PointCount(*cloud) == 0)
        return fail("all " + std::to_string(cloud->nonFinite) +
                    " points have NaN or infinite coordinates");
    // An organized lidar sweep also has rows, but its sensor stands above the ground it scans:
    // the points below it have z < 0.
    if (h.height > 1) {
        bool ahead = true;
        for (size_t i = 2; ahead && i < cloud->positions.size(); i += 3)
            ahead = cloud->positions[i] + cloud->origin[2] > 0;
        cloud->cameraImage = ahead;
        cloud->imageWidth = h.width;
        cloud->imageHeight = h.height;
    }
    return true;
}

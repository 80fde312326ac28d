// Random files, read by the block reader and by the reference reader: targets, counters and
// return values must be identical bit for bit, in all three formats, for well-formed, oddly
// spelled, corrupted and truncated data.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "ply.h"
#include "ply_test_files.h"
#include "reference_reader.h"

namespace {

using Rng = std::mt19937;

int Pick(Rng& rng, int n) {
    return std::uniform_int_distribution<int>(0, n - 1)(rng);
}
bool Chance(Rng& rng, double p) {
    return std::uniform_real_distribution<double>()(rng) < p;
}

struct Property {
    std::string type;  // header keyword(s)
    std::vector<std::string> names;
    bool list = false;
    bool floating = false;
    int size = 4;
};

const char* const kScalarTypes[] = {"char", "uchar", "short",  "ushort", "int",
                                    "uint", "float", "double", "int8",   "float64"};
const char* const kListTypes[] = {"list uchar int", "list uchar uint", "list char int",
                                  "list int8 uint32"};

int ScalarSize(const std::string& type) {
    if (type == "char" || type == "uchar" || type == "int8") return 1;
    if (type == "short" || type == "ushort") return 2;
    if (type == "double" || type == "float64") return 8;
    return 4;
}

Property RandomProperty(Rng& rng) {
    static const std::vector<std::vector<std::string>> kGroups = {
        {"x", "y", "z"},
        {"nx", "ny", "nz"},
        {"red", "green", "blue"},
        {"red", "green", "blue", "alpha"},
        {"quality"},
        {"radius"},
        {"s"},
        {"x"},
        {"alpha"},
    };
    Property p;
    if (Chance(rng, 0.25)) {
        p.list = true;
        p.type = kListTypes[Pick(rng, 4)];
        p.names = {Chance(rng, 0.7) ? "vertex_indices" : "s"};
        return p;
    }
    p.type = kScalarTypes[Pick(rng, 10)];
    p.names = kGroups[Pick(rng, static_cast<int>(kGroups.size()))];
    p.floating = p.type == "float" || p.type == "double" || p.type == "float64";
    p.size = ScalarSize(p.type);
    return p;
}

std::string AsciiInteger(Rng& rng) {
    static const char* const kOdd[] = {"+5",
                                       "-0",
                                       "007",
                                       "4294967295",
                                       "-2147483648",
                                       "4294967296",
                                       "99999999999999999999",
                                       "-99999999999999999999",
                                       "123456789012345678"};
    if (Chance(rng, 0.1)) return kOdd[Pick(rng, 9)];
    if (Chance(rng, 0.3)) return std::to_string(static_cast<int64_t>(rng()) - 2147483648LL);
    return std::to_string(Pick(rng, 600) - 300);
}

std::string AsciiReal(Rng& rng) {
    static const char* const kOdd[] = {".5",
                                       "5.",
                                       "-.25e-3",
                                       "1e39",
                                       "1e-45",
                                       "1e-50",
                                       "inf",
                                       "-inf",
                                       "nan",
                                       "0x1.8p3",
                                       "1E5",
                                       "+2.5",
                                       "-0",
                                       "3",
                                       "1.000000059604644775390625000001",
                                       "0.1000000000000000055511151231257827021181583404541015625"};
    if (Chance(rng, 0.1)) return kOdd[Pick(rng, 16)];
    double v = std::uniform_real_distribution<double>(-1000, 1000)(rng);
    const char* formats[] = {"%.9g", "%.17g", "%e", "%.3f", "%g"};
    char text[64];
    snprintf(text, sizeof text, formats[Pick(rng, 5)], v);
    return text;
}

std::string AsciiToken(Rng& rng, const Property& p, bool item) {
    static const char* const kJunk[] = {"1e", "abc", "1,5", "+-3", "0x", "--1", "1.2.3", "3.5"};
    if (Chance(rng, 0.002)) return kJunk[Pick(rng, 8)];
    return p.floating && !item ? AsciiReal(rng) : AsciiInteger(rng);
}

std::string RandomBytes(Rng& rng, size_t n) {
    std::string bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    return bytes;
}

std::string BinaryGroup(Rng& rng, const Property& p) {
    if (!p.list) {
        std::string bytes;
        for (size_t i = 0; i < p.names.size(); ++i) {
            if (p.floating && Chance(rng, 0.7)) {
                double v = std::uniform_real_distribution<double>(-1e4, 1e4)(rng);
                bytes += p.size == 8 ? DoubleBytes(v, false) : FloatBytes(float(v), false);
            } else {
                bytes += RandomBytes(rng, p.size);
            }
        }
        return bytes;
    }
    int count = Chance(rng, 0.02) ? 0x80 + Pick(rng, 128) : Pick(rng, 6);
    return std::string(1, static_cast<char>(count)) + RandomBytes(rng, 4 * count);
}

// The bytes of a little-endian group, turned big-endian value by value.
std::string ToBigEndian(const Property& p, std::string bytes) {
    size_t start = p.list ? 1 : 0, size = p.list ? 4 : p.size;
    for (size_t i = start; i + size <= bytes.size(); i += size) {
        std::reverse(bytes.begin() + i, bytes.begin() + i + size);
    }
    return bytes;
}

std::string RandomFile(Rng& rng, int format, int largeRows) {
    static const char* const kNames[] = {"vertex", "face", "material", "vertex"};
    int elementCount = 1 + Pick(rng, 4);
    std::string header = std::string("ply\nformat ") +
                         (format == 0   ? "ascii"
                          : format == 1 ? "binary_little_endian"
                                        : "binary_big_endian") +
                         " 1.0\n";
    std::string data;
    for (int e = 0; e < elementCount; ++e) {
        std::string name = kNames[e == 0 ? Pick(rng, 3) : Pick(rng, 4)];
        int rows = largeRows ? largeRows : Pick(rng, 13);
        std::vector<Property> properties(Pick(rng, 5));
        for (Property& p : properties) p = RandomProperty(rng);
        header += "element " + name + " " + std::to_string(rows) + "\n";
        for (const Property& p : properties) {
            for (const std::string& n : p.names) header += "property " + p.type + " " + n + "\n";
        }
        for (int r = 0; r < rows; ++r) {
            for (const Property& p : properties) {
                if (format != 0) {
                    std::string group = BinaryGroup(rng, p);
                    data += format == 2 ? ToBigEndian(p, group) : group;
                    continue;
                }
                if (p.list) {
                    int count = Chance(rng, 0.02) ? 250 + Pick(rng, 20) : Pick(rng, 6);
                    data += (Chance(rng, 0.02) ? "-" : "") + std::to_string(count);
                    for (int i = 0; i < count; ++i) data += " " + AsciiToken(rng, p, true);
                } else {
                    for (size_t i = 0; i < p.names.size(); ++i) {
                        data += (i ? " " : "") + AsciiToken(rng, p, false);
                    }
                }
                data += Chance(rng, 0.1) ? "  " : " ";
            }
            if (format == 0) data += Chance(rng, 0.1) ? "\r\n" : "\n";
        }
    }
    header += "end_header\n";
    if (Chance(rng, 0.25)) data.resize(Pick(rng, static_cast<int>(data.size()) + 1));
    return header + data;
}

struct Targets {
    std::vector<std::vector<uint32_t>> arrays;  // raw 32-bit slots
    std::vector<PlyTarget> vertex, face;
};

void AddRandomTargets(Rng& rng, int count, int most, Targets& set, std::vector<PlyTarget>& out) {
    static const int kEntities[] = {NNP_POSITION, NNP_NORMAL, NNP_COLOR_RGBA, NNP_COLOR_RGB,
                                    NNP_QUALITY,  NNP_RADIUS, NNP_OTHER,      NNP_VERTEX_INDICES};
    int n = Pick(rng, most + 1);
    for (int i = 0; i < n; ++i) {
        int components = 1 + Pick(rng, 4);
        set.arrays.emplace_back(static_cast<size_t>(count > 0 ? count : 0) * components,
                                0xDEADBEEFu);
        PlyTarget t;
        t.entity = kEntities[Pick(rng, 8)];
        t.valueType = Chance(rng, 0.5) ? NNP_TARGET_FLOAT : NNP_TARGET_INT32;
        t.components = components;
        t.data = set.arrays.back().data();
        t.capacity = count > 0 ? count : 0;
        out.push_back(t);
    }
}

void CompareReaders(const std::string& path, uint32_t seed) {
    PlyHeader header = ReadPlyHeader(path.c_str());
    Targets fast, reference;
    fast.arrays.reserve(8);
    reference.arrays.reserve(8);
    for (Targets* set : {&fast, &reference}) {
        Rng rng(seed);
        AddRandomTargets(rng, ElementCount(header, "vertex"), 4, *set, set->vertex);
        AddRandomTargets(rng, ElementCount(header, "face"), 2, *set, set->face);
    }
    bool fastResult = ReadPlyData(path.c_str(), fast.vertex, fast.face);
    bool referenceResult = ReferenceReadPlyData(path.c_str(), reference.vertex, reference.face);
    ASSERT_EQ(fastResult, referenceResult) << path;
    for (size_t i = 0; i < fast.vertex.size(); ++i) {
        EXPECT_EQ(fast.vertex[i].written, reference.vertex[i].written) << path << " vertex " << i;
    }
    for (size_t i = 0; i < fast.face.size(); ++i) {
        EXPECT_EQ(fast.face[i].written, reference.face[i].written) << path << " face " << i;
    }
    for (size_t i = 0; i < fast.arrays.size(); ++i) {
        EXPECT_TRUE(fast.arrays[i] == reference.arrays[i]) << path << " array " << i;
    }
}

TEST(PlyRandom, BlockReaderEqualsReference) {
    Rng rng(20240611);
    for (int i = 0; i < 600; ++i) {
        std::string text = RandomFile(rng, i % 3, 0);
        std::string path = WriteTestFile("random_" + std::to_string(i % 3), text);
        CompareReaders(path, rng());
        if (HasFailure()) {
            WriteTestFile("random_failed", text);
            return;
        }
    }
}

// Files of several megabytes, so that rows, numbers and skipped lines cross block boundaries,
// and files of some kilobytes, whose rows are read ahead of the end of the data.
TEST(PlyRandom, LargeFilesEqualReference) {
    Rng rng(77);
    for (int i = 0; i < 33; ++i) {
        std::string text = RandomFile(rng, i % 3, i < 3 ? 40000 : 300);
        CompareReaders(WriteTestFile("random_large", text), rng());
    }
}

}  // namespace

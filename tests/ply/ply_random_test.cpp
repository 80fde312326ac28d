// Random files, read by the block reader and by the reference reader: targets, counters and
// return values must be identical bit for bit, in all three formats, for well-formed, oddly
// spelled, corrupted and truncated data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "ply.h"
#include "ply_test_files.h"
#include "reference_reader.h"

namespace {

using Rng = std::mt19937;

// Draws uniformly from 0 to n - 1, so n must be at least 1 and Pick(rng, 6) gives 0 to 5. Table
// lookups pass the table's length as n.
int Pick(Rng& rng, int n) {
    return std::uniform_int_distribution<int>(0, n - 1)(rng);
}
bool Chance(Rng& rng, double p) {
    return std::uniform_real_distribution<double>()(rng) < p;
}

// One property line.
struct Column {
    std::string type;      // scalar keyword; for a list the count's
    std::string itemType;  // lists only
    std::string name;
    bool list = false;
};

const char* const kScalarTypes[] = {"char",   "uchar", "short",   "ushort", "int",
                                    "uint",   "float", "double",  "int8",   "float64",
                                    "uint16", "int32", "float32", "uint8"};
constexpr int kScalarTypeCount = sizeof kScalarTypes / sizeof kScalarTypes[0];
// Each count type here is one byte wide, which lets BinaryColumn write counts from 128 to 255 that
// read differently as signed and unsigned.
const char* const kNamedListTypes[][2] = {
    {"uchar", "int"}, {"uchar", "uint"}, {"char", "int"}, {"int8", "uint32"}};

// Names not listed fall through to 4, which covers int, uint, float and their sized spellings. A
// new keyword of another width must be added here, or the rows written would not match the header.
int ScalarSize(const std::string& type) {
    if (type == "char" || type == "uchar" || type == "int8" || type == "uint8") return 1;
    if (type == "short" || type == "ushort" || type == "int16" || type == "uint16") return 2;
    if (type == "double" || type == "float64") return 8;
    return 4;
}

bool IsReal(const std::string& type) {
    return type == "float" || type == "double" || type == "float64" || type == "float32";
}

bool IsSigned(const std::string& type) {
    return type == "char" || type == "int8" || type == "short" || type == "int16" ||
           type == "int" || type == "int32";
}

std::string RandomScalarType(Rng& rng) {
    return kScalarTypes[Pick(rng, kScalarTypeCount)];
}

// The property lines written together: a group of components (of one type, or with a type of
// their own each), a name the merge drops, or a list of any count and item types.
std::vector<Column> RandomProperty(Rng& rng) {
    // Besides whole groups, the table has reordered components, a group with a stranger in its
    // middle, and lone members such as x or alpha. The name s is also among the list names below,
    // so one element can declare it both as a scalar and as a list.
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
        {"x", "y", "z", "intensity"},
        {"x", "intensity", "y", "z"},
        {"z", "y", "x"},
        {"psz"},
        {"opacity"},
        {"texture_u", "texture_v"},
        {"normal_x", "normal_y", "normal_z"},
        {"face_type"},
    };
    if (Chance(rng, 0.25)) {
        Column c;
        c.list = true;
        if (Chance(rng, 0.5)) {
            const char* const* pair = kNamedListTypes[Pick(rng, 4)];
            c.type = pair[0];
            c.itemType = pair[1];
        } else {
            // Mostly integer counts; now and then a float one.
            do {
                // A real type is redrawn nine times in ten. With 4 real keywords among 14, about
                // one in 26 of these lists ends up with a real count.
                c.type = RandomScalarType(rng);
            } while (IsReal(c.type) && !Chance(rng, 0.1));
            c.itemType = RandomScalarType(rng);
        }
        const char* names[] = {"vertex_indices", "vertex_index", "texcoord", "s"};
        c.name = names[Pick(rng, 4)];
        return {c};
    }
    const std::vector<std::string>& names = kGroups[Pick(rng, static_cast<int>(kGroups.size()))];
    std::string shared = RandomScalarType(rng);
    // A mixed group draws a type for each component, so neighbours may differ in width and in
    // kind. Otherwise all of them use the shared type.
    bool mixed = Chance(rng, 0.2);
    std::vector<Column> columns;
    for (const std::string& n : names) {
        Column c;
        c.type = mixed ? RandomScalarType(rng) : shared;
        c.name = n;
        columns.push_back(c);
    }
    return columns;
}

std::string AsciiInteger(Rng& rng) {
    // Signs, leading zeros, the limits of 32-bit types and values just or far beyond them. Both
    // readers have to agree on the result of an overflow, whatever it is.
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
    // The generator yields 0 to 4294967295. Widening to 64 bits before the subtraction gives the
    // whole int32 range, -2147483648 to 2147483647, without wrapping.
    if (Chance(rng, 0.3)) return std::to_string(static_cast<int64_t>(rng()) - 2147483648LL);
    // The range -300 to 299 goes past both ends of the one-byte types, so narrowing is exercised
    // too.
    return std::to_string(Pick(rng, 600) - 300);
}

std::string AsciiReal(Rng& rng) {
    // Covers spellings and rounding limits: 1e39 is too large for a float and 1e-50 too small. The
    // value 1.000000059604644775390625000001 lies just above the midpoint between 1 and the next
    // float. Rounded straight to float it goes up, but rounded to double first it lands on the
    // midpoint and then goes down to 1.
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

std::string AsciiToken(Rng& rng, const std::string& type) {
    // Some of these are partly readable: an integer scan of 3.5 takes the 3 and leaves .5 for
    // whatever is read next. They are kept to two in a thousand because a failed scan stops the
    // reading, and frequent junk would leave most rows untested.
    static const char* const kJunk[] = {"1e", "abc", "1,5", "+-3", "0x", "--1", "1.2.3", "3.5"};
    if (Chance(rng, 0.002)) return kJunk[Pick(rng, 8)];
    return IsReal(type) ? AsciiReal(rng) : AsciiInteger(rng);
}

std::string RandomBytes(Rng& rng, size_t n) {
    std::string bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    return bytes;
}

// Expects the bytes with the lowest first; reversing them gives the big-endian form.
std::string Ordered(std::string bytes, bool big) {
    if (big) std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

// One binary value of a type: mostly a plausible number for real types, else random bytes.
std::string BinaryValue(Rng& rng, const std::string& type, bool big) {
    // The remaining real values are raw bytes, which can form NaNs, infinities and subnormals as
    // well as ordinary numbers.
    if (IsReal(type) && Chance(rng, 0.7)) {
        double v = std::uniform_real_distribution<double>(-1e4, 1e4)(rng);
        return ScalarSize(type) == 8 ? DoubleBytes(v, big) : FloatBytes(float(v), big);
    }
    return RandomBytes(rng, ScalarSize(type));
}

// A binary count of k in the count's type; k may be negative or, for real types, fractional.
std::string BinaryCount(const std::string& type, double k, bool big) {
    if (IsReal(type))
        return ScalarSize(type) == 8 ? DoubleBytes(k, big) : FloatBytes(float(k), big);
    int64_t n = static_cast<int64_t>(k);
    // Takes the first bytes of the 64-bit integer, which are its low ones on a little-endian
    // machine. A negative count keeps its two's complement form: -1 in a two-byte type becomes FF
    // FF.
    std::string bytes(reinterpret_cast<const char*>(&n), ScalarSize(type));
    return Ordered(bytes, big);
}

// Writes a scalar, or a count followed by its items. The number of items written can differ from
// what a reader takes the count to mean, in which case the following bytes are read as other
// columns. Both readers must then go astray in the same way.
std::string BinaryColumn(Rng& rng, const Column& c, bool big) {
    if (!c.list) return BinaryValue(rng, c.type, big);
    int size = ScalarSize(c.type);
    double count = Pick(rng, 6);
    // Rarely, a one-byte count is 128 to 255, and a wider one is -1 to -3.
    if (Chance(rng, 0.02)) count = size == 1 ? 0x80 + Pick(rng, 128) : -1 - Pick(rng, 3);
    if (IsReal(c.type) && Chance(rng, 0.1)) count += 0.5;
    // For example, 200 becomes -56 in a signed type, and both are stored as C8.
    if (size == 1 && IsSigned(c.type) && count >= 128) count -= 256;  // the same byte
    std::string bytes = BinaryCount(c.type, count, big);
    // A fractional count is cut to whole items, so 3.5 is followed by three. A negative count in a
    // wider type is followed by none.
    int items = count > 0 ? static_cast<int>(count) : 0;
    // Undoes the signed form, so -56 is still followed by 200 items. A reader that takes the byte
    // as unsigned finds them all, while one that takes it as negative meets them as the data of
    // later columns.
    if (size == 1 && count < 0) items = static_cast<int>(count) + 256;
    for (int i = 0; i < items; ++i) bytes += BinaryValue(rng, c.itemType, big);
    return bytes;
}

std::string AsciiColumn(Rng& rng, const Column& c) {
    if (!c.list) return AsciiToken(rng, c.type);
    // The long lists have 250 to 269 items and so straddle 255. A reader keeping the low 8 bits of
    // the count sees 260 as 4 and leaves the other values on the line.
    int count = Chance(rng, 0.02) ? 250 + Pick(rng, 20) : Pick(rng, 6);
    // The minus sign changes the text alone: a count of -3 is still followed by three items, which
    // a reader treating it as empty does not consume.
    std::string text = (Chance(rng, 0.02) ? "-" : "") + std::to_string(count);
    if (IsReal(c.type) && Chance(rng, 0.1)) text += ".5";
    for (int i = 0; i < count; ++i) text += " " + AsciiToken(rng, c.itemType);
    return text;
}

// The line without its last value.
void DropLastValue(std::string& line) {
    // Trailing spaces are passed over first, so "1 2 3 " becomes "1 2 ". A line with a single
    // value becomes empty, and a blank one is left as it is.
    const size_t last = line.find_last_not_of(' ');
    if (last == std::string::npos) return;
    const size_t space = line.find_last_of(' ', last);
    line.erase(space == std::string::npos ? 0 : space + 1);
}

// Comment and obj_info lines between property lines now and then.
std::string StrayHeaderLine(Rng& rng) {
    if (!Chance(rng, 0.05)) return "";
    // Both lines contain the words of a real declaration, so a parser that looked for these words
    // anywhere in a line would pick up a false property or element.
    return Chance(rng, 0.5) ? "comment property float x\n" : "obj_info element vertex 3\n";
}

// Header and data grow side by side, element by element, from the same column list. Format 0 is
// ASCII, 1 little-endian and 2 big-endian. A nonzero largeRows sets the row count of each element;
// zero draws 0 to 12 rows.
std::string RandomFile(Rng& rng, int format, int largeRows) {
    static const char* const kNames[] = {"vertex", "face", "material", "edge"};
    int elementCount = 1 + Pick(rng, 4);
    std::vector<std::string> used;
    std::string header = std::string("ply\nformat ") +
                         (format == 0   ? "ascii"
                          : format == 1 ? "binary_little_endian"
                                        : "binary_big_endian") +
                         " 1.0\n";
    std::string data;
    for (int e = 0; e < elementCount; ++e) {
        std::string name = kNames[e == 0 ? Pick(rng, 3) : Pick(rng, 4)];
        // A name used twice makes the header unreadable: left to a few files.
        bool again = std::find(used.begin(), used.end(), name) != used.end();
        // Skipping leaves the file with fewer elements than were drawn; the first one is always
        // kept, since nothing is used yet.
        if (again && !Chance(rng, 0.05)) continue;
        used.push_back(name);
        int rows = largeRows ? largeRows : Pick(rng, 13);
        std::vector<Column> columns;
        // Up to four groups are drawn, possibly none. An element without properties still has its
        // rows, which in ASCII are normally blank lines.
        for (int k = Pick(rng, 5); k > 0; --k) {
            std::vector<Column> group = RandomProperty(rng);
            // Names twice in one element are left to a few files: they make most headers
            // unreadable.
            bool repeats = false;
            for (const Column& c : group) {
                for (const Column& earlier : columns) repeats = repeats || c.name == earlier.name;
            }
            // The whole group is dropped, not just the repeated name, so the groups that remain
            // are complete.
            if (repeats && !Chance(rng, 0.1)) continue;
            columns.insert(columns.end(), group.begin(), group.end());
        }
        header += "element " + name + " " + std::to_string(rows) + "\n";
        for (const Column& c : columns) {
            header += StrayHeaderLine(rng) + "property " +
                      (c.list ? "list " + c.type + " " + c.itemType : c.type) + " " + c.name + "\n";
        }
        for (int r = 0; r < rows; ++r) {
            std::string line;
            for (const Column& c : columns) {
                if (format != 0) {
                    data += BinaryColumn(rng, c, format == 2);
                } else {
                    // Each value is followed by a space, so another can be appended directly and
                    // DropLastValue can find where the last one begins.
                    line += AsciiColumn(rng, c) + (Chance(rng, 0.1) ? "  " : " ");
                }
            }
            if (format != 0) continue;
            // Now and then a value more than the row declares, a value fewer, a blank line.
            if (Chance(rng, 0.03)) line += AsciiToken(rng, "float") + " ";
            // Must come before the line break is added below, because it looks for spaces only.
            if (Chance(rng, 0.03)) DropLastValue(line);
            // The line end added next then closes an empty line of its own. A reader takes that as
            // the following row, which shifts the rows after it.
            if (Chance(rng, 0.01)) line += "\n";
            data += line + (Chance(rng, 0.1) ? "\r\n" : "\n");
        }
    }
    header += "end_header\n";
    // Cuts the data anywhere from nothing to its full length, even inside a number or a binary
    // value. The header stays whole and goes on declaring all the rows.
    if (Chance(rng, 0.25)) data.resize(Pick(rng, static_cast<int>(data.size()) + 1));
    return header + data;
}

struct Targets {
    // A target writes floats or int32 values here. Comparing the slots as integers makes equal NaN
    // patterns match and tells -0 from 0, which a float comparison would not.
    std::vector<std::vector<uint32_t>> arrays;  // raw 32-bit slots
    std::vector<PlyTarget> vertex, face;
};

// Targets of random entities, shapes and capacities; face targets mostly ask for indices.
void AddRandomTargets(Rng& rng, int count, int most, bool faces, Targets& set,
                      std::vector<PlyTarget>& out) {
    static const int kEntities[] = {NNP_POSITION,  NNP_NORMAL,         NNP_COLOR_RGBA,
                                    NNP_COLOR_RGB, NNP_QUALITY,        NNP_RADIUS,
                                    NNP_OTHER,     NNP_VERTEX_INDICES, NNP_POSITION};
    int n = Pick(rng, most + 1);
    for (int i = 0; i < n; ++i) {
        int components = 1 + Pick(rng, 4);
        // Now and then fewer rows than the file holds.
        int capacity = count > 0 ? (Chance(rng, 0.2) ? count / 2 : count) : 0;
        // The fill pattern marks slots no reader has written, so a value stored in the wrong
        // place, or one left out, shows up when the arrays are compared.
        set.arrays.emplace_back(static_cast<size_t>(capacity) * components, 0xDEADBEEFu);
        PlyTarget t;
        // Face targets ask for indices in about 64% of cases: 60% directly, and one ninth of the
        // rest through the table.
        t.entity = faces && Chance(rng, 0.6) ? NNP_VERTEX_INDICES : kEntities[Pick(rng, 9)];
        t.valueType = Chance(rng, 0.5) ? NNP_TARGET_FLOAT : NNP_TARGET_INT32;
        t.components = components;
        t.data = set.arrays.back().data();
        t.capacity = capacity;
        out.push_back(t);
    }
}

// Files whose report had long lines, and had each kind of stop, over a run.
struct ReportKinds {
    // Counts files, not lines: a file adds one however many long lines it has.
    int longLines = 0;
    int stops[4] = {0, 0, 0, 0};
};

// Reads the file at path with both readers and compares results, reports, rows written and the
// target arrays. The seed decides the targets alone, and kinds, when given, collects the report of
// the block reader.
void CompareReaders(const std::string& path, uint32_t seed, ReportKinds* kinds = nullptr) {
    PlyHeader header = ReadPlyHeader(path.c_str());
    Targets fast, reference;
    // At most four vertex and two face targets are added, so the outer vectors do not reallocate
    // after a target has taken its data pointer.
    fast.arrays.reserve(8);
    reference.arrays.reserve(8);
    for (Targets* set : {&fast, &reference}) {
        // Restarting from the same seed gives both sets the same targets in the same order, each
        // with its own arrays. The index-by-index comparisons below depend on it.
        Rng rng(seed);
        AddRandomTargets(rng, ElementCount(header, "vertex"), 4, false, *set, set->vertex);
        AddRandomTargets(rng, ElementCount(header, "face"), 2, true, *set, set->face);
    }
    PlyDataReport fastReport, referenceReport;
    bool fastResult = ReadPlyData(path.c_str(), fast.vertex, fast.face, &fastReport);
    bool referenceResult =
        ReferenceReadPlyData(path.c_str(), reference.vertex, reference.face, &referenceReport);
    // A mismatch here leaves the function at once; the checks after it record failures and go on.
    ASSERT_EQ(fastResult, referenceResult) << path;
    EXPECT_EQ(DescribeReport(fastReport), DescribeReport(referenceReport)) << path;
    if (kinds) {
        kinds->longLines += fastReport.longLines > 0;
        // The stop value is used as an index, so a new kind of stop needs a longer array.
        kinds->stops[fastReport.stop] += 1;
    }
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
    // The fixed seed repeats the same files on each run with the same standard library. The
    // distributions may draw differently in another library, which would change the counts checked
    // at the end.
    Rng rng(20240611);
    ReportKinds kinds;
    for (int i = 0; i < 1500; ++i) {
        std::string text = RandomFile(rng, i % 3, 0);
        // The three names are reused, each file replacing the last one of its format. That is why
        // a failing text is saved under a separate name before the loop ends.
        std::string path = WriteTestFile("random_" + std::to_string(i % 3), text);
        CompareReaders(path, rng(), &kinds);
        if (HasFailure()) {
            WriteTestFile("random_failed", text);
            return;
        }
    }
    // The ASCII files meet every case of the report, many times each.
    EXPECT_GE(kinds.longLines, 30);
    EXPECT_GE(kinds.stops[NNP_STOP_LINE_ENDS], 20);
    EXPECT_GE(kinds.stops[NNP_STOP_FILE_ENDS], 20);
    EXPECT_GE(kinds.stops[NNP_STOP_NOT_A_NUMBER], 9);
}

// Files of several megabytes, so that rows, numbers and skipped lines cross block boundaries,
// and files of some kilobytes, whose rows are read ahead of the end of the data.
TEST(PlyRandom, LargeFilesEqualReference) {
    Rng rng(77);
    for (int i = 0; i < 33; ++i) {
        // The first three files, one for each format, have 40000 rows per element; the other
        // thirty have 300.
        std::string text = RandomFile(rng, i % 3, i < 3 ? 40000 : 300);
        CompareReaders(WriteTestFile("random_large", text), rng());
    }
}

}  // namespace

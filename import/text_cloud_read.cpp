#include "text_cloud_read.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "cloud_convert.h"

namespace {

constexpr size_t kSampleLines = 1000;  // data lines the column guess looks at

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

struct LineBuffer {
    char* data = nullptr;
    size_t capacity = 0;
    ~LineBuffer() { std::free(data); }
};

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A header row's or the user's name of a column; kSkip for names of other things (normals,
// classes, times), which are stepped over.
bool NamedColumn(std::string name, TextColumn* column) {
    name = Lower(name);
    while (!name.empty() && (name.front() == '"' || name.front() == '\'' || name.front() == '/'))
        name.erase(name.begin());
    while (!name.empty() && (name.back() == '"' || name.back() == '\'')) name.pop_back();
    struct Name {
        const char* text;
        TextColumn column;
    };
    static const Name kNames[] = {
        {"x", TextColumn::kX},
        {"y", TextColumn::kY},
        {"z", TextColumn::kZ},
        {"i", TextColumn::kIntensity},
        {"intensity", TextColumn::kIntensity},
        {"scalar_intensity", TextColumn::kIntensity},
        {"r", TextColumn::kRed},
        {"red", TextColumn::kRed},
        {"g", TextColumn::kGreen},
        {"green", TextColumn::kGreen},
        {"b", TextColumn::kBlue},
        {"blue", TextColumn::kBlue},
        {"_", TextColumn::kSkip},
    };
    for (const Name& n : kNames) {
        if (name == n.text) {
            *column = n.column;
            return true;
        }
    }
    *column = TextColumn::kSkip;
    return false;
}

int Find(const std::vector<TextColumn>& columns, TextColumn c) {
    const auto it = std::find(columns.begin(), columns.end(), c);
    return it == columns.end() ? -1 : static_cast<int>(it - columns.begin());
}

// x, y and z once each; red, green and blue all or none, once each; intensity at most once.
bool CompleteColumns(const std::vector<TextColumn>& columns, std::string* reason) {
    auto count = [&](TextColumn c) { return std::count(columns.begin(), columns.end(), c); };
    if (count(TextColumn::kX) != 1 || count(TextColumn::kY) != 1 || count(TextColumn::kZ) != 1) {
        *reason = "the columns " + TextColumnsName(columns) + " do not name x, y and z once each";
        return false;
    }
    const auto r = count(TextColumn::kRed), g = count(TextColumn::kGreen),
               b = count(TextColumn::kBlue);
    if (r > 1 || r != g || g != b || count(TextColumn::kIntensity) > 1) {
        *reason = "the columns " + TextColumnsName(columns) +
                  " name red, green and blue not once each, or intensity twice";
        return false;
    }
    return true;
}

// One line cut into values. Separators are blanks and commas, or blanks and semicolons when
// the file uses semicolons, whose commas are then decimal commas.
struct Splitter {
    bool semicolons = false;
    std::vector<char*> tokens;
    void Split(char* line) {
        tokens.clear();
        const char comma = semicolons ? ';' : ',';
        for (char* c = line; *c;) {
            while (*c == ' ' || *c == '\t' || *c == '\r' || *c == '\n' || *c == comma) *c++ = '\0';
            if (!*c) break;
            tokens.push_back(c);
            while (*c && *c != ' ' && *c != '\t' && *c != '\r' && *c != '\n' && *c != comma) {
                if (semicolons && *c == ',') *c = '.';
                ++c;
            }
        }
    }
};

bool Number(const char* token, double* out) {
    // from_chars is several times faster than strtod on the millions of values of a scan; it
    // takes no leading '+', which strtod then reads.
    const char* last = token + std::strlen(token);
    const auto [end, error] = std::from_chars(token, last, *out);
    if (error == std::errc() && end == last) return true;
    char* stop = nullptr;
    *out = std::strtod(token, &stop);
    return stop != token && *stop == '\0';
}

bool Integer(const char* token, size_t* out) {
    if (!*token) return false;
    for (const char* c = token; *c; ++c)
        if (*c < '0' || *c > '9') return false;
    errno = 0;
    *out = std::strtoull(token, nullptr, 10);
    return errno == 0;
}

// The values of three columns from `first` look like a colour: all in 0 ... 1, or all whole
// numbers in 0 ... 65535, on every sampled line.
bool ColorLike(const std::vector<std::vector<double>>& sample, size_t first) {
    bool unit = true, whole = true;
    for (const std::vector<double>& row : sample) {
        if (row.size() < first + 3) return false;
        for (size_t k = first; k < first + 3; ++k) {
            const double v = row[k];
            unit = unit && v >= 0 && v <= 1;
            whole = whole && v >= 0 && v <= 65535 && v == std::floor(v);
        }
    }
    return !sample.empty() && (unit || whole);
}

// The three columns from `first` look like unit normals on every sampled line.
bool NormalLike(const std::vector<std::vector<double>>& sample, size_t first) {
    for (const std::vector<double>& row : sample) {
        if (row.size() < first + 3) return false;
        const double n = std::hypot(row[first], row[first + 1], row[first + 2]);
        if (!(n > 0.9 && n < 1.1)) return false;
    }
    return !sample.empty();
}

// Columns from the values of the first lines: x y z, then the layouts scanners write.
std::vector<TextColumn> GuessColumns(const std::vector<std::vector<double>>& sample) {
    size_t width = std::numeric_limits<size_t>::max();
    for (const std::vector<double>& row : sample) width = std::min(width, row.size());
    std::vector<TextColumn> columns = {TextColumn::kX, TextColumn::kY, TextColumn::kZ};
    columns.resize(std::max<size_t>(3, width), TextColumn::kSkip);
    auto colorAt = [&](size_t first) {
        columns[first] = TextColumn::kRed;
        columns[first + 1] = TextColumn::kGreen;
        columns[first + 2] = TextColumn::kBlue;
    };
    if (width >= 7 && ColorLike(sample, 4) && !NormalLike(sample, 4)) {
        columns[3] = TextColumn::kIntensity;  // x y z i r g b, as PTS files are
        colorAt(4);
    } else if (width >= 6 && ColorLike(sample, 3) && !NormalLike(sample, 3)) {
        colorAt(3);  // x y z r g b
    } else if (width >= 9 && NormalLike(sample, 3) && ColorLike(sample, 6)) {
        colorAt(6);  // x y z nx ny nz r g b
    } else if (width == 4 || width == 5) {
        columns[3] = TextColumn::kIntensity;  // x y z i
    }
    return columns;
}

enum class LineKind { kEmpty, kComment, kCount, kData, kWords };

}  // namespace

bool ParseTextColumns(const std::string& list, std::vector<TextColumn>* columns,
                      std::string* reason) {
    columns->clear();
    size_t start = 0;
    while (start <= list.size()) {
        const size_t comma = std::min(list.find(',', start), list.size());
        const std::string name = list.substr(start, comma - start);
        TextColumn column;
        if (!NamedColumn(name, &column)) {
            *reason = "unknown column \"" + name + "\" in \"" + list +
                      "\" (x, y, z, i, r, g, b, or _ to skip one)";
            return false;
        }
        columns->push_back(column);
        start = comma + 1;
    }
    return CompleteColumns(*columns, reason);
}

std::string TextColumnsName(const std::vector<TextColumn>& columns) {
    static const char* kNames[] = {"_", "x", "y", "z", "i", "r", "g", "b"};
    std::string out;
    for (TextColumn c : columns) out += std::string(out.empty() ? "" : ",") + kNames[int(c)];
    return out;
}

bool IsTextStart(const char* start, size_t got) {
    for (size_t i = 0; i < got; ++i) {
        const unsigned char c = static_cast<unsigned char>(start[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
    }
    return got > 0;
}

// Whether a line starts with an OBJ statement: writers put a material library, object and
// group names or normals before the first vertex, so the file's first word tells its form.
static bool ObjStatement(const char* line) {
    static const char* const kWords[] = {"v", "vn", "vt", "vp", "f",      "l",
                                         "p", "o",  "g",  "s",  "mtllib", "usemtl"};
    const size_t length = std::strcspn(line, " \t");
    if (line[length] != ' ' && line[length] != '\t') return false;
    for (const char* word : kWords)
        if (std::strlen(word) == length && std::strncmp(line, word, length) == 0) return true;
    return false;
}

bool ReadTextCloud(const std::string& path, const std::vector<TextColumn>& given,
                   ImportedCloud* cloud, std::string* error) {
    *cloud = ImportedCloud();
    auto fail = [&](const std::string& why) {
        *error = path + ": " + why;
        *cloud = ImportedCloud();
        return false;
    };
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return fail(std::strerror(errno));

    Splitter split;
    bool decided = false;  // the separators and the OBJ form, from the first line with values
    bool obj = false;
    std::vector<TextColumn> columns = given;
    bool guessed = false, named = false;
    std::vector<std::vector<double>> sample;  // data lines held until the columns are known
    std::vector<size_t> sampleLines;
    std::vector<float> wideColors;  // as written, until the whole file tells their scale
    size_t need = 0;                // values a line must hold
    int at[3] = {0, 0, 0}, intensityAt = -1, colorAt[3] = {-1, -1, -1};
    size_t lineNumber = 0, countLine = 0, announced = 0, sectionRead = 0;
    double colorMax = 0;
    bool colorFraction = false, originSet = false;

    auto useColumns = [&]() -> bool {
        std::string reason;
        if (!CompleteColumns(columns, &reason)) return fail(reason);
        at[0] = Find(columns, TextColumn::kX);
        at[1] = Find(columns, TextColumn::kY);
        at[2] = Find(columns, TextColumn::kZ);
        intensityAt = Find(columns, TextColumn::kIntensity);
        colorAt[0] = Find(columns, TextColumn::kRed);
        colorAt[1] = Find(columns, TextColumn::kGreen);
        colorAt[2] = Find(columns, TextColumn::kBlue);
        need = 0;
        for (size_t c = 0; c < columns.size(); ++c)
            if (columns[c] != TextColumn::kSkip) need = c + 1;
        return true;
    };
    auto addPoint = [&](const std::vector<double>& values, size_t line) -> bool {
        if (values.size() < need)
            return fail("line " + std::to_string(line) + " has " + std::to_string(values.size()) +
                        " values, the columns " + TextColumnsName(columns) + " need " +
                        std::to_string(need));
        if (!originSet) {
            for (int k = 0; k < 3; ++k) {
                const double c = values[at[k]];
                cloud->origin[k] =
                    std::isfinite(c) && std::fabs(c) >= kLargeCoordinate ? std::round(c) : 0.0;
            }
            originSet = true;
        }
        float q[3];
        for (int k = 0; k < 3; ++k) {
            const double v = values[at[k]] - cloud->origin[k];
            if (!(std::fabs(v) <= std::numeric_limits<float>::max())) {
                ++cloud->nonFinite;
                return true;
            }
            q[k] = static_cast<float>(v);
        }
        cloud->positions.insert(cloud->positions.end(), q, q + 3);
        if (intensityAt >= 0) cloud->intensity.push_back(IntensityValue(values[intensityAt]));
        if (colorAt[0] >= 0) {
            for (int k = 0; k < 3; ++k) {
                const double v = values[colorAt[k]];
                if (std::isfinite(v)) {
                    colorMax = std::max(colorMax, v);
                    colorFraction = colorFraction || v != std::floor(v);
                }
                wideColors.push_back(static_cast<float>(v));
            }
        }
        return true;
    };
    auto flushSample = [&]() -> bool {
        if (columns.empty()) {
            columns = GuessColumns(sample);
            guessed = true;
        }
        if (!useColumns()) return false;
        for (size_t s = 0; s < sample.size(); ++s)
            if (!addPoint(sample[s], sampleLines[s])) return false;
        sample.clear();
        return true;
    };
    auto sectionShort = [&]() {
        return fail("the scan counted on line " + std::to_string(countLine) + " ends after " +
                    std::to_string(sectionRead) + " of " + std::to_string(announced) + " points");
    };

    LineBuffer buffer;
    std::vector<double> values;
    bool anyData = false, headerSkipped = false;
    while (getline(&buffer.data, &buffer.capacity, file.get()) >= 0) {
        ++lineNumber;
        char* line = buffer.data;
        // A byte order mark, as spreadsheet programs write before a CSV's header row.
        if (lineNumber == 1 && std::strncmp(line, "\xef\xbb\xbf", 3) == 0) line += 3;
        while (*line == ' ' || *line == '\t') ++line;
        if (!decided && *line && *line != '\n' && *line != '\r' && *line != '#' &&
            std::strncmp(line, "//", 2) != 0) {
            split.semicolons = std::strchr(line, ';') != nullptr;
            obj = ObjStatement(line);
            decided = true;
        }
        const bool comment = *line == '#' || std::strncmp(line, "//", 2) == 0;
        // A commented header row (CloudCompare writes "//X,Y,Z,R,G,B").
        if (comment && anyData) continue;
        split.Split(line + (comment ? (*line == '#' ? 1 : 2) : 0));
        std::vector<char*>& tokens = split.tokens;
        if (tokens.empty()) continue;
        if (obj) {
            // Only vertex lines are points; faces, normals, groups and materials are not.
            if (comment || std::strcmp(tokens[0], "v") != 0) continue;
            tokens.erase(tokens.begin());
        }
        values.clear();
        const char* notNumber = nullptr;
        for (char* t : tokens) {
            double v;
            if (!Number(t, &v)) {
                notNumber = t;
                break;
            }
            values.push_back(v);
        }
        const bool numbers = notNumber == nullptr;
        size_t count = 0;
        if (!comment && tokens.size() == 1 && Integer(tokens[0], &count)) {
            // A PTS count line starts a scan; the one before must be complete.
            if (announced && sectionRead < announced) return sectionShort();
            announced = count;
            countLine = lineNumber;
            sectionRead = 0;
            continue;
        }
        if (!numbers || comment) {
            // With the columns given, the words before the first point are the header row.
            if (!given.empty() && !anyData && !headerSkipped) {
                headerSkipped = !comment;
                continue;
            }
            if (anyData || named || headerSkipped) {
                if (comment) continue;
                return fail("line " + std::to_string(lineNumber) + ": \"" +
                            std::string(notNumber).substr(0, 40) + "\" is not a number");
            }
            // Words before the first point: a header row if they name x, y and z.
            std::vector<TextColumn> header;
            bool names = false;
            for (char* t : tokens) {
                TextColumn c;
                names = NamedColumn(t, &c) || names;
                header.push_back(c);
            }
            std::string reason;
            if (names && CompleteColumns(header, &reason)) {
                if (columns.empty()) columns = header;
                named = true;
            } else if (!comment) {
                return fail("neither a PLY, PCD, LAS nor a text point cloud (line " +
                            std::to_string(lineNumber) + ", \"" +
                            std::string(tokens[0]).substr(0, 40) +
                            "\" ..., is neither a point nor a header row naming x, y and z; "
                            "--columns names the columns of a text cloud)");
            }
            continue;
        }
        anyData = true;
        ++sectionRead;
        if (need == 0 && sample.size() < kSampleLines && (given.empty() && !named)) {
            sample.push_back(values);
            sampleLines.push_back(lineNumber);
            continue;
        }
        if (need == 0 && !flushSample()) return false;
        if (!addPoint(values, lineNumber)) return false;
    }
    if (std::ferror(file.get())) return fail("read error after line " + std::to_string(lineNumber));
    if (need == 0 && (!sample.empty() || !columns.empty()) && !flushSample()) return false;
    if (announced && sectionRead < announced) return sectionShort();
    if (PointCount(*cloud) == 0)
        return fail(cloud->nonFinite ? "all " + std::to_string(cloud->nonFinite) +
                                           " points have NaN or infinite coordinates"
                                     : "no points (no line of numbers)");
    // The largest value tells the scale: 0 ... 1 (fractions), 0 ... 255, or 16-bit.
    if (!wideColors.empty() && colorMax > 0) {
        const double scale = colorMax <= 1 && (colorFraction || colorMax == 1)
                                 ? 1.0
                                 : (colorMax <= 255 ? 255.0 : 65535.0);
        cloud->colors.resize(wideColors.size());
        for (size_t i = 0; i < wideColors.size(); ++i)
            cloud->colors[i] = ScaledColorByte(wideColors[i], scale);
        cloud->description = "colours 0 ... " + std::string(scale == 1     ? "1"
                                                            : scale == 255 ? "255"
                                                                           : "65535");
    }
    cloud->description = "columns " + TextColumnsName(columns) +
                         (guessed ? " (guessed from the values; --columns to change)"
                                  : (named && given.empty() ? " (from the header row)" : "")) +
                         (cloud->description.empty() ? "" : ", " + cloud->description);
    return true;
}

// Damaged model sets, each made by the test from the small models: every refusal prints the
// loader's message and then "PATH: REASON", the loader keeps only what it could read, and the
// frame drawn afterwards is exactly the frame of the intact part alone (the same set with the
// damaged file or rows left out, or a refused later frame replaced by the frame before it).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "gl_fixture.h"
#include "model/model_state.h"
#include "model/models.h"
#include "render/camera.h"
#include "render/display.h"
#include "render/readback.h"
#include "render/render_state.h"

namespace fs = std::filesystem;

namespace {

// Side of the square that is read back from the window and from each layer texture. Covered walks
// the texture as W * H texels of four floats, so both sizes must match what the scene renders.
constexpr int W = 1024;
constexpr int H = 1024;
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

const std::string kHouse = HHModelPath;
const std::string kFrameOne = ElephFirstFramePath;

// Frames 2 to 48 relative to the set's directory.
std::string FramePath(int frame) {
    // Frame 1 has a path of its own; the rest get a two-digit number, so frame 2 becomes
    // elephant-02.ply. The name is appended to ElephFrameDir without a separator, so that
    // directory has to end in one.
    if (frame == 1) return kFrameOne;
    char name[32];
    std::snprintf(name, sizeof(name), "elephant-%02d.ply", frame);
    return std::string(ElephFrameDir) + name;
}

// Binary mode keeps the bytes as they are on disk, which the offsets computed from them need. A
// file that cannot be opened yields an empty string.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A binary PLY file split at its header, with the element layout the surgery below needs.
struct Ply {
    std::string header;  // up to and including "end_header\n"
    std::string data;

    explicit Ply(const std::string& bytes) {
        // The marker is 11 characters with its newline, so data starts exactly at the first byte
        // of the first row.
        const size_t end = bytes.find("end_header\n");
        EXPECT_NE(end, std::string::npos);
        header = bytes.substr(0, end + 11);
        data = bytes.substr(end + 11);
    }
    std::string Bytes() const { return header + data; }
    // The count written on the header's "element NAME" line.
    int Count(const std::string& name) const {
        // The space after the name keeps a longer element name with the same beginning from
        // matching. The digits start 9 characters plus the name's length further on: 8 for
        // "element " and 1 for that space, so 15 for "vertex". atoi stops at the line's end.
        const size_t at = header.find("element " + name + " ");
        EXPECT_NE(at, std::string::npos) << name;
        return std::atoi(header.c_str() + at + 9 + name.size());
    }
    // Bytes of one row of an element of scalar float and uchar properties.
    size_t RowBytes(const std::string& name) const {
        // Walks the header with a flag that each element line switches on or off, so only the
        // properties under the named element are added up. Six float properties and three uchar
        // ones give 27 bytes. Any other type, lists included, fails the expectation, because its
        // size would be counted wrongly.
        std::istringstream lines(header);
        std::string line;
        bool inside = false;
        size_t bytes = 0;
        while (std::getline(lines, line)) {
            if (line.rfind("element ", 0) == 0)
                inside = line.rfind("element " + name + " ", 0) == 0;
            if (!inside || line.rfind("property ", 0) != 0) continue;
            EXPECT_TRUE(line.rfind("property float ", 0) == 0 ||
                        line.rfind("property uchar ", 0) == 0)
                << line;
            bytes += line.rfind("property float ", 0) == 0 ? 4 : 1;
        }
        return bytes;
    }
    // Rewrites only the number in the header and leaves the data alone, so a caller can make the
    // two disagree on purpose or must adjust data itself. The count is text, so it is written
    // exactly as given. A failed assertion leaves only this method; the calling code runs on with
    // the header unchanged.
    void SetCount(const std::string& name, const std::string& count) {
        const std::string line = "element " + name + " " + std::to_string(Count(name)) + "\n";
        const size_t at = header.find(line);
        ASSERT_NE(at, std::string::npos);
        header.replace(at, line.size(), "element " + name + " " + count + "\n");
    }
    // Changes the first match in the header and no later one. The new text may have another
    // length, since data is kept apart and does not shift.
    void Replace(const std::string& from, const std::string& to) {
        const size_t at = header.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        header.replace(at, from.size(), to);
    }
    // Offsets count from the start of data, not of the file. memcpy is used because rows need not
    // be aligned: a face row is 13 bytes, so most values in it sit at odd places.
    float GetFloat(size_t offset) const {
        float v;
        std::memcpy(&v, &data[offset], 4);
        return v;
    }
    void PutFloat(size_t offset, float v) { std::memcpy(&data[offset], &v, 4); }
    void PutInt(size_t offset, int32_t v) { std::memcpy(&data[offset], &v, 4); }
};

// A model set in a scratch directory: every file is a link to the intact small set until a case
// writes, removes or relinks it.
class ModelSet {
public:
    // The intact path has to be absolute, because a relative link target would be resolved from
    // the link's own directory. The root need not exist yet; Remove creates the parent directories
    // on the way.
    ModelSet(const fs::path& intact, const fs::path& root) : intact_(intact), root_(root) {
        Link(kHouse, kHouse);
        for (int f = 1; f <= 48; ++f) Link(FramePath(f), FramePath(f));
    }
    // The trailing slash lets the directory be joined to a relative model path by plain appending,
    // as the expected messages do.
    std::string Dir() const { return root_.string() + "/"; }
    // Reads from the intact set and not from this one, so a case gets the undamaged bytes whatever
    // it has already written here.
    std::string Intact(const std::string& relative) const { return Slurp(intact_ / relative); }
    void Write(const std::string& relative, const std::string& bytes) {
        // The link must go first: opening it for writing would follow it and overwrite the intact
        // model that all the other sets share.
        Remove(relative);
        std::ofstream(root_ / relative, std::ios::binary) << bytes;
    }
    void Remove(const std::string& relative) {
        fs::create_directories((root_ / relative).parent_path());
        // Takes away a file, a link or a whole directory tree, and accepts a path that does not
        // exist. A link is removed itself, never its target.
        fs::remove_all(root_ / relative);
    }
    void Link(const std::string& relative, const std::string& intactRelative) {
        Remove(relative);
        // The two names may differ, which is how one frame is made to stand in for another.
        fs::create_symlink(intact_ / intactRelative, root_ / relative);
    }
    void MakeDirectory(const std::string& relative) {
        Remove(relative);
        fs::create_directory(root_ / relative);
    }

private:
    fs::path intact_;
    fs::path root_;
};

// The intact house without the given rows.
std::string HouseWithout(const ModelSet& set, const std::set<int>& rows) {
    Ply ply(set.Intact(kHouse));
    const size_t stride = ply.RowBytes("vertex");
    const int n = ply.Count("vertex");
    std::string kept;
    for (int i = 0; i < n; ++i) {
        if (rows.count(i) == 0) kept += ply.data.substr(i * stride, stride);
    }
    ply.data = kept + ply.data.substr(n * stride);
    ply.SetCount("vertex", std::to_string(n - static_cast<int>(rows.size())));
    return ply.Bytes();
}

// A binary file written as ASCII with the same header lines: every float with 9 digits, every
// uchar as an integer. The first `rows` rows of the first element only.
std::string AsAscii(const std::string& bytes, int rows) {
    Ply ply(bytes);
    std::istringstream lines(ply.header);
    std::string line;
    std::string header;
    // One entry per property of the first element, in file order; it decides for each value how
    // many bytes to read and how to print them.
    std::vector<bool> isFloat;
    int elements = 0;  // element lines seen so far
    while (std::getline(lines, line)) {
        if (line.rfind("format ", 0) == 0) line = "format ascii 1.0";
        if (line.rfind("element ", 0) == 0) ++elements;
        if (elements > 1 && line.rfind("end_header", 0) != 0) continue;  // the first element only
        if (line.rfind("property ", 0) == 0)
            isFloat.push_back(line.rfind("property float", 0) == 0);
        header += line + "\n";
    }
    std::string text = header;
    size_t at = 0;
    char number[32];
    for (int r = 0; r < rows; ++r) {
        for (size_t k = 0; k < isFloat.size(); ++k) {
            if (isFloat[k]) {
                std::snprintf(number, sizeof(number), "%.9g", ply.GetFloat(at));
                at += 4;
            } else {
                // The cast matters where char is signed: a byte of 200 would otherwise be passed
                // as -56 and print as 4294967240.
                std::snprintf(number, sizeof(number), "%u",
                              static_cast<unsigned char>(ply.data[at]));
                at += 1;
            }
            text += number;
            text += k + 1 < isFloat.size() ? " " : "\n";
        }
    }
    return text;
}

// The number of an ASCII file's first data line.
int DataLine(const std::string& text) {
    const size_t end = text.find("end_header\n");
    return static_cast<int>(std::count(text.begin(), text.begin() + end, '\n')) + 2;
}

// Each data line of an ASCII file with `values` appended.
std::string WithValuesAfterEachRow(const std::string& text, const std::string& values) {
    // Copies the header untouched, then handles one line per turn. Each data line has to end in a
    // newline, as AsAscii writes them, because the loop moves on from the newline it finds.
    const size_t start = text.find("end_header\n") + 11;
    std::string out = text.substr(0, start);
    for (size_t at = start; at < text.size();) {
        const size_t end = text.find('\n', at);
        out += text.substr(at, end - at) + " " + values + "\n";
        at = end + 1;
    }
    return out;
}

// Replaces word `word` (0-based) of data row `row` (0-based) of an ASCII file.
std::string WithWord(std::string text, int row, int word, const std::string& replacement) {
    // Skips whole lines to the row, then single spaces to the word, so values must be separated by
    // exactly one space. An empty replacement removes the value but leaves its separator: word 2
    // of "1 2 3" replaced by nothing gives "1 2 ", a row one value short.
    size_t at = text.find("end_header\n") + 11;
    for (int r = 0; r < row; ++r) at = text.find('\n', at) + 1;
    for (int w = 0; w < word; ++w) at = text.find(' ', at) + 1;
    const size_t end = text.find_first_of(" \n", at);
    return text.replace(at, end - at, replacement);
}

// What the loaders hold after a run. The initialisers in Cases and LoadAndDraw rely on the order
// house, vertices, faces.
struct Counts {
    int house = 0;
    int vertices = 0;
    int faces = 0;
};

// One row of the table: how to damage a fresh set, what the loaders must print on each stream,
// what they must keep and what must be visible. If intactPart is given, the frame must also match
// the one drawn from that second set.
struct DamageCase {
    const char* name;
    std::function<void(ModelSet&)> damage;
    // The same set with only the intact part; null when the case has no such set.
    std::function<void(ModelSet&)> intactPart;
    std::string out;
    std::string err;  // '@' stands for the set's directory
    Counts kept;
    // When this is false, the house layer must be empty only if no house point was kept. A house
    // that was read but lies out of view makes no claim about pixels. elephShown works the same
    // way.
    bool houseShown;
    bool elephShown;
    int frame = 1;  // the animation frame drawn
};

// Everything observed in one load and draw, copied out of the globals so that it survives the next
// load and two runs can be compared.
struct Drawn {
    std::string out;
    std::string err;
    Counts kept;
    std::vector<unsigned char> rgb;
    int housePixels = 0;
    int elephPixels = 0;
    // True only if the step size and all 16 entries of the view matrix are finite.
    bool finiteCamera = false;
};

int Covered(GLuint texture) {
    const std::vector<float> texels = ReadTextureFloat(texture, W, H);
    int covered = 0;
    // The fourth float of each texel is its alpha; anything above zero counts as covered, and the
    // comparison adds 0 or 1.
    for (int i = 0; i < W * H; ++i) covered += texels[4 * i + 3] > 0.0f;
    return covered;
}

// The models live in globals that outlast a load, and many sets are loaded in one process. Without
// this reset, a refused file could be credited with the rows of the set before it.
void ForgetModels() {
    ElephVertexCount = 0;
    ElephFaceCount = 0;
    ElephPositions.clear();
    ElephNormals.clear();
    ElephFaces.clear();
    HHPointCount = 0;
    HHPositions.clear();
    for (int a = 0; a < 3; ++a) {
        // Maximum below minimum means an empty box, so the bounds of the previous house cannot
        // carry over into the next camera.
        HHBoundsMax[a] = -1000.0f;
        HHBoundsMin[a] = 1000.0f;
        HHCenter[a] = 0.0f;
    }
    StepSize = 0.0f;
}

// Start-up's loading steps on the set in dataDir, then the start view at `frame`.
Drawn LoadAndDraw(const std::string& dataDir, int frame) {
    ForgetModels();
    ModelDataDir = dataDir;
    Drawn drawn;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    CreateElephBuffers();
    PrepareHH();
    UploadHH();
    // Capturing ends before anything is drawn, so the compared text holds only what the loading
    // steps print.
    drawn.err = ::testing::internal::GetCapturedStderr();
    drawn.out = ::testing::internal::GetCapturedStdout();
    ModelDataDir.clear();
    drawn.kept = {HHPointCount, ElephVertexCount, ElephFaceCount};
    // Has to follow the loading, since the start view depends on the bounds of the house just
    // read.
    InitCamera();
    drawn.finiteCamera = std::isfinite(StepSize);
    // A single NaN or infinity in any entry clears the flag for good.
    for (int i = 0; i < 16; ++i) drawn.finiteCamera &= std::isfinite(ViewMatrix[i]);
    ElephFrame = frame;
    Collided = false;
    DisplayFrame();
    DisplayFrame();
    drawn.rgb = ReadWindowPixels(GL_BACK, W, H);
    drawn.housePixels = Covered(SceneTextures[1]);
    drawn.elephPixels = Covered(SceneTextures[4]);
    return drawn;
}

std::string Expand(std::string text, const std::string& dir) {
    // The search resumes behind the inserted directory, so an '@' inside the directory itself is
    // not expanded again.
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + dir.size()))
        text.replace(at, 1, dir);
    return text;
}

// The damaged rows and values the cases use, away from the set's first and last rows.
constexpr int kBadPoint = 4321;
constexpr int kBadVertex = 500;

// Counts and sizes are measured on the intact models, so the expected messages follow the models
// when they are regenerated. The functions in the table run after this one has returned, which is
// why the lambdas capture by value.
std::vector<DamageCase> Cases(const ModelSet& intact) {
    const Ply house(intact.Intact(kHouse));
    const Ply frameOne(intact.Intact(kFrameOne));
    const int n = house.Count("vertex");
    const size_t stride = house.RowBytes("vertex");
    const int nv = frameOne.Count("vertex");
    const int nf = frameOne.Count("face");
    const size_t vertexBytes = frameOne.RowBytes("vertex");
    const std::string hh = "@" + kHouse + ": ";
    const std::string e1 = "@" + kFrameOne + ": ";
    // The two models are loaded independently: refusing the house leaves the elephant's counts
    // whole, and refusing frame 1 clears its vertices and faces together but not the house. A
    // refused later frame changes none of the counts.
    const Counts all = {n, nv, nf};
    const Counts noHouse = {0, nv, nf};
    const Counts noEleph = {n, 0, 0};
    auto withoutHouse = [](ModelSet& set) { set.Remove(kHouse); };
    auto withoutFrameOne = [](ModelSet& set) { set.Remove(kFrameOne); };
    // A refused later frame repeats the frame before it.
    auto repeatsFrame = [](int f) {
        // Needs f to be at least 2. Only the link's target changes, so the file keeps the name of
        // frame f and holds the content of frame f - 1.
        return [f](ModelSet& set) { set.Link(FramePath(f), FramePath(f - 1)); };
    };
    // Turns an edit of the parsed file into a damage function. It starts from the intact bytes, so
    // edits do not pile up across sets.
    auto patchHouse = [](std::function<void(Ply&)> patch) {
        return [patch](ModelSet& set) {
            Ply ply(set.Intact(kHouse));
            patch(ply);
            set.Write(kHouse, ply.Bytes());
        };
    };
    auto patchFrame = [](int f, std::function<void(Ply&)> patch) {
        return [f, patch](ModelSet& set) {
            Ply ply(set.Intact(FramePath(f)));
            patch(ply);
            set.Write(FramePath(f), ply.Bytes());
        };
    };
    // The 10 extra bytes end the file inside a row. With n = 12000 and 27-byte rows this is 162010
    // bytes, which hold 6000 whole rows, the number the message must state.
    const size_t halfHouse = n / 2 * stride + 10;
    // Measured on frame 1 but used to cut frame 20. It has to be shorter than the vertex rows
    // alone, or the vertex count would still fit the remaining data.
    const size_t thirdFrame = frameOne.data.size() / 3;
    const std::string count = "a count the file cannot hold: element vertex has ";
    const std::string cutShort = "shorter than its header says: it holds ";
    // All n rows, so this text is a complete house until a case changes it.
    const std::string houseAscii = AsAscii(intact.Intact(kHouse), n);
    const int houseLine = DataLine(houseAscii);
    const std::string frameTenAscii = AsAscii(intact.Intact(FramePath(10)), nv);
    // A later frame of another vertex count: rows dropped from its end, or frame 2's first
    // rows added to it.
    auto frameWithVertices = [nv](int f, int vertices) {
        // Keeps header and data consistent and carries over the data behind the vertex rows, so
        // that the differing count is the only reason left to refuse the file. For nv + 1 the
        // extra row is the first one of frame 2; for nv / 2 the rear half of the rows is dropped.
        return [f, nv, vertices](ModelSet& set) {
            Ply ply(set.Intact(FramePath(f)));
            const size_t stride = ply.RowBytes("vertex");
            const size_t rows = nv * stride;
            const std::string more = Ply(set.Intact(FramePath(2))).data.substr(0, rows);
            const std::string kept = vertices <= nv ? ply.data.substr(0, vertices * stride)
                                                    : ply.data.substr(0, rows) +
                                                          more.substr(0, (vertices - nv) * stride);
            ply.data = kept + ply.data.substr(rows);
            ply.SetCount("vertex", std::to_string(vertices));
            set.Write(FramePath(f), ply.Bytes());
        };
    };
    const std::string otherCount = " vertices where frame 1 has " + std::to_string(nv) +
                                   ": every frame moves the vertices of frame 1\n";
    return {
        {"started_elsewhere",
         [](ModelSet& set) { set.Remove("models"); },
         nullptr,
         "Invalid file format\nInvalid file format\n",
         e1 + "cannot open: No such file or directory\n" + hh +
             "cannot open: No such file or directory\n",
         {0, 0, 0},
         false,
         false},
        {"house_empty_file", [](ModelSet& set) { set.Write(kHouse, ""); }, withoutHouse,
         "Invalid file format\n", hh + "not a PLY file: the file is empty\n", noHouse, false,
         false},
        {"house_is_a_directory", [](ModelSet& set) { set.MakeDirectory(kHouse); }, withoutHouse,
         "Invalid file format\n", hh + "cannot open: Is a directory\n", noHouse, false, false},
        {"house_cut_to_half",
         [halfHouse](ModelSet& set) {
             // The header stays whole; only the data is cut, so the count it declares can be
             // compared with what is left.
             set.Write(kHouse, set.Intact(kHouse).substr(
                                   0, Ply(set.Intact(kHouse)).header.size() + halfHouse));
         },
         withoutHouse, "Invalid file format\n",
         hh + count + std::to_string(n) + " rows, the " + std::to_string(halfHouse) +
             " bytes of data hold at most " + std::to_string(halfHouse / stride) + "\n",
         noHouse, false, false},
        {"house_claims_a_billion_points",
         patchHouse([](Ply& ply) { ply.SetCount("vertex", "1000000000"); }), withoutHouse,
         "Invalid file format\n",
         hh + "a count the file cannot hold: element vertex has 1000000000 rows, the " +
             std::to_string(house.data.size()) + " bytes of data hold at most " +
             std::to_string(house.data.size() / stride) + "\n",
         noHouse, false, false},
        {"house_bad_format_line",
         patchHouse([](Ply& ply) { ply.Replace("format binary_little_endian", "format text"); }),
         withoutHouse, "Invalid file format\n", hh + "bad format line \"format text 1.0\"\n",
         noHouse, false, false},
        {"house_without_vertex_element",
         patchHouse([](Ply& ply) { ply.Replace("element vertex", "element point"); }), withoutHouse,
         "The file doesn't contain any vertex.\n", hh + "no vertex element\n", noHouse, false,
         false},
        {"house_ascii_cut_inside_a_row",
         [](ModelSet& set) {
             // 11000 whole rows, then a row of two numbers where the file ends.
             set.Write(kHouse, AsAscii(set.Intact(kHouse), 11000) + "1.5 2.5");
         },
         withoutHouse, "Invalid file format\n",
         hh + cutShort + "11000 of " + std::to_string(n) + " vertex rows (line " +
             std::to_string(houseLine + 11000) +
             ": the file ends before vertex row 11001 is complete)\n",
         noHouse, false, false},
        // The whole house in ASCII, with a value more on every line than its header declares
        // (an id, say): every point is read as it is, one line names the first such line.
        {"house_ascii_with_undeclared_values",
         [houseAscii](ModelSet& set) {
             // The comparison set is the untouched binary house, so the frames match only if the
             // printed numbers read back as the same floats.
             set.Write(kHouse, WithValuesAfterEachRow(houseAscii, "7"));
         },
         [](ModelSet&) {}, "",
         hh + "line " + std::to_string(houseLine) +
             ": values after the last property of a vertex row are skipped (" + std::to_string(n) +
             " such lines, this the first)\n",
         all, true, true},
        // A row a value short is no row: the house is refused at its line.
        {"house_ascii_row_a_value_short",
         [houseAscii](ModelSet& set) { set.Write(kHouse, WithWord(houseAscii, 4320, 9, "")); },
         withoutHouse, "Invalid file format\n",
         hh + cutShort + "4320 of " + std::to_string(n) + " vertex rows (line " +
             std::to_string(houseLine + 4320) + ": vertex row 4321 has too few values)\n",
         noHouse, false, false},
        {"house_two_vertex_elements", patchHouse([](Ply& ply) {
             // The second element has no rows and adds no data, which leaves the repeated name as
             // the only thing wrong.
             ply.Replace("end_header\n", "element vertex 0\nproperty float x\nend_header\n");
         }),
         withoutHouse, "Invalid file format\n",
         hh + "ambiguous header: two elements are named \"vertex\"\n", noHouse, false, false},
        {"house_one_infinite_coordinate",
         patchHouse([stride](Ply& ply) { ply.PutFloat(kBadPoint * stride + 4, kInf); }),
         [](ModelSet& set) { set.Write(kHouse, HouseWithout(set, {kBadPoint})); },
         "",
         hh + "1 of " + std::to_string(n) +
             " points left out: a coordinate or colour is not finite\n",
         {n - 1, nv, nf},
         true,
         true},
        {"house_nan_coordinates",
         patchHouse([stride](Ply& ply) {
             // Puts one NaN in each of three rows, each time in another coordinate: x of row 4321,
             // y of row 5321 and z of row 6321.
             for (int k = 0; k < 3; ++k)
                 ply.PutFloat((kBadPoint + 1000 * k) * stride + 4 * k, kNaN);
         }),
         [](ModelSet& set) {
             set.Write(kHouse, HouseWithout(set, {kBadPoint, kBadPoint + 1000, kBadPoint + 2000}));
         },
         "",
         hh + "3 of " + std::to_string(n) +
             " points left out: a coordinate or colour is not finite\n",
         {n - 3, nv, nf},
         true,
         true},
        // A finite outlier counts in the bounds: the camera goes far away, but stays finite.
        {"house_outlier_at_3e38",
         patchHouse([stride](Ply& ply) { ply.PutFloat(kBadPoint * stride + 4, 3e38f); }), nullptr,
         "", "", all, false, false},
        {"frame1_faces_outside_the_vertices",
         patchFrame(1,
                    [nv, vertexBytes](Ply& ply) {
                        // A face row is 13 bytes: one byte for the corner count and three 4-byte
                        // indices, so corner c of face f is at 13 * f + 1 + 4 * c.
                        const size_t faces = nv * vertexBytes;  // after the vertex rows
                        // The second corner of face 7 becomes nv, the smallest index past the end;
                        // face 100 gets -1 and face 200 a huge index. They are three different
                        // faces, hence nf - 3. The comparison set is the whole elephant, so losing
                        // these three must not change a pixel of the start view.
                        ply.PutInt(faces + 7 * 13 + 1 + 4, nv);
                        ply.PutInt(faces + 100 * 13 + 1, -1);
                        ply.PutInt(faces + 200 * 13 + 1 + 8, 1 << 30);
                    }),
         [](ModelSet&) {},
         "",
         e1 + "3 of " + std::to_string(nf) + " faces dropped: a vertex index is outside 0.." +
             std::to_string(nv - 1) + "\n",
         {n, nv, nf - 3},
         true,
         true},
        {"frame1_without_faces", patchFrame(1, [](Ply& ply) { ply.SetCount("face", "0"); }),
         withoutFrameOne, "The file doesn't contain any face.\n",
         e1 + "the face element has 0 rows\n", noEleph, true, false},
        {"frame1_infinite_normal",
         patchFrame(1, [vertexBytes](Ply& ply) { ply.PutFloat(3 * vertexBytes + 20, -kInf); }),
         withoutFrameOne, "Invalid file format\n",
         e1 + "vertex 3 has a coordinate or normal that is not finite\n", noEleph, true, false},
        {"frame10_ascii_bad_word_at_row_1000",
         [frameTenAscii](ModelSet& set) {
             // Row 999 counted from 0 is row 1000 in the message, and its line is 999 after the
             // first data line.
             set.Write(FramePath(10), WithWord(frameTenAscii, 999, 1, "abc"));
         },
         repeatsFrame(10), "Invalid file format\n",
         "@" + FramePath(10) + ": " + cutShort + "999 of " + std::to_string(nv) +
             " vertex rows (line " + std::to_string(DataLine(frameTenAscii) + 999) +
             ": vertex row 1000 has a value that is not a number)\n",
         all, true, true, 10},
        // A frame of another vertex count would show rows of two frames: it is refused.
        {"frame10_a_vertex_fewer", frameWithVertices(10, nv - 1), repeatsFrame(10),
         "Invalid file format\n",
         "@" + FramePath(10) + ": has " + std::to_string(nv - 1) + otherCount, all, true, true, 10},
        {"frame40_half_the_vertices", frameWithVertices(40, nv / 2), repeatsFrame(40),
         "Invalid file format\n",
         "@" + FramePath(40) + ": has " + std::to_string(nv / 2) + otherCount, all, true, true, 40},
        {"frame20_a_vertex_more", frameWithVertices(20, nv + 1), repeatsFrame(20),
         "Invalid file format\n",
         "@" + FramePath(20) + ": has " + std::to_string(nv + 1) + otherCount, all, true, true, 20},
        {"frame20_binary_cut_short",
         [thirdFrame](ModelSet& set) {
             // The vertex rows come first in the data, so the cut leaves fewer of them than
             // declared.
             const std::string bytes = set.Intact(FramePath(20));
             set.Write(FramePath(20), bytes.substr(0, Ply(bytes).header.size() + thirdFrame));
         },
         repeatsFrame(20), "Invalid file format\n",
         "@" + FramePath(20) + ": " + count + std::to_string(nv) + " rows, the " +
             std::to_string(thirdFrame) + " bytes of data hold at most " +
             std::to_string(thirdFrame / vertexBytes) + "\n",
         all, true, true, 20},
        {"frame30_nan_vertex",
         patchFrame(30, [vertexBytes](Ply& ply) { ply.PutFloat(kBadVertex * vertexBytes, kNaN); }),
         repeatsFrame(30), "Invalid file format\n",
         "@" + FramePath(30) + ": vertex " + std::to_string(kBadVertex) +
             " has a coordinate or normal that is not finite\n",
         all, true, true, 30},
    };
}

// Gives each test an empty scratch directory to build its sets in and removes it afterwards.
class DamagedModels : public ::testing::Test {
protected:
    void SetUp() override {
        // current_path is absolute, as the link targets made from it must be.
        intact_ = fs::current_path();
        ASSERT_TRUE(fs::exists(intact_ / kHouse) && fs::exists(intact_ / kFrameOne))
            << "the small models must be generated in the test directory";
        // Joining an absolute path to the scratch directory would discard the scratch part, and
        // Remove would then delete the real frames.
        ASSERT_TRUE(fs::path(ElephFrameDir).is_relative()) << "later frames lie in the set";
        char pattern[] = "/tmp/layercd-damaged-XXXXXX";
        // mkdtemp writes the final name into its argument, so the pattern has to be a writable
        // array.
        scratch_ = mkdtemp(pattern);
    }
    // Links are deleted without being followed, so the models they point to stay.
    void TearDown() override { fs::remove_all(scratch_); }

    fs::path intact_;
    fs::path scratch_;
};

// The whole set is drawn first as the yardstick and must load in silence. Each case then gets its
// own directory, is damaged, loaded and drawn, and checked against the table; where there is an
// intact part, a second set is built and drawn at the same frame.
TEST_F(DamagedModels, EachCaseSaysFileAndReasonAndDrawsOnlyTheIntactPart) {
    ModelSet whole(intact_, scratch_ / "whole");
    const Drawn baseline = LoadAndDraw(whole.Dir(), 1);
    ASSERT_EQ(baseline.out, "");
    ASSERT_EQ(baseline.err, "");
    // These minimums keep the later checks against half the baseline from passing on a nearly
    // empty picture.
    ASSERT_GT(baseline.housePixels, 100000) << "the house fills the start view";
    ASSERT_GT(baseline.elephPixels, 3000) << "the elephant is in the start view";
    // A refused later frame shows the frame before it: that must be another picture.
    EXPECT_TRUE(LoadAndDraw(whole.Dir(), 10).rgb != LoadAndDraw(whole.Dir(), 9).rgb);

    for (const DamageCase& c : Cases(whole)) {
        SCOPED_TRACE(c.name);
        ModelSet set(intact_, scratch_ / c.name);
        c.damage(set);
        const Drawn drawn = LoadAndDraw(set.Dir(), c.frame);
        EXPECT_EQ(drawn.out, c.out) << "the messages of the loaders, in their order";
        EXPECT_EQ(drawn.err, Expand(c.err, set.Dir())) << "the file and the reason";
        EXPECT_EQ(drawn.kept.house, c.kept.house);
        EXPECT_EQ(drawn.kept.vertices, c.kept.vertices);
        EXPECT_EQ(drawn.kept.faces, c.kept.faces);
        EXPECT_TRUE(drawn.finiteCamera);
        if (c.houseShown) {
            // Half the baseline is a coarse check that the model is still there; the exact
            // comparison follows below for cases with an intact part.
            EXPECT_GT(drawn.housePixels, baseline.housePixels / 2);
        } else if (c.kept.house == 0) {
            EXPECT_EQ(drawn.housePixels, 0) << "nothing drawn from a house not read";
        }
        if (c.elephShown) {
            EXPECT_GT(drawn.elephPixels, baseline.elephPixels / 2);
        } else if (c.kept.vertices == 0) {
            EXPECT_EQ(drawn.elephPixels, 0) << "nothing drawn from an elephant not read";
        }
        if (c.intactPart) {
            ModelSet part(intact_, scratch_ / (std::string(c.name) + "_intact_part"));
            c.intactPart(part);
            const Drawn expected = LoadAndDraw(part.Dir(), c.frame);
            // The layer counts come before the full picture so that a failure shows which of the
            // two models differs.
            EXPECT_EQ(drawn.housePixels, expected.housePixels);
            EXPECT_EQ(drawn.elephPixels, expected.elephPixels);
            EXPECT_TRUE(drawn.rgb == expected.rgb) << "the frame of the intact part alone";
        }
    }
}

// The GL receives only faces whose corners are vertices of the frame, in their order.
TEST_F(DamagedModels, FacesOutsideTheVerticesNeverReachTheElementBuffer) {
    ModelSet set(intact_, scratch_ / "faces");
    Ply ply(set.Intact(kFrameOne));
    const int nv = ply.Count("vertex");
    // The face rows follow directly after the vertex rows.
    const size_t faces = nv * ply.RowBytes("vertex");
    std::vector<int32_t> expected;
    for (int f = 0; f < ply.Count("face"); ++f) {
        // Three corners per face is what makes each row 13 bytes long, so the offsets below depend
        // on it.
        ASSERT_EQ(ply.data[faces + 13 * f], 3) << "triangles";
        int32_t corners[3];
        std::memcpy(corners, &ply.data[faces + 13 * f + 1], 12);
        // One face in 50 gets a corner past the last vertex, and the corner varies with f % 3:
        // face 7 has corner 1 set to nv + 7, face 57 corner 0 to nv + 57, face 107 corner 2 to nv
        // + 107.
        if (f % 50 == 7) corners[f % 3] = f % 2 ? nv + f : -f;  // outside 0 .. nv - 1
        std::memcpy(&ply.data[faces + 13 * f + 1], corners, 12);
        if (f % 50 != 7) expected.insert(expected.end(), corners, corners + 3);
    }
    set.Write(kFrameOne, ply.Bytes());
    LoadAndDraw(set.Dir(), 1);
    ASSERT_EQ(3 * ElephFaceCount, static_cast<int>(expected.size()));
    // The element buffer binding belongs to the vertex array object, so binding that makes its
    // index buffer the one queried below.
    glBindVertexArray(ElephVao);
    GLint size = 0;
    glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    // Exactly 4 bytes per expected index: a larger buffer would mean that dropped faces still took
    // up room in it.
    ASSERT_EQ(size, static_cast<GLint>(4 * expected.size()));
    std::vector<int32_t> uploaded(expected.size());
    glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, size, uploaded.data());
    glBindVertexArray(0);
    EXPECT_EQ(uploaded, expected);
}

}  // namespace

int main(int argc, char** argv) {
    return RunGLTests(argc, argv, InitScene);
}

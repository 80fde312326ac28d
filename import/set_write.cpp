#include "set_write.h"

#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "model/ply_write.h"

namespace fs = std::filesystem;

namespace {

constexpr char kTempPrefix[] = ".import-";
constexpr char kOwnerFile[] = "owner";  // the writing process's id, in its temporary directory
constexpr char kHouseFile[] = "HangHausPolished.ply";
constexpr char kFramesDir[] = "elephant";
constexpr char kReplacedDir[] = "replaced";  // the files replaced, until the set is in place

std::string FrameName(int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "elephant-%02d.ply", frame);
    return name;
}

// The 49 files of a set, relative to its directory.
std::vector<fs::path> SetFiles() {
    std::vector<fs::path> files;
    for (int f = 1; f <= kImportFrameCount; ++f)
        files.push_back(fs::path(kFramesDir) / FrameName(f));
    files.push_back(kHouseFile);
    return files;
}

bool IsFrameName(const std::string& name) {
    for (int f = 1; f <= kImportFrameCount; ++f)
        if (name == FrameName(f)) return true;
    return false;
}

// A PLY header with the numbers of its element lines left out, or empty when the bytes do not
// start with a whole header.
std::string HeaderShape(const std::string& bytes) {
    const size_t end = bytes.find("end_header\n");
    if (bytes.compare(0, 4, "ply\n") != 0 || end == std::string::npos) return "";
    std::string shape;
    size_t at = 0;
    while (at < end) {
        size_t next = bytes.find('\n', at);
        std::string line = bytes.substr(at, next - at);
        at = next + 1;
        if (line.compare(0, 8, "element ") == 0) {
            const size_t space = line.rfind(' ');
            bool digits = space + 1 < line.size();
            for (size_t k = space + 1; k < line.size(); ++k)
                digits = digits && std::isdigit(static_cast<unsigned char>(line[k]));
            if (!digits) return "";
            line.resize(space);
        }
        shape += line + "\n";
    }
    return shape;
}

// ---- Removal on a signal. The handler may only make async-signal-safe calls, so the paths it
// removes are laid out before it is installed, in memory nothing else writes meanwhile.
constexpr int kCleanupPaths = kImportFrameCount + 4;
char gCleanup[kCleanupPaths][4096];  // files first, then the directories inside out
volatile sig_atomic_t gCleanupCount = 0;
const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction gPrevious[3];
bool gInstalled = false;

void RemoveTempOnSignal(int signal) {
    for (int i = 0; i < gCleanupCount; ++i)
        if (unlink(gCleanup[i]) != 0) rmdir(gCleanup[i]);
    // Then die of the signal as if no handler had been there.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

bool PrepareCleanup(const fs::path& temp) {
    std::vector<fs::path> paths;
    paths.push_back(temp / kOwnerFile);
    for (const fs::path& file : SetFiles()) paths.push_back(temp / file);
    paths.push_back(temp / kFramesDir);
    paths.push_back(temp);
    if (paths.size() > static_cast<size_t>(kCleanupPaths)) return false;
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::string text = paths[i].string();
        if (text.size() >= sizeof gCleanup[i]) return false;
        std::memcpy(gCleanup[i], text.c_str(), text.size() + 1);
    }
    gCleanupCount = static_cast<int>(paths.size());
    struct sigaction action {};
    action.sa_handler = RemoveTempOnSignal;
    sigemptyset(&action.sa_mask);
    for (int s : kSignals) sigaddset(&action.sa_mask, s);
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &action, &gPrevious[i]);
    gInstalled = true;
    return true;
}

void EndCleanup() {
    if (gInstalled)
        for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &gPrevious[i], nullptr);
    gInstalled = false;
    gCleanupCount = 0;
}

// The signals wait while the set is moved into place: stopped half way, it would leave DIR
// with some old and some new files.
struct SignalsHeld {
    sigset_t previous;
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (int s : kSignals) sigaddset(&held, s);
        sigprocmask(SIG_BLOCK, &held, &previous);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous, nullptr); }
};

// ---- Temporary directories of earlier runs.

// Whether a path inside a temporary directory is one the tool writes there: its owner file,
// the set's files, and those it replaced, under replaced/.
bool IsTempPart(const fs::path& relative) {
    std::vector<std::string> parts;
    for (const fs::path& part : relative) parts.push_back(part.string());
    if (!parts.empty() && parts[0] == kReplacedDir)
        parts.erase(parts.begin());
    else if (parts.size() == 1 && parts[0] == kOwnerFile)
        return true;
    if (parts.empty()) return true;  // replaced/ itself
    if (parts.size() == 1) return parts[0] == kHouseFile || parts[0] == kFramesDir;
    return parts.size() == 2 && parts[0] == kFramesDir && IsFrameName(parts[1]);
}

// A temporary directory of this tool whose writer is gone: named .import-XXXXXX, its owner
// file names a process that no longer exists, and it holds nothing but what the tool writes
// there.
bool IsStaleTemp(const fs::path& dir) {
    const std::string name = dir.filename().string();
    if (name.size() != sizeof kTempPrefix - 1 + 6 || name.rfind(kTempPrefix, 0) != 0) return false;
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(dir, ec))) return false;
    std::ifstream owner(dir / kOwnerFile);
    long pid = 0;
    if (!(owner >> pid) || pid <= 0) return false;
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) return false;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (!IsTempPart(it->path().lexically_relative(dir))) return false;
    return !ec;
}

int RemoveStaleTemps(const fs::path& root) {
    int removed = 0;
    std::error_code ec;
    std::vector<fs::path> stale;
    for (const fs::directory_entry& entry : fs::directory_iterator(root, ec))
        if (IsStaleTemp(entry.path())) stale.push_back(entry.path());
    for (const fs::path& dir : stale) {
        fs::remove_all(dir, ec);
        removed += !ec;
    }
    return removed;
}

// ---- The set itself.

bool WriteAll(const fs::path& temp, const ImportedElephant& elephant,
              const std::vector<float>& housePoints, const std::vector<uint8_t>& colors,
              const std::vector<float>& radii, size_t* bytes, std::string* error) {
    std::error_code ec;
    fs::create_directory(temp / kFramesDir, ec);
    if (ec) {
        *error = (temp / kFramesDir).string() + ": " + ec.message();
        return false;
    }
    std::vector<std::string> poseBytes(elephant.positions.size());
    // A mesh of one pose is written once: the loader takes a set without frame 2 as static.
    const int written = elephant.positions.size() == 1 ? 1 : kImportFrameCount;
    for (int f = 0; f < written; ++f) {
        const int pose = elephant.frameSource[f];
        if (poseBytes[pose].empty())
            poseBytes[pose] =
                ElephantPlyBytes(elephant.positions[pose], elephant.normals[pose], elephant.faces);
        const fs::path path = temp / kFramesDir / FrameName(f + 1);
        if (!WriteFileBytes(path.string(), poseBytes[pose])) {
            *error = path.string() + ": " + std::strerror(errno);
            return false;
        }
        *bytes += poseBytes[pose].size();
    }
    // The loader exchanges y and z: the file keeps the height in z.
    std::vector<float> file(housePoints);
    for (size_t i = 0; i + 2 < file.size(); i += 3) std::swap(file[i + 1], file[i + 2]);
    const std::string house = radii.empty() ? ColoredPointsPlyBytes(file, colors, kImportGray)
                                            : SplatPointsPlyBytes(file, colors, kImportGray, radii);
    const fs::path path = temp / kHouseFile;
    if (!WriteFileBytes(path.string(), house)) {
        *error = path.string() + ": " + std::strerror(errno);
        return false;
    }
    *bytes += house.size();
    return true;
}

// Every existing file of the set in root may be replaced; false with the first that may not.
bool MayReplace(const fs::path& root, std::string* error) {
    std::error_code ec;
    const fs::path frames = root / kFramesDir;
    if (fs::exists(fs::symlink_status(frames, ec)) && !fs::is_directory(frames, ec)) {
        *error = frames.string() + ": not a directory; it is left as it is";
        return false;
    }
    for (const fs::path& file : SetFiles()) {
        const fs::path path = root / file;
        if (!fs::exists(fs::symlink_status(path, ec))) continue;
        if (!IsWrittenModelFile(path.string())) {
            *error = path.string() +
                     ": not a model file that make_models or import_models wrote; it is left as "
                     "it is (move it away, or give another --out)";
            return false;
        }
    }
    return true;
}

// Moves the new files from temp into root, each old one aside into temp/replaced first; on a
// failure every file goes back where it was.
bool MoveIntoPlace(const fs::path& root, const fs::path& temp, std::string* error) {
    std::error_code ec;
    const fs::path frames = root / kFramesDir, replaced = temp / kReplacedDir;
    const bool madeFrames = !fs::exists(frames, ec);
    if (madeFrames) fs::create_directory(frames, ec);
    if (!ec) fs::create_directories(replaced / kFramesDir, ec);
    std::vector<fs::path> moved, setAside;
    if (!ec) {
        for (const fs::path& file : SetFiles()) {
            if (fs::exists(fs::symlink_status(root / file, ec))) {
                fs::rename(root / file, replaced / file, ec);
                if (ec) break;
                setAside.push_back(file);
            }
            // A static set has no later frames: an older set's are only set aside.
            if (!fs::exists(fs::symlink_status(temp / file, ec))) continue;
            fs::rename(temp / file, root / file, ec);
            if (ec) break;
            moved.push_back(file);
        }
    }
    if (!ec) return true;
    *error = root.string() + ": cannot move the new files into place: " + ec.message();
    std::error_code ignored;
    for (const fs::path& file : moved) fs::remove(root / file, ignored);
    for (const fs::path& file : setAside) fs::rename(replaced / file, root / file, ignored);
    if (madeFrames) fs::remove(frames, ignored);
    return false;
}

}  // namespace

bool MayWriteSet(const std::string& dir, std::string* error) {
    return MayReplace(fs::path(dir), error);
}

bool IsWrittenModelFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char start[1024];
    in.read(start, sizeof start);
    const std::string shape = HeaderShape(std::string(start, static_cast<size_t>(in.gcount())));
    if (shape.empty()) return false;
    const std::vector<float> none;
    const std::string writers[] = {
        ElephantPlyBytes(none, none, {}), HousePlyBytes(std::vector<HousePoint>()),
        ColoredPointsPlyBytes(none, {}, 0), SplatPointsPlyBytes(none, {}, 0, none)};
    for (const std::string& bytes : writers)
        if (shape == HeaderShape(bytes)) return true;
    return false;
}

bool WriteImportedSet(const std::string& dir, const ImportedElephant& elephant,
                      const std::vector<float>& housePoints, const std::vector<uint8_t>& colors,
                      const std::vector<float>& radii, size_t* bytes, std::string* error,
                      int* staleRemoved) {
    *bytes = 0;
    std::error_code ec;
    const fs::path root(dir);
    const bool existed = fs::exists(root, ec);
    fs::create_directories(root, ec);
    if (ec) {
        *error = dir + ": " + ec.message();
        return false;
    }
    const int stale = RemoveStaleTemps(root);
    if (staleRemoved) *staleRemoved = stale;
    if (!MayReplace(root, error)) {
        if (!existed) fs::remove(root, ec);
        return false;
    }
    // From the moment the temporary directory exists, a signal removes it.
    std::string pattern = (root / (std::string(kTempPrefix) + "XXXXXX")).string();
    bool ok = true;
    {
        const SignalsHeld held;
        if (!mkdtemp(&pattern[0])) {
            *error = dir + ": " + std::strerror(errno);
            return false;
        }
        ok = PrepareCleanup(pattern);
    }
    const fs::path temp(pattern);
    if (!ok) *error = temp.string() + ": the path is too long";
    if (ok) {
        std::ofstream owner(temp / kOwnerFile);
        owner << getpid() << "\n";
        ok = static_cast<bool>(owner);
        if (!ok) *error = (temp / kOwnerFile).string() + ": " + std::strerror(errno);
    }
    ok = ok && WriteAll(temp, elephant, housePoints, colors, radii, bytes, error);
    {
        const SignalsHeld held;
        if (ok) ok = MoveIntoPlace(root, temp, error);
        fs::remove_all(temp, ec);
        if (!ok && !existed) fs::remove(root, ec);  // only if nothing else came into it
        EndCleanup();
    }
    return ok;
}

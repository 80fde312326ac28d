/*
 * Decides from a file's extension and up to 1 MiB at each end whether it must be turned away. Ends
 * gathers those bytes and RefusedMeshFile searches them, first for 3MF, then for glTF with meshopt
 * buffers. An unreadable file gives no bytes, so its extension alone is judged.
 */
#include "mesh_refuse.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

constexpr size_t kLookBytes = 1 << 20;  // a glTF's JSON, a zip's names: near the start or end

// The first and the last kLookBytes of the file (all of it when smaller).
std::string Ends(const std::string& path) {
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return std::string();
    std::string head(kLookBytes, '\0');
    head.resize(std::fread(&head[0], 1, head.size(), file.get()));
    // A short read means head already holds the whole file, so no tail is needed.
    if (head.size() < kLookBytes) return head;
    std::string tail(kLookBytes, '\0');
    if (fseeko(file.get(), -static_cast<off_t>(kLookBytes), SEEK_END) != 0) return head;
    tail.resize(std::fread(&tail[0], 1, tail.size(), file.get()));
    // Between 1 and 2 MiB the two parts overlap: a 1.5 MiB file has its middle 0.5 MiB twice,
    // which does not matter to a search.
    return head + tail;
}

}  // namespace

bool RefusedMeshFile(const std::string& path, std::string* error) {
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string bytes = Ends(path);
    // 3MF is a zip whose model part is 3D/3dmodel.model; Assimp takes it by either.
    const bool zip = bytes.compare(0, 4, "PK\x03\x04") == 0;
    if (extension == ".3mf" || (zip && bytes.find("3D/3dmodel.model") != std::string::npos)) {
        *error = path +
                 ": a 3MF file, which is not read (its loader stops the program on common "
                 "files); export it as STL, OBJ or PLY (any slicer or Blender does)";
        return true;
    }
    const bool glb = bytes.compare(0, 4, "glTF") == 0;
    // A text glTF has no magic bytes and is known by extension; a binary one is recognised under
    // another name too.
    const bool gltf = extension == ".gltf" || extension == ".glb" || glb;
    if (!gltf) return false;
    for (const char* name : {"EXT_meshopt_compression", "KHR_meshopt_compression"}) {
        if (bytes.find(name) == std::string::npos) continue;
        *error = path + ": its buffers are compressed with " + name +
                 ", which the mesh reader (Assimp) cannot decode; export it again without "
                 "meshopt compression";
        return true;
    }
    return false;
}

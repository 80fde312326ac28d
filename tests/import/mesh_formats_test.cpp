// Mesh files Assimp misreads or cannot take: PLY triangle strips come out as the strips'
// triangles (ASCII and binary of either byte order), 3MF and meshopt-compressed glTF are refused
// before Assimp sees them with what to do, and a mesh with far fewer triangles than vertices
// is warned about.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <set>

#include "import/mesh_read.h"
#include "import_fixtures.h"
#include "scratch_files_test.h"

namespace fs = std::filesystem;

namespace {

class MeshFiles : public ScratchFilesTest {};

// A 2 x 4 grid of vertices (x 0 ... 1, y 0 ... 3) as two strips split by -1, with a vertex
// property after x y z and a second list in the strip rows that the reader must step over.
const std::vector<int32_t> kStrip = {0, 1, 2, 3, -1, 2, 3, 4, 5, 6, 7};

std::string StripHeader(const std::string& format) {
    return "ply\nformat " + format +
           " 1.0\ncomment strips\nelement vertex 8\nproperty float x\nproperty float y\n"
           "property float z\nproperty uchar quality\nelement tristrips 1\n"
           "property list int int vertex_indices\nproperty list uchar float weights\n"
           "end_header\n";
}

std::string StripAscii() {
    std::string out = StripHeader("ascii");
    for (int v = 0; v < 8; ++v)
        out += std::to_string(v % 2) + " " + std::to_string(v / 2) + " 0 9\n";
    out += std::to_string(kStrip.size());
    for (int32_t i : kStrip) out += " " + std::to_string(i);
    out += " 2 0.5 0.25\n";
    return out;
}

template <typename T>
void Append(std::string* out, T v, bool big) {
    char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    if (big) std::reverse(b, b + sizeof(T));
    out->append(b, sizeof(T));
}

std::string StripBinary(bool big) {
    std::string out = StripHeader(big ? "binary_big_endian" : "binary_little_endian");
    for (int v = 0; v < 8; ++v) {
        Append<float>(&out, float(v % 2), big);
        Append<float>(&out, float(v / 2), big);
        Append<float>(&out, 0.0f, big);
        out.push_back(9);
    }
    Append<int32_t>(&out, int32_t(kStrip.size()), big);
    for (int32_t i : kStrip) Append<int32_t>(&out, i, big);
    out.push_back(2);
    Append<float>(&out, 0.5f, big);
    Append<float>(&out, 0.25f, big);
    return out;
}

// A triangle up to rotation of its corners, so that winding counts and the start does not.
std::array<int32_t, 3> Canonical(int32_t a, int32_t b, int32_t c) {
    std::array<int32_t, 3> t = {a, b, c};
    std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
    return t;
}

TEST_F(MeshFiles, TriangleStripsComeOutAsTheirTriangles) {
    // The strips' triangles, each wound as the strip's first (0 1 2).
    const std::set<std::array<int32_t, 3>> expected = {
        Canonical(0, 1, 2), Canonical(2, 1, 3),                      // first strip
        Canonical(2, 3, 4), Canonical(4, 3, 5), Canonical(4, 5, 6),  // second
        Canonical(6, 5, 7)};
    const std::pair<const char*, std::string> files[] = {
        {"ascii", StripAscii()}, {"little", StripBinary(false)}, {"big", StripBinary(true)}};
    for (const auto& [name, bytes] : files) {
        ImportedMesh mesh;
        std::string error;
        ASSERT_TRUE(ReadMeshFile(Write(std::string(name) + ".ply", bytes), &mesh, &error))
            << name << ": " << error;
        ASSERT_EQ(VertexCount(mesh), 8u) << name;
        EXPECT_EQ(mesh.positions[3 * 7], 1.0f) << name;
        EXPECT_EQ(mesh.positions[3 * 7 + 1], 3.0f) << name;
        std::set<std::array<int32_t, 3>> got;
        for (size_t t = 0; t < TriangleCount(mesh); ++t)
            got.insert(Canonical(mesh.triangles[3 * t], mesh.triangles[3 * t + 1],
                                 mesh.triangles[3 * t + 2]));
        EXPECT_EQ(TriangleCount(mesh), expected.size()) << name;
        EXPECT_EQ(got, expected) << name;
        EXPECT_EQ(FewFacesWarning("m.ply", mesh), "") << name;
    }
}

TEST_F(MeshFiles, DamagedStripsAreRefused) {
    std::string beyond = StripAscii();
    beyond.replace(beyond.find(" 6 7 2"), 6, " 6 8 2");
    std::string longList = StripBinary(false);
    // The strip's length word, right after the vertices: far more than the file holds.
    const size_t lengthAt = StripHeader("binary_little_endian").size() + 8 * 13;
    longList[lengthAt + 3] = 0x10;
    std::string cut = StripBinary(false);
    cut.resize(cut.size() - 5);  // inside the list after the strip
    const std::pair<std::string, const char*> cases[] = {
        {beyond, "refers to vertex 8 of 8"},
        {longList, "more than the data that is left"},
        {cut, "the data ends inside tristrips row 1"},
    };
    int n = 0;
    for (const auto& [bytes, reason] : cases) {
        const std::string path = Write("bad" + std::to_string(n++) + ".ply", bytes);
        ImportedMesh mesh;
        std::string error;
        EXPECT_FALSE(ReadMeshFile(path, &mesh, &error)) << reason;
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(reason), std::string::npos) << error;
        EXPECT_EQ(TriangleCount(mesh), 0u);
    }
}

TEST_F(MeshFiles, ThreeMfIsRefusedBeforeAssimp) {
    // By its name, and by the model part a zip of any name holds.
    const std::string zip = std::string("PK\x03\x04", 4) + std::string(26, '\0') +
                            "3D/3dmodel.model" + std::string(64, '\0');
    for (const char* name : {"part.3mf", "part.zip"}) {
        const std::string path = Write(name, zip);
        ImportedMesh mesh;
        std::string error;
        EXPECT_FALSE(ReadMeshFile(path, &mesh, &error)) << name;
        EXPECT_EQ(error.rfind(path + ": a 3MF file", 0), 0u) << error;
        EXPECT_NE(error.find("STL, OBJ or PLY"), std::string::npos) << error;
    }
}

TEST_F(MeshFiles, MeshoptGltfIsNamedAsSuch) {
    for (const char* extension : {"EXT_meshopt_compression", "KHR_meshopt_compression"}) {
        const std::string json =
            std::string("{\"asset\":{\"version\":\"2.0\"},\"extensionsUsed\":[\"") + extension +
            "\"],\"extensionsRequired\":[\"" + extension +
            "\"],\"buffers\":[{\"byteLength\":12}],\"bufferViews\":[{\"buffer\":0,"
            "\"byteLength\":12,\"extensions\":{\"" +
            extension +
            "\":{\"buffer\":0,\"byteLength\":12,\"byteStride\":12,\"count\":1,\"mode\":"
            "\"ATTRIBUTES\"}}}],\"accessors\":[{\"bufferView\":0,\"componentType\":5126,"
            "\"count\":1,\"type\":\"VEC3\"}],\"meshes\":[{\"primitives\":[{\"attributes\":{"
            "\"POSITION\":0}}]}],\"nodes\":[{\"mesh\":0}],\"scenes\":[{\"nodes\":[0]}]}";
        // The same JSON in a binary container, told by its magic, not its name.
        std::string padded = json;
        padded.resize((json.size() + 3) / 4 * 4, ' ');
        std::string glb = "glTF";
        Append<uint32_t>(&glb, 2, false);
        Append<uint32_t>(&glb, uint32_t(20 + padded.size()), false);
        Append<uint32_t>(&glb, uint32_t(padded.size()), false);
        glb += "JSON" + padded;
        for (const auto& [name, bytes] : {std::pair<std::string, std::string>{".gltf", json},
                                          std::pair<std::string, std::string>{".bin", glb}}) {
            const std::string path = Write(std::string(extension) + name, bytes);
            ImportedMesh mesh;
            std::string error;
            EXPECT_FALSE(ReadMeshFile(path, &mesh, &error));
            EXPECT_EQ(error, path + ": its buffers are compressed with " + extension +
                                 ", which the mesh reader (Assimp) cannot decode; export it "
                                 "again without meshopt compression");
        }
    }
}

TEST(MeshWarnings, FewerTrianglesThanATenthOfTheVerticesWarn) {
    ImportedMesh mesh;
    mesh.positions.assign(3 * 40, 0.0f);
    mesh.triangles = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(FewFacesWarning("a.obj", mesh),
              "a.obj: WARNING: 3 triangles for 40 vertices; the file may keep most of its surface "
              "in a form that is not read (strips, points, lines), or be a point cloud");
    mesh.triangles.insert(mesh.triangles.end(), {0, 2, 3});  // 4 for 40: a tenth, no warning
    EXPECT_EQ(FewFacesWarning("a.obj", mesh), "");
}

}  // namespace

// Writes the PCD fuzzer's seed files into a directory: small clouds in every layout the reader
// takes (ascii, binary, binary_compressed; packed, float-packed and separate colours), values
// finite as doubles but not as floats, and compressed streams with back references.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "import_fixtures.h"

namespace {

std::string Header(const std::string& fields, int points, const std::string& data) {
    return "VERSION .7\n" + fields + "WIDTH " + std::to_string(points) + "\nHEIGHT 1\nPOINTS " +
           std::to_string(points) + "\nDATA " + data + "\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pcd_seeds DIR\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    const std::vector<FixturePoint> room = RoomCloud(4.0f, 12, 3);
    const PcdData layouts[] = {PcdData::kAscii, PcdData::kBinary, PcdData::kCompressed};
    const char* names[] = {"ascii", "binary", "compressed"};
    for (int l = 0; l < 3; ++l)
        for (bool color : {false, true})
            WriteFile(dir + names[l] + (color ? "_rgb" : "") + ".pcd",
                      PcdBytes(room, layouts[l], color));

    const std::string xyz = "FIELDS x y z\nSIZE 4 4 4\nTYPE F F F\nCOUNT 1 1 1\n";
    // Beyond the float range: as text in a float field, as doubles in binary.
    WriteFile(dir + "beyond_float.pcd",
              Header(xyz, 4, "ascii") + "1 2 3\n1e39 0 0\n0 -1e39 0\n4 5 3.4e38\n");
    std::string doubles =
        Header("FIELDS x y z\nSIZE 8 8 8\nTYPE F F F\nCOUNT 1 1 1\n", 2, "binary");
    for (double v : {1.0, 2.0, 3.0, 1e300, -1e300, 5.0})
        doubles.append(reinterpret_cast<char*>(&v), 8);
    WriteFile(dir + "beyond_float_doubles.pcd", doubles);
    // Separate channels, a float-packed rgb, integer positions and a field of several values.
    WriteFile(dir + "channels.pcd",
              Header("FIELDS x y z r g b\nSIZE 4 4 4 1 1 4\nTYPE F F F U U F\nCOUNT 1 1 1 1 1 1\n",
                     2, "ascii") +
                  "1 2 3 255 128 0.5\n4 5 6 0 1 1\n");
    std::string packed =
        Header("FIELDS x y z rgb\nSIZE 4 4 4 4\nTYPE F F F F\nCOUNT 1 1 1 1\n", 1, "binary");
    for (float v : {1.0f, 2.0f, 3.0f}) packed.append(reinterpret_cast<char*>(&v), 4);
    AppendU32(&packed, 0x00ff8001u);
    WriteFile(dir + "packed_float_rgb.pcd", packed);
    WriteFile(
        dir + "integers.pcd",
        Header("FIELDS x y z normal\nSIZE 2 1 8 4\nTYPE I U I F\nCOUNT 1 1 1 3\n", 1, "binary") +
            std::string(2 + 1 + 8 + 12, '\x01'));
    // Four points (1, 1, 1) compressed: one float as a literal, then a back reference of 44
    // bytes 4 behind (7 + 35 + 2 long) that repeats it over its own output.
    std::string compressed = Header(xyz, 4, "binary_compressed");
    const std::string stream =
        std::string("\x03\x00\x00\x80\x3f", 5) + std::string("\xe0\x23\x03", 3);
    AppendU32(&compressed, static_cast<uint32_t>(stream.size()));
    AppendU32(&compressed, 48);
    WriteFile(dir + "compressed_references.pcd", compressed + stream);
    return 0;
}

// Writes the LAS and text cloud fuzzer's seed files into a directory: small LAS files of every
// point format in the 1.2 and 1.4 layouts with extra bytes, VLRs and colours, and text clouds
// of every column layout the reader guesses.
#include <cstdio>
#include <string>
#include <vector>

#include "import_fixtures.h"
#include "las_fixture.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: cloud_formats_seeds DIR\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    std::vector<LasFixturePoint> points(3);
    for (int i = 0; i < 3; ++i) {
        points[i].x = 100 * i - 50;
        points[i].y = 7 * i;
        points[i].z = -3 * i;
        points[i].intensity = static_cast<uint16_t>(300 * i);
        for (int k = 0; k < 3; ++k) points[i].rgb[k] = static_cast<uint16_t>(20000 * k + i);
    }
    for (int minor : {2, 4}) {
        for (int format = 0; format <= 10; ++format) {
            if (minor < 4 && format > 5) continue;
            LasFixture f;
            f.minor = minor;
            f.format = format;
            f.extraBytes = format % 3;
            f.vlrs = format % 2;
            f.legacyCount = format < 6;
            WriteFile(dir + "f" + std::to_string(format) + "_1" + std::to_string(minor) + ".las",
                      LasBytes(points, f));
        }
    }
    const char* texts[] = {
        "1 2 3\n4 5 6\n",
        "2\n1 2 3 -5 255 0 0\n4 5 6 7 0 255 0\n",
        "X,Y,Z,Intensity,Red,Green,Blue\n1,2,3,4,5,6,7\n",
        "//X,Y,Z,R,G,B\n1.5,2,3,0.1,0.2,0.3\n",
        "1,5;2;3\n4;5,5;6\n",
        "v 1 2 3 1 0 0\nvn 0 0 1\nv 4 5 6 0 1 0\nf 1 2 1\n",
        "1 2 3 0 0 1 9 8 7\n4 5 6 0 1 0 1 2 3\n",
    };
    int n = 0;
    for (const char* t : texts) WriteFile(dir + "text" + std::to_string(n++) + ".xyz", t);
    return 0;
}

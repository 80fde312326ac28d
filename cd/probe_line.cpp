#include "cd/probe_line.h"

#include <cstdio>

#include "cd/dispatch.h"

std::string CollisionProbeLine(size_t index, const CollisionTestRecord& test) {
    char line[256];
    int length = std::snprintf(line, sizeof line, "%zu %d %s %d %.3f %d ", index,
                               test.answer ? 1 : 0, CollisionStageName(test.stage),
                               test.elephPeels + test.hhPeels, test.wallMs, test.housePoints);
    if (test.answer && !test.depthMeasured) {
        std::snprintf(line + length, sizeof line - length, "- - - -\n");
    } else {
        std::snprintf(line + length, sizeof line - length, "%.4f %.4f %.4f %.4f\n", test.depth,
                      test.normal[0], test.normal[1], test.normal[2]);
    }
    return line;
}

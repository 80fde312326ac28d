// The status line's text from its figures: each part of the line, the pending exact answer,
// the exact depth in contact, and the marker where the two answers differ away from contact.
#include <gtest/gtest.h>

#include <string>

#include "app/status_line.h"

namespace {

// A GPU answer alone: the exact, measured-depth and solid fields keep their defaults, and the
// three helpers below fill them in. Each helper takes its figures by value and returns the changed
// copy, so calls nest and the argument stays as it was.
StatusFigures Tested(bool collide, const char* stage, int elephPeels, int hhPeels, double ms) {
    StatusFigures f;
    f.frame = 3;
    f.gpuTested = true;
    f.gpuCollide = collide;
    f.stage = stage;
    f.elephPeels = elephPeels;
    f.hhPeels = hhPeels;
    f.gpuMs = ms;
    return f;
}

// Sets on, ready and valid together, the state in which the line prints a clearance; the test
// builds the earlier states by hand. With far set the clearance is expected as a bound, "> 2.0"
// for 2.0f. Depth shows only beside an exact contact, where the default gives "depth 0.000".
StatusFigures WithExact(StatusFigures f, bool collide, float clearance, double ms, bool far = false,
                        float depth = 0.0f) {
    f.exactOn = true;
    f.exactReady = true;
    f.exactValid = true;
    f.exactCollide = collide;
    f.clearance = clearance;
    f.exactFar = far;
    f.exactDepth = depth;
    f.exactMs = ms;
    return f;
}

// The sign picks the word expected in the text: 0.2871 gives "depth 0.287", while -0.021 means no
// point lies inside and gives "clearance 0.021", the sign dropped.
StatusFigures WithDepth(StatusFigures f, float depth) {
    f.gpuDepthMeasured = true;
    f.gpuDepth = depth;
    return f;
}

// An empty word leaves a bare "solid" in the line; "slid" gives "solid: slid".
StatusFigures Solid(StatusFigures f, const char* word) {
    f.solidOn = true;
    f.solid = word;
    return f;
}

struct TextCase {
    const char* name;
    StatusFigures figures;
    const char* text;
    // Expected from StatusDisagrees; true in just those rows whose text starts with "DIFFERS: ".
    bool disagrees;
};

TEST(StatusText, TableOfFigures) {
    StatusFigures pending = Tested(true, "back-checker", 0, 0, 2.5);
    pending.exactOn = true;
    // Copied before exactReady is set, so pending still expects "exact: ..." while this one, ready
    // but not valid, expects "exact: no answer".
    StatusFigures invalid = pending;
    invalid.exactReady = true;
    // gpuTested keeps its default, so the line says "not tested" and no disagreement is expected
    // even beside an exact answer: there is nothing to compare it with.
    StatusFigures untested;
    untested.frame = 1;
    untested.exactOn = true;
    // Three rows bracket the marker where the answers differ: a GPU contact at clearance 0.1 is
    // marked, one at 0.06 is not, and a GPU free at -0.25 is marked, so distance from contact
    // counts on both sides. The figures also pin the rounding: 0.3125 lies exactly between two
    // three-digit values and is expected as 0.312. Peels of 3 and 2 read "3+2 peels", 0 and 0 "no
    // peels".
    const TextCase cases[] = {
        {"free, decided by a rejector",
         WithExact(Tested(false, "front-rejector", 0, 0, 1.254), false, 0.4f, 0.84),
         "frame 3 | GPU: free (front-rejector, no peels) 1.25 ms | exact: free, clearance 0.400 "
         "(0.84 ms)",
         false},
        {"contact settled by peels",
         WithExact(Tested(true, "full", 3, 2, 12.0), true, -0.3125f, 1.5, false, 0.3125f),
         "frame 3 | GPU: contact (full, 3+2 peels) 12.00 ms | exact: contact, clearance -0.312, "
         "depth 0.312 (1.50 ms)",
         false},
        {"contact within the tolerance, no point inside",
         WithExact(Tested(true, "front-checker", 0, 0, 2.0), true, 0.031f, 0.7),
         "frame 3 | GPU: contact (front-checker, no peels) 2.00 ms | exact: contact, clearance "
         "0.031, depth 0.000 (0.70 ms)",
         false},
        {"the GPU's depth beside its answer",
         WithExact(WithDepth(Tested(true, "front-checker", 0, 0, 3.5), 0.2871f), true, -0.3f, 1.0,
                   false, 0.3f),
         "frame 3 | GPU: contact, depth 0.287 (front-checker, no peels) 3.50 ms | exact: contact, "
         "clearance -0.300, depth 0.300 (1.00 ms)",
         false},
        {"the GPU's clearance where no point lies inside",
         WithExact(WithDepth(Tested(true, "back-checker", 0, 0, 3.5), -0.021f), true, 0.02f, 1.0),
         "frame 3 | GPU: contact, clearance 0.021 (back-checker, no peels) 3.50 ms | exact: "
         "contact, clearance 0.020, depth 0.000 (1.00 ms)",
         false},
        {"exact answer on its way", pending,
         "frame 3 | GPU: contact (back-checker, no peels) 2.50 ms | exact: ...", false},
        {"exact answer without a scene", invalid,
         "frame 3 | GPU: contact (back-checker, no peels) 2.50 ms | exact: no answer", false},
        {"no house point near",
         WithExact(Tested(false, "nothing-near", 0, 0, 0.01), false, 2.0f, 0.02, true),
         "frame 3 | GPU: free (nothing-near, no peels) 0.01 ms | exact: free, clearance > 2.0 "
         "(0.02 ms)",
         false},
        {"GPU free inside the house",
         WithExact(Tested(false, "frontback", 0, 0, 3.0), true, -0.25f, 0.5, false, 0.25f),
         "DIFFERS: frame 3 | GPU: free (frontback, no peels) 3.00 ms | exact: contact, clearance "
         "-0.250, depth 0.250 (0.50 ms)",
         true},
        {"GPU contact a tenth away",
         WithExact(Tested(true, "front-checker", 0, 0, 3.0), false, 0.1f, 0.5),
         "DIFFERS: frame 3 | GPU: contact (front-checker, no peels) 3.00 ms | exact: free, "
         "clearance 0.100 (0.50 ms)",
         true},
        {"answers differ within a tenth of contact",
         WithExact(Tested(true, "front-checker", 0, 0, 3.0), false, 0.06f, 0.5),
         "frame 3 | GPU: contact (front-checker, no peels) 3.00 ms | exact: free, clearance 0.060 "
         "(0.50 ms)",
         false},
        {"no test yet", WithExact(untested, false, 0.7f, 9.0),
         "frame 1 | GPU: not tested | exact: free, clearance 0.700 (9.00 ms)", false},
        {"exact answer off", Tested(true, "full-cap", 8, 8, 20.0),
         "frame 3 | GPU: contact (full-cap, 8+8 peels) 20.00 ms", false},
        {"solid, the move taken", Solid(Tested(false, "frontback", 0, 0, 3.0), ""),
         "frame 3 | solid | GPU: free (frontback, no peels) 3.00 ms", false},
        {"solid, the move slid", Solid(Tested(true, "front-checker", 0, 0, 3.0), "slid"),
         "frame 3 | solid: slid | GPU: contact (front-checker, no peels) 3.00 ms", false},
        {"solid, the move stopped",
         Solid(WithExact(Tested(true, "front-checker", 0, 0, 3.0), true, -0.02f, 0.5, false, 0.02f),
               "stopped"),
         "frame 3 | solid: stopped | GPU: contact (front-checker, no peels) 3.00 ms | exact: "
         "contact, clearance -0.020, depth 0.020 (0.50 ms)",
         false},
    };
    for (const TextCase& c : cases) {
        // Names the row in a failure message, since all rows share the two checks below; EXPECT
        // lets the later rows run after one fails.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StatusText(c.figures), c.text);
        EXPECT_EQ(StatusDisagrees(c.figures), c.disagrees);
    }
}

}  // namespace

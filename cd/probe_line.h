// The probe tools' collision test (cdprobe, the web page's probe, collision_bench): one pose of
// a poses file tested as a key handler would after a move, and written as a line.
#pragma once

#include <cstddef>
#include <string>

struct CollisionTestRecord;

// Runs the collision test on the elephant's animation frame `frame` placed by `model`, seen
// through `view` (the pose's own view, or the start view for a pose without one): the view
// becomes ViewMatrix first, and ViewDirty is set only when it differs, so a run of poses in one
// view uploads it once. The matrices are column-major, as a poses file holds them.
CollisionTestRecord RunProbePose(int frame, const float model[16], const float view[16]);

// The test as a line: the pose index, the answer (1 contact, 0 free), the deciding stage, the
// full test's peels, the wall time in ms, the house points each house pass drew, then the
// contact's depth (negative: minus the clearance where no point lies inside) and normal x y z
// ("0 0 0 0" for a free answer, "- - - -" for a contact that measured none). Ends with a
// newline.
std::string CollisionProbeLine(size_t index, const CollisionTestRecord& test);

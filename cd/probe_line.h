// One collision test as a line of the probe tools (cdprobe, the web page's probe): the pose
// index, the answer (1 contact, 0 free), the deciding stage, the full test's peels, the wall
// time in ms, the house points each house pass drew, then the contact's depth (negative: minus
// the clearance where no point lies inside) and normal x y z ("0 0 0 0" for a free answer,
// "- - - -" for a contact that measured none). Ends with a newline.
#pragma once

#include <cstddef>
#include <string>

struct CollisionTestRecord;

std::string CollisionProbeLine(size_t index, const CollisionTestRecord& test);

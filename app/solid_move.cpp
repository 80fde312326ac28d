#include "app/solid_move.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "cd/cd_state.h"
#include "model/model_state.h"
#include "render/camera.h"
#include "render/render_state.h"

bool SolidOn = false;
CollisionTestRecord (*SolidTester)(const CollisionPose& pose) = RunCollisionTest;

namespace {

// No point of the elephant moves more than this between two tests of a path. From a pose the
// test finds free (every house point further than the tolerance from the surface) such a step
// ends with no point deeper than the tolerance, so the first sample past a contact is seen as
// contact or as a depth the bisection starts from, and a wall cannot slip between two samples
// wherever the elephant is thicker than the band.
constexpr float Band = 1.6f * CheckerRatio;
// Halvings of the blocked sample's step: the cut lies within Band / 8 of the contact's start.
constexpr int Bisections = 3;
// A pose may end a little deeper than its move's start (the GPU's depth errs by up to about
// half the tolerance, and differs by a few thousandths from one pose to the next along the
// same wall), up to DeepestTaken; a move that starts deeper than that may never go deeper.
// With the GPU's depths a hundredth or two under the exact ones at worst, no end is then
// deeper than twice the tolerance.
constexpr float DepthSlack = 0.2f * CheckerRatio;
constexpr float DeepestTaken = 1.2f * CheckerRatio;
// Tries of the projected remainder after the first cut, and push-outs of a new frame.
constexpr int SlideTries = 2;
constexpr int PushTries = 2;

SolidOutcome Outcome = SolidFree;

// The move the handlers noted and the frame loop has not resolved yet.
bool Pending = false;
SolidMoveKind PendingKind = SolidTranslation;
CollisionPose PendingFrom;
glm::mat4 PendingRotation(1.0f);

// The last test of the displayed pose (NoteDisplayedPoseTest, or a resolution that ended there).
bool Known = false;
CollisionPose KnownPose;
CollisionTestRecord KnownRecord;
// The tests the latest resolution ran, while it is the latest: the pose it ends in is one.
int FreshCount = 0;
CollisionPose FreshPoses[SolidTestBudget];
CollisionTestRecord FreshRecords[SolidTestBudget];

int TestsLeft = 0;

bool SamePose(const CollisionPose& a, const CollisionPose& b) {
    return a.frame == b.frame && std::memcmp(a.model, b.model, sizeof(a.model)) == 0;
}

// With the view camera a new view changes what a test sees, so an older record may be stale.
bool KnownRecordOf(const CollisionPose& pose, CollisionTestRecord* record) {
    if (!Known || !SamePose(KnownPose, pose) || (!CollisionCameraFitted && ViewDirty)) return false;
    *record = KnownRecord;
    return true;
}

// One test of the move's budget; false when the budget is spent or the test gave no answer.
bool Test(const CollisionPose& pose, CollisionTestRecord* record) {
    if (TestsLeft <= 0) return false;
    --TestsLeft;
    *record = SolidTester(pose);
    FreshPoses[FreshCount] = pose;
    FreshRecords[FreshCount] = *record;
    ++FreshCount;
    return !record->error;
}

// What a test says of a pose's contact: the GPU's depth (0 when free) and normal.
struct Contact {
    float depth = 0.0f;
    glm::vec3 normal{0.0f};
};

Contact ContactOf(const CollisionTestRecord& record) {
    Contact c;
    if (!record.answer) return c;
    c.depth = std::max(record.depth, 0.0f);
    c.normal = glm::vec3(record.normal[0], record.normal[1], record.normal[2]);
    return c;
}

bool UsableNormal(const glm::vec3& n) {
    return std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z) && glm::length(n) > 0.5f;
}

// How deep a move that starts in contact `start` and goes by `motion` may end: the tolerance,
// or no deeper than the start. A move along or out of the contact may also end a little deeper
// than its start, up to DeepestTaken, for the GPU's depth varies along the same wall; one that
// heads into it may not, or repeated pushes would creep in. From deeper than DeepestTaken
// (solid mode turned on in a wall, a frame that could not be pushed out) a pose may still
// move, but never deeper.
float DepthLimit(const Contact& start, const glm::vec3& motion) {
    if (start.depth > DeepestTaken) return start.depth;
    const float length = glm::length(motion);
    const bool into = UsableNormal(start.normal) &&
                      glm::dot(motion, glm::normalize(start.normal)) < -0.5f * length;
    const float slack = into ? 0.0f : DepthSlack;
    return std::max(CheckerRatio, std::min(start.depth + slack, DeepestTaken));
}

bool Deep(const CollisionTestRecord& record, float limit) {
    return record.answer && record.depth > limit;
}

// The contact the move starts in: the known record of the pose, or a test of it.
bool StartContact(const CollisionPose& from, Contact* contact) {
    CollisionTestRecord record;
    if (!KnownRecordOf(from, &record) && !Test(from, &record)) return false;
    *contact = ContactOf(record);
    return true;
}

glm::vec3 Translation(const float m[16]) {
    return glm::vec3(m[12], m[13], m[14]);
}

// A path of poses from `from` (t = 0) to `to` (t = 1): a translation by delta, or a turn by
// angle about axis through the world origin. length bounds how far any point of the elephant
// moves along the whole path.
struct Path {
    CollisionPose from, to;
    bool turn = false;
    glm::vec3 delta{0.0f};
    glm::vec3 axis{0.0f, 1.0f, 0.0f};
    float angle = 0.0f;
    float length = 0.0f;
};

CollisionPose PoseAt(const Path& path, float t) {
    if (t >= 1.0f) return path.to;
    if (t <= 0.0f) return path.from;
    CollisionPose pose = path.to;
    const glm::mat4 from = MatrixFromArray(path.from.model);
    const glm::mat4 step = path.turn ? glm::rotate(glm::mat4(1.0f), t * path.angle, path.axis)
                                     : glm::translate(glm::mat4(1.0f), t * path.delta);
    MatrixToArray(step * from, pose.model);
    return pose;
}

Path TranslationPath(const CollisionPose& from, const CollisionPose& to) {
    Path path;
    path.from = from;
    path.to = to;
    path.delta = Translation(to.model) - Translation(from.model);
    path.length = glm::length(path.delta);
    return path;
}

// The farthest corner of the frame's box from the axis bounds every vertex's distance.
float LargestDistanceFromAxis(const CollisionPose& pose, const glm::vec3& axis) {
    const float* low = ElephFrameBoundsMin[pose.frame - 1];
    const float* high = ElephFrameBoundsMax[pose.frame - 1];
    const glm::mat4 model = MatrixFromArray(pose.model);
    float largest = 0.0f;
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec4 p(corner & 1 ? high[0] : low[0], corner & 2 ? high[1] : low[1],
                          corner & 4 ? high[2] : low[2], 1.0f);
        const glm::vec3 w(model * p);
        largest = std::max(largest, glm::length(w - glm::dot(w, axis) * axis));
    }
    return largest;
}

Path TurnPath(const CollisionPose& from, const CollisionPose& to, const glm::mat4& rotation) {
    Path path;
    path.from = from;
    path.to = to;
    path.turn = true;
    const glm::quat q = glm::normalize(glm::quat_cast(glm::mat3(rotation)));
    const float w = std::min(1.0f, std::fabs(q.w));
    const glm::vec3 v(q.x, q.y, q.z);
    if (glm::length(v) < 1e-9f) return path;  // no turn: length 0
    // The shorter way round: the sign of w only says which half the quaternion lies in.
    path.axis = glm::normalize(q.w < 0.0f ? -v : v);
    path.angle = 2.0f * std::acos(w);
    path.length = path.angle * LargestDistanceFromAxis(from, path.axis);
    return path;
}

struct Advanced {
    float t = 0.0f;        // how far along the path the elephant got
    Contact at;            // the contact there
    bool blocked = false;  // a sample was too deep (normal: the GPU's there), or no test ran
    glm::vec3 normal{0.0f};
};

// Walks the path in samples of at most Band of motion (more where the test found no house
// point near at all: the collision margin then holds the elephant's box clear), and at the
// first sample deeper than limit bisects back to where the contact begins.
Advanced Advance(const Path& path, const Contact& start, float limit) {
    Advanced a;
    a.at = start;
    if (path.length <= 0.0f) {
        a.t = 1.0f;
        return a;
    }
    float step = Band;
    while (a.t < 1.0f) {
        const float next = std::min(1.0f, a.t + step / path.length);
        CollisionTestRecord record;
        if (!Test(PoseAt(path, next), &record)) {
            a.blocked = true;
            return a;
        }
        if (!Deep(record, limit)) {
            a.t = next;
            a.at = ContactOf(record);
            const bool clear = record.stage == StageNothingNear && record.housePoints == 0;
            step = clear && CollisionCameraFitted ? std::max(Band, CollisionMargin + CheckerRatio)
                                                  : Band;
            continue;
        }
        float high = next;
        glm::vec3 normal(record.normal[0], record.normal[1], record.normal[2]);
        for (int k = 0; k < Bisections; ++k) {
            const float mid = 0.5f * (a.t + high);
            if (!Test(PoseAt(path, mid), &record)) break;
            if (Deep(record, limit)) {
                high = mid;
                normal = glm::vec3(record.normal[0], record.normal[1], record.normal[2]);
            } else {
                a.t = mid;
                a.at = ContactOf(record);
            }
        }
        a.blocked = true;
        a.normal = normal;
        return a;
    }
    return a;
}

// A pose a move reached and its contact.
struct Reached {
    CollisionPose pose;
    Contact contact;
};

// A move that ends deeper than the tolerance (within the slack) is pushed back out along the
// normal to half the tolerance, when that test finds it shallower: poses kept at the slack's
// limit would leave no room to slide on.
Reached Relax(const Reached& r) {
    if (r.contact.depth <= CheckerRatio || !UsableNormal(r.contact.normal)) return r;
    const float push = std::min(r.contact.depth - 0.5f * CheckerRatio, Band);
    Reached out = r;
    MatrixToArray(glm::translate(glm::mat4(1.0f), push * glm::normalize(r.contact.normal)) *
                      MatrixFromArray(r.pose.model),
                  out.pose.model);
    CollisionTestRecord record;
    if (!Test(out.pose, &record)) return r;
    out.contact = ContactOf(record);
    if (out.contact.depth >= r.contact.depth) return r;
    if (Outcome == SolidFree) Outcome = SolidPushed;
    return out;
}

// The translation from `from` to `to`, cut at a contact and slid along its plane.
Reached Slide(const CollisionPose& from, const CollisionPose& to, const Contact& start) {
    Path path = TranslationPath(from, to);
    Advanced a = Advance(path, start, DepthLimit(start, path.delta));
    if (!a.blocked) return {to, a.at};
    Outcome = SolidStopped;
    CollisionPose at = PoseAt(path, a.t);
    glm::vec3 rest = (1.0f - a.t) * path.delta;
    for (int attempt = 0; attempt < SlideTries && TestsLeft > 0; ++attempt) {
        if (!UsableNormal(a.normal)) break;
        const glm::vec3 n = glm::normalize(a.normal);
        // Only the part into the contact goes: a remainder that leaves it is kept whole.
        const float into = glm::dot(rest, n);
        if (into < 0.0f) rest -= into * n;
        if (glm::length(rest) < 1e-3f * path.length) break;
        CollisionPose target = at;
        MatrixToArray(glm::translate(glm::mat4(1.0f), rest) * MatrixFromArray(at.model),
                      target.model);
        path = TranslationPath(at, target);
        a = Advance(path, a.at, DepthLimit(a.at, path.delta));
        if (a.t > 0.0f) Outcome = SolidSlid;
        at = PoseAt(path, a.t);
        if (!a.blocked) break;
        rest *= 1.0f - a.t;
    }
    return {at, a.at};
}

void BeginMove() {
    TestsLeft = SolidTestBudget;
    Outcome = SolidFree;
    FreshCount = 0;
}

}  // namespace

void SetSolidMode(bool on) {
    SolidOn = on;
    Outcome = SolidFree;
}

SolidOutcome LastSolidOutcome() {
    return Outcome;
}

const char* SolidOutcomeWord(SolidOutcome outcome) {
    switch (outcome) {
        case SolidSlid:
            return "slid";
        case SolidStopped:
            return "stopped";
        case SolidPushed:
            return "pushed out";
        case SolidFree:
            break;
    }
    return "";
}

CollisionPose ResolveSolidTranslation(const CollisionPose& from, const CollisionPose& to) {
    BeginMove();
    Contact start;
    if (!StartContact(from, &start)) {
        Outcome = SolidStopped;
        return from;
    }
    return Relax(Slide(from, to, start)).pose;
}

CollisionPose ResolveSolidTurn(const CollisionPose& from, const CollisionPose& to,
                               const glm::mat4& rotation) {
    BeginMove();
    Contact start;
    if (!StartContact(from, &start)) {
        Outcome = SolidStopped;
        return from;
    }
    const Path path = TurnPath(from, to, rotation);
    const glm::vec3 motion = Translation(to.model) - Translation(from.model);
    const Advanced a = Advance(path, start, DepthLimit(start, motion));
    if (a.blocked) Outcome = SolidStopped;
    return Relax({a.blocked ? PoseAt(path, a.t) : to, a.at}).pose;
}

CollisionPose ResolveSolidWalk(const CollisionPose& from, const CollisionPose& to) {
    BeginMove();
    Contact start;
    // The frame advances at a wall too, the elephant walking in place, unless it reaches into
    // the house and cannot be pushed out.
    CollisionPose stand = from;
    stand.frame = to.frame;
    CollisionTestRecord record;
    if (!StartContact(from, &start) || !Test(stand, &record)) {
        Outcome = SolidStopped;
        return stand;
    }
    // A new frame in place is pushed out where it reaches deeper than the tolerance and the
    // start.
    const float limit = std::max(CheckerRatio, start.depth);
    bool pushed = false;
    for (int attempt = 0; attempt < PushTries && Deep(record, limit); ++attempt) {
        const glm::vec3 n(record.normal[0], record.normal[1], record.normal[2]);
        if (!UsableNormal(n)) break;
        // Moving the elephant by the depth along the normal brings the deepest point about to
        // its surface.
        CollisionPose out = stand;
        MatrixToArray(glm::translate(glm::mat4(1.0f), record.depth * glm::normalize(n)) *
                          MatrixFromArray(stand.model),
                      out.model);
        CollisionTestRecord tested;
        if (!Test(out, &tested)) break;
        if (ContactOf(tested).depth >= ContactOf(record).depth) break;  // no better: keep the place
        stand = out;
        record = tested;
        pushed = true;
    }
    // A frame that no push brought out (no normal, or one that led deeper) is not taken: the
    // elephant stays as it was rather than show a leg in the wall.
    if (Deep(record, std::max(limit, DeepestTaken))) {
        Outcome = SolidStopped;
        return from;
    }
    CollisionPose target = to;
    if (pushed) {
        MatrixToArray(
            glm::translate(glm::mat4(1.0f), Translation(to.model) - Translation(from.model)) *
                MatrixFromArray(stand.model),
            target.model);
    }
    const Reached reached = Relax(Slide(stand, target, ContactOf(record)));
    if (pushed && Outcome == SolidFree) Outcome = SolidPushed;
    return reached.pose;
}

CollisionPose NoteSolidMove(SolidMoveKind kind, const CollisionPose& from,
                            const glm::mat4& rotation) {
    const CollisionPose start = Pending ? ResolvePendingSolidMove(from) : from;
    Pending = true;
    PendingKind = kind;
    PendingFrom = start;
    PendingRotation = rotation;
    return start;
}

bool SolidMovePending() {
    return Pending;
}

CollisionPose ResolvePendingSolidMove(const CollisionPose& to) {
    if (!Pending) return to;
    Pending = false;
    switch (PendingKind) {
        case SolidTurn:
            return ResolveSolidTurn(PendingFrom, to, PendingRotation);
        case SolidWalk:
            return ResolveSolidWalk(PendingFrom, to);
        case SolidTranslation:
            break;
    }
    return ResolveSolidTranslation(PendingFrom, to);
}

void DropSolidMove() {
    Pending = false;
    FreshCount = 0;
    Outcome = SolidFree;
}

bool TakeSolidRecord(const CollisionPose& pose, CollisionTestRecord* record) {
    if (!SolidOn) return false;
    const int fresh = FreshCount;
    FreshCount = 0;
    for (int i = fresh - 1; i >= 0; --i) {
        if (SamePose(FreshPoses[i], pose)) {
            *record = FreshRecords[i];
            return true;
        }
    }
    return KnownRecordOf(pose, record);
}

void NoteDisplayedPoseTest(const CollisionPose& pose, const CollisionTestRecord& record) {
    Known = true;
    KnownPose = pose;
    KnownRecord = record;
}

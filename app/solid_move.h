// The solid elephant (key C): while it is on, a move of the elephant that would end deeper in
// the house than the checkers' tolerance is resolved with GPU collision tests instead of
// taken as asked. The path is sampled so that no point of the elephant moves more than twice
// the tolerance between two tests (a wall cannot slip between them), the first blocked sample
// is bisected to where the contact begins, the step is cut there and its remainder projected
// onto the contact plane of the GPU's normal, and that remainder is tried the same way. Turns
// are cut where the contact begins; a new animation frame that pushes a leg into a wall is
// pushed out along the normal. Every key takes at most SolidTestBudget tests.
//
// A handler that moves the elephant notes the move (NoteSolidMove) and writes the pose the
// plain move reaches; the frame loop resolves it before its test (ResolvePendingSolidMove), so
// that no GPU work waits inside a window-system callback, as for the plain test.
//
// Write rules: SolidOn by SetSolidMode only (key C, tools); SolidTester by tests only; the
// pending move, the outcome and
// the known record of the displayed pose by this file's functions only.
#pragma once

#include <glm/glm.hpp>

#include "cd/dispatch.h"

// How the last elephant move went in solid mode.
enum SolidOutcome {
    SolidFree,     // the move was taken as asked (or solid mode is off)
    SolidSlid,     // cut at a contact, and part of the rest taken along the contact plane
    SolidStopped,  // cut at a contact (or the test budget ran out), nothing more taken
    SolidPushed,   // a new animation frame reached into the house: pushed out along the normal
};

// Collision tests one key may run in solid mode (each about 4 to 10 ms on llvmpipe),
// the test of the pose it ends in included.
constexpr int SolidTestBudget = 16;

extern bool SolidOn;
// The test a resolution runs: RunCollisionTest; tests may wrap it to give imperfect answers.
extern CollisionTestRecord (*SolidTester)(const CollisionPose& pose);
void SetSolidMode(bool on);
SolidOutcome LastSolidOutcome();
// "slid", "stopped", "pushed out"; "" for SolidFree.
const char* SolidOutcomeWord(SolidOutcome outcome);

// Each takes the pose before the move and the pose the plain move would reach, and returns
// the pose the solid elephant reaches (exactly `to` when nothing blocks the way).
// A move by a translation, the rotation part unchanged.
CollisionPose ResolveSolidTranslation(const CollisionPose& from, const CollisionPose& to);
// A turn: to.model = rotation * from.model, rotation about an axis through the world origin.
CollisionPose ResolveSolidTurn(const CollisionPose& from, const CollisionPose& to,
                               const glm::mat4& rotation);
// A walking step: the next animation frame, and a translation.
CollisionPose ResolveSolidWalk(const CollisionPose& from, const CollisionPose& to);

enum SolidMoveKind { SolidTranslation, SolidTurn, SolidWalk };
// A handler's move in solid mode, from the pose it starts at (rotation: a turn's, about an axis
// through the world origin). A move still pending is resolved first, so call it before the
// handler computes its own move; returns the pose to start from.
CollisionPose NoteSolidMove(SolidMoveKind kind, const CollisionPose& from,
                            const glm::mat4& rotation = glm::mat4(1.0f));
bool SolidMovePending();
// Resolves the pending move towards `to`, the pose the handler wrote.
CollisionPose ResolvePendingSolidMove(const CollisionPose& to);
// The reset drops a pending move with the pose.
void DropSolidMove();

// The record of the last test of this very pose that a resolution ran, when it ran one in
// the move just resolved: the frame loop takes it instead of testing the pose again.
bool TakeSolidRecord(const CollisionPose& pose, CollisionTestRecord* record);
// Every test of the displayed pose is noted, so that the next move knows how deep it starts.
void NoteDisplayedPoseTest(const CollisionPose& pose, const CollisionTestRecord& record);

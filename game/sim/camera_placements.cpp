/*
 * Builds the game view's camera record from a racer's position or a fixed spot of the map. Each
 * placement offsets a copy of a record, turns it toward a target and hands it to show, so the
 * racer's own position is never moved. The smoothed chase alone carries state from call to call,
 * in gSmoothedChase; the others start afresh each time. Two placements also set bit 0 of their
 * racer's viewFlags.
 */
#include "game/sim/camera_placements.h"

#include <cmath>

#include "engine/base/geometry.h"
#include "engine/scene/shape_ops.h"
#include "game/racer/game_object.h"
#include "game/shell/engine_setup.h"
#include "game/sim/object_steering.h"
#include "game/sim/sim_hooks.h"
#include "game/world/terrain.h"

SmoothedChaseState gSmoothedChase;

namespace {

constexpr uint16_t kHalfTurn16 = 32768;

qv_Pos at(float x, float y, float z) { return qv_Pos{x, y, z, {0, 0, 0}}; }

// Works on a by-value copy. The angles the copy has at this moment decide where the offset lands,
// so turnedHalf or levelled must be applied before the move.
qv_Pos moved(qv_Pos pos, float dx, float dy, float dz) {
  qv_MovePosRelative(&pos, dx, dy, dz);
  return pos;
}

// Angles are 16-bit with 65536 to a full turn, so the cast wraps: 40000 becomes 7232.
qv_Pos turnedHalf(qv_Pos pos) {
  pos.angles[0] = static_cast<uint16_t>(pos.angles[0] + kHalfTurn16);
  return pos;
}

qv_Pos levelled(qv_Pos pos) {
  pos.angles[1] = 0;
  pos.angles[2] = 0;
  return pos;
}

void lookAt(qv_Pos* eye, const qv_Pos& target) { qv_LookAt(eye, target.x, target.y, target.z); }

void show(const qv_Pos& eye) { gGameViewPort.camera = eye; }

// Passing null through lets calls be nested on a list that ends early.
GameObject* racerAfter(GameObject* racer) { return racer != nullptr ? racer->next : nullptr; }

}  // namespace

void placeSmoothedChaseCamera() {
  const GameObject* r = gLocalPlayer;
  if (r == nullptr) return;
  const qv_Pos& record = r->instance.pos;
  qv_Pos target = turnedHalf(moved(record, 0.0f, 0.0f, 100.0f));
  // About 20 degrees; set after the raise of 100, so it bends only the move that follows.
  target.angles[1] = 3640;
  qv_MovePosRelative(&target, 0.0f, 1000.0f * gFrameFactor, 0.0f);
  SmoothedChaseState& s = gSmoothedChase;
  const float now = simFrameTime();
  if (now >= s.nextEstimate) {
    s.nextEstimate = now + 0.13f;
    // Truncation stops the eye on an axis once it is within 5 units of the target: a gap of 4
    // gives 0.8, hence 0, while 1234 gives 246.
    s.velocity[0] = std::trunc(0.2f * (target.x - s.eye.x));
    s.velocity[1] = std::trunc(0.2f * (target.y - s.eye.y));
    s.velocity[2] = std::trunc(0.2f * (target.z - s.eye.z));
  }
  s.eye.x += s.velocity[0] * gFrameFactor;
  s.eye.y += s.velocity[1] * gFrameFactor;
  s.eye.z += s.velocity[2] * gFrameFactor;
  if (s.eye.x < -81920.0f || s.eye.x > 344064.0f || s.eye.y < -81920.0f || s.eye.y > 344064.0f) s.eye = record;
  // The stored eye is turned first because the next move runs along its axes; that move and the
  // height cap touch a copy and never feed back into the chase.
  lookAt(&s.eye, record);
  qv_Pos eye = moved(s.eye, 0.0f, 100.0f, 0.0f);
  if (eye.z > 20000.0f) eye.z = 20000.0f;
  show(eye);
}

void placeBehindCamera() {
  const GameObject* r = gLocalPlayer;
  if (r == nullptr) return;
  const qv_Pos behind = moved(r->instance.pos, 0.0f, -350.0f, 0.0f);
  // The angles come from the unraised point, so lifting the eye by 60 does not change the view's
  // pitch.
  qv_Pos facing = r->instance.pos;
  lookAt(&facing, behind);
  qv_Pos eye = moved(behind, 0.0f, 0.0f, 60.0f);
  eye.angles[0] = facing.angles[0];
  eye.angles[1] = facing.angles[1];
  eye.angles[2] = facing.angles[2];
  show(eye);
}

void placeInFrontCamera() {
  const GameObject* r = gLocalPlayer;
  if (r == nullptr) return;
  qv_Pos eye = moved(turnedHalf(r->instance.pos), 0.0f, 450.0f, 0.0f);
  lookAt(&eye, r->instance.pos);
  show(eye);
}

void placeHighFixedCamera() {
  qv_Pos eye = moved(at(109188.0f, 114688.0f, 4548.0f), -6048.0f, 32750.0f, 16048.0f);
  // Taken before lookAt turns the eye, since the offset follows the eye's angles.
  const qv_Pos above = moved(eye, 0.0f, 0.0f, 600.0f);
  lookAt(&eye, above);
  show(eye);
}

void placeFixedOnTerrainCamera() {
  const GameObject* r = gLocalPlayer;
  if (r == nullptr) return;
  const float cell = terrainCellSize();
  // Without a positive cell size the division is skipped and the ground counts as 0. A cell of
  // 1024 would give grid indices 164 and 166.
  const float ground = cell > 0.0f ? terrainGridHeight(static_cast<int32_t>(168000.0f / cell),
                                                       static_cast<int32_t>(171000.0f / cell))
                                   : 0.0f;
  qv_Pos eye = at(168000.0f, 171000.0f, ground + 512.0f);
  const qv_Pos target = moved(r->instance.pos, 0.0f, 0.0f, 300.0f);
  aimAtPoint(&eye, static_cast<int32_t>(target.x), static_cast<int32_t>(target.y), static_cast<int32_t>(target.z));
  show(eye);
}

void placeSlotTwoCamera() {
  GameObject* r = gRacersBySlot[2];
  if (r == nullptr) return;
  r->viewFlags = static_cast<uint8_t>(r->viewFlags | 1u);
  qv_Pos eye = moved(levelled(turnedHalf(r->instance.pos)), 0.0f, 1750.0f, 300.0f);
  lookAt(&eye, moved(r->instance.pos, 0.0f, 0.0f, 300.0f));
  show(eye);
}

void placeFarFrontCamera() {
  const GameObject* r = gLocalPlayer;
  if (r == nullptr) return;
  qv_Pos eye = moved(turnedHalf(r->instance.pos), 0.0f, 3750.0f, 500.0f);
  lookAt(&eye, moved(r->instance.pos, 0.0f, 0.0f, -50.0f));
  show(eye);
}

void placeOverheadCamera() {
  const GameObject* r = gLocalPlayer;
  if (r == nullptr) return;
  const qv_Pos& p = r->instance.pos;
  // Offsets run along the map's axes, so the eye does not swing round as the racer turns.
  qv_Pos eye = at(p.x, p.y - 800.0f, p.z + 150.0f);
  lookAt(&eye, p);
  show(eye);
}

void placeFixedSkyCamera() {
  qv_Pos eye = at(146072.0f, 133472.0f, 12000.0f);
  lookAt(&eye, at(131072.0f, 131072.0f, 5000.0f));
  show(eye);
}

void placeFixedLowCamera() {
  qv_Pos eye = moved(at(139072.0f, 132672.0f, 4000.0f), 0.0f, 1000.0f, 0.0f);
  lookAt(&eye, at(128072.0f, 128072.0f, 4400.0f));
  show(eye);
}

void placeSideHighCamera() {
  const GameObject* r = gLocalPlayer;
  if (r == nullptr) return;
  qv_Pos eye = moved(r->instance.pos, 1800.0f, -6400.0f, 0.0f);
  // Overrides the height the move produced, whatever the racer's altitude or pitch.
  eye.z = 8000.0f;
  lookAt(&eye, r->instance.pos);
  show(eye);
}

void placeSecondNextRacerCamera() {
  const GameObject* r = racerAfter(racerAfter(gLocalPlayer));
  if (r == nullptr) return;
  qv_Pos eye = moved(levelled(r->instance.pos), -2000.0f, -2000.0f, 0.0f);
  eye.z = 7000.0f;
  const qv_Pos& p = r->instance.pos;
  // The target is raised along the map's z, so a racer on a slope does not shift it sideways.
  lookAt(&eye, at(p.x, p.y, p.z + 300.0f));
  show(eye);
}

void placeNextRacerCamera() {
  const GameObject* r = racerAfter(gLocalPlayer);
  if (r == nullptr) return;
  qv_Pos eye = moved(levelled(r->instance.pos), 2000.0f, 150.0f, 0.0f);
  eye.z = 9000.0f;
  const qv_Pos& p = r->instance.pos;
  lookAt(&eye, at(p.x, p.y, p.z + 300.0f));
  show(eye);
}

void placeFrontHighCamera() {
  GameObject* r = gLocalPlayer;
  if (r == nullptr) return;
  r->viewFlags = static_cast<uint8_t>(r->viewFlags | 1u);
  // The record is not levelled here, so the offset tilts with the racer's pitch and roll.
  qv_Pos eye = moved(turnedHalf(r->instance.pos), 0.0f, 1200.0f, 750.0f);
  lookAt(&eye, r->instance.pos);
  show(eye);
}

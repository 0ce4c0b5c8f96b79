/*
 * Sets up the shared physics state and keeps some per-racer values current each frame. Start-up
 * fills the global tables, makes the body list and backs up the tunables before the sled tuning is
 * applied. The frame routines work on the racers themselves, one walking gPlayerList to age hit
 * and contact data, the other rebuilding a single racer's box.
 */
#include "game/sim/vehicle_physics.h"

#include <new>

#include "game/racer/game_object.h"
#include "game/settings/sled_tuning.h"
#include "game/settings/surface_contact.h"
#include "game/sim/physical_object.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_geometry.h"

Vector3 gBodyModeWeights[kBodyModeCount];
float gBodyModeFriction[kBodyModeCount];
float gSpareBodyGroups[4][6];
float gSpareBodyValue = 0.0f;

namespace {

void fillTables() {
  static constexpr float kWeights[kBodyModeCount][3] = {
      {0.09f, 0.09f, 0.09f}, {0.09f, 0.09f, 0.09f}, {0.03f, 0.09f, 0.05f}, {0.1f, 0.1f, 0.1f}, {1.0f, 1.0f, 1.0f},
      {0.1f, 0.1f, 0.1f},    {0.09f, 0.09f, 0.09f}, {1.0f, 1.0f, 1.0f},    {0.02f, 0.02f, 0.02f}};
  static constexpr float kFriction[kBodyModeCount] = {0.05f, 0.05f, 0.05f, 0.2f, 0.4f, 0.2f, 0.05f, 0.2f, 0.2f};
  static constexpr float kSpare[4][6] = {{6.0f, 0.09f, 6.0f, 12.18f, 6.96f, 11.2f},
                                         {6.0f, 0.09f, 6.0f, 12.18f, 6.96f, 11.2f},
                                         {0.0006f, 0.000009f, 0.0006f, 0.928f, 0.928f, 1.344f},
                                         {0.006f, 0.00009f, 0.0006f, 1.16f, 1.16f, 1.12f}};
  // Copied anew at each start-up, so changes made to the global tables in an earlier run do not
  // survive.
  for (int32_t i = 0; i < kBodyModeCount; ++i) {
    gBodyModeWeights[i] = Vector3{kWeights[i][0], kWeights[i][1], kWeights[i][2]};
    gBodyModeFriction[i] = kFriction[i];
  }
  for (int32_t g = 0; g < 4; ++g) {
    for (int32_t k = 0; k < 6; ++k) gSpareBodyGroups[g][k] = kSpare[g][k];
  }
  gSpareBodyValue = 14.0f;
}

}  // namespace

void InitVehiclePhysics() {
  fillTables();
  if (gPhysicalObjectList == nullptr) gPhysicalObjectList = new (std::nothrow) PhysicalObjectList;
  // The tuned tunables go back to their base first: a second start-up in one process (the program
  // run again by the tests) would otherwise save the last run's tuned values as the base.
  RestoreBaseConstants();
  // The backup is taken before the tuning setters run, so it holds the values from before this
  // tuning.
  SaveBaseConstants();
  PropagateContactConstants();
  gSledTuning.setModel(0);
  gSledTuning.setLugHeight(0);
  gSledTuning.setStuds(1);
  gSledTuning.setFrontCouple(0);
  gSledTuning.setStabilizerStiffness(0);
  gSledTuning.setClutch(0);
}

void DeletePhysicalObjectList() {
  delete gPhysicalObjectList;
  // Clearing the pointer lets a later InitVehiclePhysics create a new list, as it does so only
  // when the pointer is null.
  gPhysicalObjectList = nullptr;
}

void tickRacerFrameCounters() {
  for (GameObject* racer = gPlayerList; racer != nullptr; racer = racer->next) {
    RacerSimBlock& sim = racer->sim;
    sim.frameHit = 0;
    sim.frameHitObject = nullptr;
    if (sim.trackCounters != 0) {
      // A counter of 3 keeps the partner for two ticks; the third brings it to 0 and clears
      // lastContact in the same call.
      if (sim.contactPartnerFrames > 0) --sim.contactPartnerFrames;
      if (sim.contactPartnerFrames <= 0) sim.lastContact = nullptr;
    }
    // Not held at 0: the last subtraction can leave the timer slightly negative, so test it with >
    // 0.
    if (sim.effectTimer > 0.0f) sim.effectTimer -= gFrameStep;
  }
  if (gLocalPlayer != nullptr) gLocalPlayer->sim.localFrameFlag = 0;
}

void UpdateHullBounds(GameObject* racer) {
  if (racer == nullptr || racer->sim.hullPoints == nullptr || racer->sim.hullPointCount <= 0) return;
  const HullPoint* points = racer->sim.hullPoints;
  // Starts the box afresh as the first point alone. Without this the loop, which only widens,
  // would keep every place the hull has been.
  SegmentBounds(points[0].current, points[0].current, racer->hullBox);
  for (int32_t i = 1; i < racer->sim.hullPointCount; ++i) {
    const Vector3& p = points[i].current;
    const float v[3] = {p.x, p.y, p.z};
    for (int axis = 0; axis < 3; ++axis) {
      if (v[axis] > nodeBoxMax(racer->hullBox, axis)) nodeBoxMax(racer->hullBox, axis) = v[axis];
      if (v[axis] < nodeBoxMin(racer->hullBox, axis)) nodeBoxMin(racer->hullBox, axis) = v[axis];
    }
  }
}

void racerFrameHookNoop(GameObject*) {}

// A free sled body for the tests of its parts: a racer (the local racer unless a test says otherwise)
// with a body of the sled's mass and inertia, no terrain needed, the tunables and surface records at
// their start values, the settings at their defaults, and every race flag the parts read cleared.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/base/errors.h"
#include "game/racer/game_object.h"
#include "game/settings/config_file.h"
#include "game/settings/game_settings.h"
#include "game/settings/physics_tunables.h"
#include "game/settings/surface_contact.h"
#include "game/sim/rider_state.h"
#include "game/sim/sim_hooks.h"
#include "game/sim/sled_body.h"
#include "game/world/collision_hooks.h"

namespace sled_testing {

inline constexpr float kSledMass = 250.0f;
inline const Vector3 kSledInertia{1133333.4f, 600000.0f, 1133333.4f};

inline void clearRaceFlags() {
  gReplayPlaying = 0;
  gReplayRecording = 0;
  gChampionshipRace = 0;
  gNetworkGame = 0;
  gCheatSuperboost = 0;
  gCheatFlyHigh = 0;
  gCheatGravity = 0;
  gFrameStep = 0.0f;
  gRiderStateOverride = nullptr;
  gSimHooks = SimHooks{};
  gLocalPlayer = nullptr;
  gViewedRacer = nullptr;
}

class FreeSled : public ::testing::Test {
 protected:
  GameObject racer_;
  std::unique_ptr<PhysicalKVShipObject> body_;

  void SetUp() override {
    resetPhysicsTunables();
    PropagateContactConstants();
    SetConfigDefaults();
    clearRaceFlags();
    racer_.kind = kRacerLocal;
    gLocalPlayer = &racer_;
    body_ = std::make_unique<PhysicalKVShipObject>(kSledMass, kSledInertia, 1, 9, &racer_);
    racer_.body = body_.get();
  }
  void TearDown() override {
    racer_.body = nullptr;
    body_.reset();
    qv_ClearError();  // what the sled's checks raised stays with this test
    clearRaceFlags();
    resetPhysicsTunables();
    PropagateContactConstants();
  }
  PhysicalKVShipObject& body() { return *body_; }
  // Velocity in body axes (the body is level and heads along y unless turned).
  void moving(const Vector3& v) {
    body_->velocity = v;
    body_->localVelocity = v;
    body_->orientation().toLocal(body_->localVelocity);
  }
};

}  // namespace sled_testing

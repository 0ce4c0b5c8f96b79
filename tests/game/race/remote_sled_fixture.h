// A network racer's sled beside the standing local sled on the sample venue: the remote racer in slot 1
// after the local one, taken as a host takes its sender's states every 0.125 s, and viewed from the
// local racer at the nearest detail level's distance.
#pragma once

#include "game/race/race_hooks.h"
#include "game/racer/game_object.h"
#include "game/sim/body_step.h"
#include "game/sim/sled_setup.h"
#include "game/world/collision_hooks.h"
#include "tests/game/sim/sled_on_venue_support.h"

namespace sled_testing {

// The interval of the sender's racer states.
inline constexpr float kRemoteStateInterval = 0.125f;

class RemoteSledOnVenue : public SledOnVenue {
 protected:
  GameObject remote_;
  RaceHooks savedHooks_ = gRaceHooks;

  void SetUp() override {
    SledOnVenue::SetUp();
    if (HasFatalFailure()) return;
    gRaceHooks.isHost = [] { return true; };
    gRaceHooks.sendInterval = [] { return kRemoteStateInterval; };
    gRaceHooks.playerLinkValue = [](int32_t) { return 0; };
    remote_.kind = kRacerNetwork;
    remote_.slot = 1;
    remote_.collisionMask = static_cast<uint16_t>(CO_LAYER_B);
    remote_.instance.state = kInstanceAttached;
    remote_.instance.flags = kInstanceDisplaceable | kInstanceRotatable;
    CreateSledBody(&remote_);
    racer_.slot = 0;
    racer_.next = &remote_;
    remote_.prev = &racer_;
    gPlayerList = &racer_;
    gViewedRacer = &racer_;
    setNearRacerDistanceSquared(2000.0f * 2000.0f);  // the nearest detail level's view distance
  }
  void TearDown() override {
    DestroyPlayerPhysics(&remote_);
    gRaceHooks = savedHooks_;
    gViewedRacer = nullptr;
    gPlayerList = nullptr;
    setNearRacerDistanceSquared(0.0f);
    SledOnVenue::TearDown();
  }
};

}  // namespace sled_testing

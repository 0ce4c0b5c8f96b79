// A real sled body standing on the sample venue: the venue loaded for a race, the vehicle physics set
// up, the local racer's sled created and put down on the flattest of a few places of the venue.
#pragma once

#include <gtest/gtest.h>

#include "engine/base/errors.h"
#include "game/racer/game_object.h"
#include "game/settings/game_settings.h"
#include "game/sim/ground_ray.h"
#include "game/sim/sim_hooks.h"
#include "game/sim/sled_body.h"
#include "game/sim/sled_setup.h"
#include "game/sim/vehicle_physics.h"
#include "game/world/collision_tree.h"
#include "game/world/terrain.h"
#include "tests/game/support/world_fixture.h"
#include "tests/game/world/collision_test_support.h"

namespace sled_testing {

class SledOnVenue : public world_testing::WorldFixture {
 protected:
  GameObject racer_;
  Vector3 spot_;         // where the sled stands: the flattest place tried
  Vector3 groundNormal_;
  float groundHeight_ = 0.0f;

  void SetUp() override {
    WorldFixture::SetUp();
    loadSampleVenueForRace();
    if (HasFatalFailure()) return;
    coBuildRecursiveBoundingBoxes();
    InitVehiclePhysics();
    gSimHooks = SimHooks{};
    gReplayPlaying = 0;
    racer_.kind = kRacerLocal;
    racer_.collisionMask = static_cast<uint16_t>(CO_LAYER_B);
    racer_.instance.state = kInstanceAttached;
    racer_.instance.flags = kInstanceDisplaceable | kInstanceRotatable;
    gLocalPlayer = &racer_;
    CreateSledBody(&racer_);
    findFlatSpot();
    putDown();
  }
  void TearDown() override {
    gLocalPlayer = nullptr;
    DestroyPlayerPhysics(&racer_);
    DeletePhysicalObjectList();
    collision_testing::resetCollisionWorld();
    WorldFixture::TearDown();
  }

  PhysicalKVShipObject& body() { return *static_cast<PhysicalKVShipObject*>(racer_.body); }

  // The sled at the spot, heading along y, with no motion.
  void putDown() {
    OrientedObject o;
    o.setAngles(0.0f, 0.0f, 0.0f);
    PlaceSledOnGround(&racer_, spot_, o, 1);
    ASSERT_EQ(gErrorCode, 0);
  }

 private:
  void findFlatSpot() {
    float best = -2.0f;
    for (float x = 2000.0f; x <= 6000.0f; x += 500.0f) {
      for (float y = 2000.0f; y <= 6000.0f; y += 500.0f) {
        const Vector3 from{x, y, terrainHeightUnder(Vector3{x, y, 0.0f}) + 1000.0f};
        Vector3 normal;
        float fraction = 0.0f;
        if (!CastCollisionRay(&racer_, from, Vector3{x, y, from.z - 5000.0f}, &normal, 1, &fraction)) continue;
        if (normal.z > best) {
          best = normal.z;
          spot_ = Vector3{x, y, 0.0f};
          groundNormal_ = normal;
          groundHeight_ = from.z - fraction * 5000.0f;
        }
      }
    }
    ASSERT_GT(best, 0.99f) << "no flat place on the sample venue";
  }
};

}  // namespace sled_testing

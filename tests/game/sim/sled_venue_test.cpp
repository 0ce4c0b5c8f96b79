// Sleds placed on the sample venue: dropped at several places and headings, each stands 40 units
// above the ground hit below it, tilted so that its up axis follows the ground, with every hull point
// clear of the terrain.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/errors.h"
#include "game/racer/game_object.h"
#include "game/sim/ground_ray.h"
#include "game/sim/physical_object.h"
#include "game/sim/sled_setup.h"
#include "game/sim/vehicle_physics.h"
#include "game/world/collision_tree.h"
#include "game/world/terrain.h"
#include "tests/game/support/world_fixture.h"
#include "tests/game/world/collision_test_support.h"

namespace {

class SledsOnVenue : public world_testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    loadSampleVenueForRace();
    if (HasFatalFailure()) return;
    coBuildRecursiveBoundingBoxes();
    InitVehiclePhysics();
  }
  void TearDown() override {
    DeletePhysicalObjectList();
    collision_testing::resetCollisionWorld();
    WorldFixture::TearDown();
  }
};

TEST_F(SledsOnVenue, DroppedSledsStandOnTheGroundAndFollowIt) {
  GameObject racer;
  racer.kind = kRacerLocal;
  racer.collisionMask = static_cast<uint16_t>(CO_LAYER_B);
  racer.instance.state = kInstanceAttached;
  racer.instance.flags = kInstanceDisplaceable | kInstanceRotatable;
  CreateSledBody(&racer);
  auto* body = static_cast<PhysicalObject*>(racer.body);
  int tilted = 0;
  for (float x : {2500.0f, 3000.0f, 4100.0f, 5300.0f}) {
    for (float heading : {0.0f, 1.1f, -2.6f}) {
      const Vector3 at{x, x * 0.8f + 400.0f, 0.0f};
      OrientedObject o;
      o.setAngles(heading, 0.0f, 0.0f);
      PlaceSledOnGround(&racer, at, o, 1);
      ASSERT_EQ(gErrorCode, 0);

      // The ground straight below, as the placement saw it.
      const Vector3 from{at.x, at.y, terrainHeightUnder(at) + 1000.0f};
      Vector3 normal;
      float fraction = 0.0f;
      ASSERT_TRUE(CastCollisionRay(&racer, from, Vector3{from.x, from.y, from.z - 5000.0f}, &normal, 1, &fraction));
      const float hit = from.z - fraction * 5000.0f;
      const std::string what = "at " + std::to_string(x) + " heading " + std::to_string(heading);
      // Lifted further only when a hull point came within 10 units of the terrain.
      EXPECT_GE(body->position.z, hit + 40.0f - 0.01f) << what;
      EXPECT_FLOAT_EQ(body->yaw, heading) << what;
      Vector3 up{0.0f, 0.0f, 1.0f};
      body->orientation().toWorld(up);
      EXPECT_GT(Vector3::dot(up, normal), 0.995f) << what;
      if (normal.z < 0.9999f) ++tilted;
      for (int i = 0; i < racer.sim.hullPointCount; ++i) {
        const Vector3& p = racer.sim.hullPoints[i].current;
        EXPECT_GE(p.z - terrainHeightUnder(p), 10.0f - 0.01f) << what << " point " << i;
      }
    }
  }
  EXPECT_GT(tilted, 0);  // the venue is not flat where the sleds stood
  DestroyPlayerPhysics(&racer);
}

}  // namespace

// The racer record's nearby list: reserved, grown with its entries kept, released.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/racer/game_object.h"

namespace {

TEST(GameObject, NearbyListGrowsKeepingItsEntries) {
  GameObject racer;
  EXPECT_EQ(racer.nearby, nullptr);
  ASSERT_TRUE(reserveNearbyList(&racer, 100));
  EXPECT_EQ(racer.nearbyCapacity, 100);
  // The entries are made-up addresses 16 apart, from 0x1000 to 0x1630. They are only compared,
  // never followed, so no collision boxes are needed.
  auto marker = [](int i) { return reinterpret_cast<CollisionBoxNode*>(static_cast<uintptr_t>(0x1000 + 16 * i)); };
  for (int i = 0; i < 100; ++i) racer.nearby[racer.nearbyCount++] = marker(i);
  ASSERT_TRUE(reserveNearbyList(&racer, 200));
  EXPECT_EQ(racer.nearbyCapacity, 200);
  EXPECT_EQ(racer.nearbyCount, 100);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(racer.nearby[i], marker(i));
  // A smaller request still succeeds, because the 200 places already there cover it.
  EXPECT_TRUE(reserveNearbyList(&racer, 50));  // never shrinks
  EXPECT_EQ(racer.nearbyCapacity, 200);
  releaseNearbyList(&racer);
  EXPECT_EQ(racer.nearby, nullptr);
  EXPECT_EQ(racer.nearbyCount, 0);
  EXPECT_EQ(racer.nearbyCapacity, 0);
}

}  // namespace

namespace {

TEST(GameObject, ContactRingsStartExpiredAndAreReleased) {
  GameObject racer;
  EXPECT_FALSE(allocateContactRings(&racer, 3));  // no hull points yet
  // The hull points live on the test's stack and the racer only points at them, so releasing the
  // rings must free what hangs on each point and leave the array itself alone.
  HullPoint points[2];
  racer.sim.hullPoints = points;
  racer.sim.hullPointCount = 2;
  // A ring of no entries is refused even though there are hull points now.
  EXPECT_FALSE(allocateContactRings(&racer, 0));
  ASSERT_TRUE(allocateContactRings(&racer, 3));
  EXPECT_EQ(racer.sim.contactRingCapacity, 3);
  for (const HullPoint& p : points) {
    ASSERT_NE(p.contacts, nullptr);
    EXPECT_EQ(p.contactWrite, 0);
    for (int k = 0; k < 3; ++k) {
      // A negative expiry marks a fresh entry as already over, and the triangle gets fixed
      // starting corners instead of whatever the memory held.
      EXPECT_FLOAT_EQ(p.contacts[k].expiry, -1.0f);
      EXPECT_FLOAT_EQ(p.contacts[k].triangle[1].y, 1.0f);
      EXPECT_FLOAT_EQ(p.contacts[k].triangle[2].z, 2.0f);
      EXPECT_EQ(p.contacts[k].body, nullptr);
    }
  }
  ASSERT_TRUE(allocateContactRings(&racer, 5));  // again: the old rings go first
  releaseContactRings(&racer);
  EXPECT_EQ(points[1].contacts, nullptr);
  EXPECT_EQ(racer.sim.contactRingCapacity, 0);
  EXPECT_EQ(racer.kind, kRacerUnassigned);
  EXPECT_EQ(racer.sim.rememberedHitPoint, -1);
}

}  // namespace

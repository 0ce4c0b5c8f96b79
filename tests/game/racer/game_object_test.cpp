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
  auto marker = [](int i) { return reinterpret_cast<CollisionBoxNode*>(static_cast<uintptr_t>(0x1000 + 16 * i)); };
  for (int i = 0; i < 100; ++i) racer.nearby[racer.nearbyCount++] = marker(i);
  ASSERT_TRUE(reserveNearbyList(&racer, 200));
  EXPECT_EQ(racer.nearbyCapacity, 200);
  EXPECT_EQ(racer.nearbyCount, 100);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(racer.nearby[i], marker(i));
  EXPECT_TRUE(reserveNearbyList(&racer, 50));  // never shrinks
  EXPECT_EQ(racer.nearbyCapacity, 200);
  releaseNearbyList(&racer);
  EXPECT_EQ(racer.nearby, nullptr);
  EXPECT_EQ(racer.nearbyCount, 0);
  EXPECT_EQ(racer.nearbyCapacity, 0);
}

}  // namespace

#include "game/net/link_simulator.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/random.h"

namespace {

bool sendByte(NetworkLinkSimulator& link, float now, uint8_t value) { return link.send(now, &value, 1); }

// The first byte of the packet received at `now`, or -1 for none.
int receiveByte(NetworkLinkSimulator& link, float now) {
  uint8_t buffer[256] = {};  // room for the largest packet of these tests
  return link.receive(now, buffer) ? buffer[0] : -1;
}

TEST(LinkSimulator, DefaultsDeliverAtOnceAndDropOnlyWhatDoesNotFit) {
  NetworkLinkSimulator link(2, 8);
  link.reset(0.0f);
  for (int i = 0; i < 1000; ++i) {
    const float now = static_cast<float>(i) * 0.01f;
    const uint8_t packet[3] = {static_cast<uint8_t>(i), 7, 9};
    ASSERT_TRUE(link.send(now, packet, 3)) << i;
    uint8_t out[8] = {};
    int32_t length = 0;
    ASSERT_TRUE(link.receive(now, out, &length)) << i;
    EXPECT_EQ(length, 3);
    EXPECT_EQ(out[0], static_cast<uint8_t>(i));
    EXPECT_EQ(out[2], 9);
  }
  EXPECT_EQ(receiveByte(link, 100.0f), -1);

  const uint8_t big[9] = {};
  EXPECT_FALSE(link.send(0.0f, big, 9));  // over the maximum packet size
  EXPECT_TRUE(link.send(0.0f, big, 8));
  EXPECT_TRUE(sendByte(link, 0.0f, 1));
  EXPECT_FALSE(sendByte(link, 0.0f, 2));  // both slots under way
  EXPECT_EQ(receiveByte(link, 0.0f), 0);
  EXPECT_TRUE(sendByte(link, 0.0f, 3));
}

TEST(LinkSimulator, LossOfTheMeanPercentageFromItsOwnSeededGenerator) {
  platform::gameSeedRandom(4321);
  const int expectedGameDraw = platform::gameRandom();
  platform::gameSeedRandom(4321);

  std::vector<bool> firstRun;
  for (int run = 0; run < 2; ++run) {
    NetworkLinkSimulator link(1, 4);
    link.seedRandom(99);
    link.setLoss(100.0f, 0.0f);
    link.reset(0.0f);
    int dropped = 0;
    std::vector<bool> delivered;
    for (int i = 0; i < 10000; ++i) {
      const bool ok = sendByte(link, 0.0f, 1);
      delivered.push_back(ok);
      if (ok) {
        receiveByte(link, 0.0f);
      } else {
        ++dropped;
      }
    }
    EXPECT_GE(dropped, 4500);
    EXPECT_LE(dropped, 5500);
    if (run == 0) {
      firstRun = delivered;
    } else {
      EXPECT_EQ(delivered, firstRun);  // the same seed drops the same packets
    }
  }
  EXPECT_EQ(platform::gameRandom(), expectedGameDraw);  // the game's generator was not touched
}

TEST(LinkSimulator, OutageDropsUntilItsEndHasPassed) {
  NetworkLinkSimulator link(4, 4);
  link.setOutages(2.0f, 2.0f, 1.0f, 1.0f);
  link.reset(0.0f);
  struct Step {
    float now;
    bool delivered;
  };
  const Step steps[] = {
      {0.5f, true},
      {1.0f, true},    // the first outage is due at 1.0, not yet passed
      {1.5f, false},   // it starts, lasting until 3.5
      {2.0f, false},
      {3.5f, false},   // it ends at this very call: still dropped
      {3.75f, true},   // passed: the next one is due at 4.75
      {4.75f, true},
      {5.0f, false},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(sendByte(link, s.now, 1), s.delivered) << "at " << s.now;
    receiveByte(link, s.now);
  }
}

TEST(LinkSimulator, SpikesMultiplyTheLatency) {
  NetworkLinkSimulator link(4, 4);
  link.setLatency(0.125f, 0.125f);
  link.setSpikes(4.0f, 1.0f, 1.0f, 1.0f, 1.0f);
  link.reset(0.0f);
  struct Step {
    float sent;
    float due;
  };
  const Step steps[] = {
      {0.5f, 0.625f},
      {1.5f, 2.0f},  // a spike starts (until 2.5): four times the latency
      {2.0f, 2.5f},
      {3.0f, 3.125f},  // it has ended
  };
  for (const Step& s : steps) {
    ASSERT_TRUE(sendByte(link, s.sent, 1));
    EXPECT_EQ(receiveByte(link, s.due - 0.01f), -1) << "sent at " << s.sent;
    EXPECT_EQ(receiveByte(link, s.due), 1) << "sent at " << s.sent;
  }
}

TEST(LinkSimulator, DeliversInDeliveryTimeOrder) {
  NetworkLinkSimulator link(8, 4);
  link.reset(0.0f);
  const struct {
    uint8_t id;
    float latency;
  } packets[] = {{1, 0.5f}, {2, 0.125f}, {3, 0.25f}, {4, 0.125f}, {5, 0.75f}, {6, 0.0f}};
  for (const auto& p : packets) {
    link.setLatency(p.latency, p.latency);
    ASSERT_TRUE(sendByte(link, 0.0f, p.id));
  }
  std::string order;
  for (int id; (id = receiveByte(link, 0.3f)) >= 0;) order += std::to_string(id);
  EXPECT_EQ(order, "6243");  // equal times keep their sending order; later ones wait
  for (int id; (id = receiveByte(link, 1.0f)) >= 0;) order += std::to_string(id);
  EXPECT_EQ(order, "624315");
}

TEST(LinkSimulator, RateLimitDropsOnceTheMeanRateExceedsIt) {
  // 100-byte packets every 0.05 s (2,000 bytes a second) against a limit of 1,000; the mean covers
  // three one-second periods, which start at zero.
  const struct {
    int32_t first;
    int32_t second;
    int stepsBetween;  // 0.05 s steps between packets
    bool limited;
  } cases[] = {
      {1000, INT_MAX, 1, true},
      {INT_MAX, 1000, 1, true},
      {1000, 1000, 4, false},  // 500 bytes a second
  };
  for (const auto& c : cases) {
    NetworkLinkSimulator link(4, 100);
    link.setRateLimits(c.first, c.second);
    link.reset(0.0f);
    const uint8_t packet[100] = {};
    int lastDelivered = 0;
    int droppedAfterwards = 0;
    for (int k = c.stepsBetween; k <= 100; k += c.stepsBetween) {
      const float now = static_cast<float>(k) / 20.0f;
      if (link.send(now, packet, 100)) {
        lastDelivered = k;
        ASSERT_EQ(droppedAfterwards, 0) << "delivered after a drop at " << now;
      } else {
        ++droppedAfterwards;
      }
      receiveByte(link, now);
    }
    if (c.limited) {
      // Periods end at 1.05 (2,100 bytes, mean 700) and 2.1 (2,000 bytes, mean 1,367): dropped from 2.1.
      EXPECT_EQ(lastDelivered, 41);
    } else {
      EXPECT_EQ(droppedAfterwards, 0);
    }
  }
}

}  // namespace

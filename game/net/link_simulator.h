// A simulated poor network link for trying out prediction: packets handed to `send` are dropped or
// delayed by configurable latency, loss, outages, lag spikes and a bandwidth limit, and come out of
// `receive` once their delivery time has come, earliest first. Its random draws come from a generator
// of its own (seedable), never the game's.
#pragma once

#include <cstdint>
#include <vector>

#include "game/net/dead_reckoning_tracker.h"
#include "platform/random.h"

class NetworkLinkSimulator {
 public:
  // `slotCount` packets of at most `maxPacketSize` bytes can be under way at once. The defaults
  // deliver every packet at once: no latency, loss, outages, spikes or rate limit.
  NetworkLinkSimulator(int32_t slotCount, int32_t maxPacketSize);

  void seedRandom(uint32_t seed) { random_.seed(seed); }

  // Seconds; each packet takes a latency drawn from minimum..maximum.
  void setLatency(float minimum, float maximum);
  // Percentages; a packet is lost with the probability of their mean.
  void setLoss(float first, float second);
  // Outages last durationMin..durationMax seconds, with intervalMin..intervalMax seconds between.
  void setOutages(float durationMin, float durationMax, float intervalMin, float intervalMax);
  // During a spike (lasting durationMin..durationMax, intervalMin..intervalMax apart) the latency is
  // multiplied by `factor`.
  void setSpikes(float factor, float durationMin, float durationMax, float intervalMin, float intervalMax);
  // Bytes per second; packets are dropped while the mean rate of the last periods exceeds either.
  void setRateLimits(int32_t first, int32_t second);
  // The length of one rate period in seconds and how many periods the mean covers.
  void setRatePeriod(float period, int32_t trackerRange);

  // Starts the outage and spike clocks at `now` (outside both), restarts the rate periods and
  // empties the link.
  void reset(float now);
  // Hands a packet to the link at `now`. Returns true when it is under way, false when it was dropped
  // (too long, outage, loss, rate limit, no free slot).
  bool send(float now, const uint8_t* data, int32_t length);
  // When the earliest packet's delivery time has come, copies it to `destination` (room for the
  // maximum packet size), gives its length through `length` when asked, and returns true.
  bool receive(float now, uint8_t* destination, int32_t* length = nullptr);

 private:
  struct Slot {
    bool inUse = false;
    int32_t previous = -1;
    int32_t next = -1;
    float deliveryTime = 0.0f;
    int32_t length = 0;
    std::vector<uint8_t> data;
  };

  // Uniform in 0..1.
  float draw();
  float randomTime(float minimum, float maximum);
  void insertByDeliveryTime(int32_t slot);

  int32_t maxPacketSize_;
  std::vector<Slot> slots_;
  int32_t head_ = -1;
  int32_t tail_ = -1;
  float latencyMin_ = 0.0f;
  float latencyMax_ = 0.0f;
  float loss_[2] = {0.0f, 0.0f};
  float outageDurationMin_ = 0.0f;
  float outageDurationMax_ = 0.0f;
  float outageIntervalMin_;
  float outageIntervalMax_;
  bool inOutage_ = false;
  float nextOutageChange_;
  float spikeDurationMin_ = 0.0f;
  float spikeDurationMax_ = 0.0f;
  float spikeIntervalMin_;
  float spikeIntervalMax_;
  float spikeFactor_ = 0.0f;
  bool inSpike_ = false;
  float nextSpikeChange_;
  int32_t rateLimits_[2];
  int32_t accumulatedBytes_ = 0;
  float ratePeriod_ = 1.0f;
  float periodEnd_ = 0.0f;
  drDataTracker rateTracker_;
  float lastSendTime_ = 0.0f;
  platform::GameRandom random_;
};

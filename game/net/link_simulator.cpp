/*
 * Passes packets through a fixed pool of slots, dropping some in send and holding the rest in a
 * list linked by delivery time, whose head receive hands out. A packet meets the size, outage,
 * loss, spike, rate and free-slot steps in that order, and one dropped early never reaches the
 * later ones. Outage and spike states change only in send and reset, so both need times from one
 * clock. Call reset after setting intervals, since the setters leave the running change times as
 * they are.
 */
#include "game/net/link_simulator.h"

#include <cfloat>
#include <climits>
#include <cstring>

// The FLT_MAX intervals put the first change out of the clock's reach, so outages and spikes stay
// off by default. Negative sizes become 0; with no slots, every send fails.
NetworkLinkSimulator::NetworkLinkSimulator(int32_t slotCount, int32_t maxPacketSize)
    : maxPacketSize_(maxPacketSize < 0 ? 0 : maxPacketSize),
      slots_(static_cast<size_t>(slotCount < 0 ? 0 : slotCount)),
      outageIntervalMin_(FLT_MAX),
      outageIntervalMax_(FLT_MAX),
      nextOutageChange_(FLT_MAX),
      spikeIntervalMin_(FLT_MAX),
      spikeIntervalMax_(FLT_MAX),
      nextSpikeChange_(FLT_MAX),
      rateLimits_{INT_MAX, INT_MAX} {
  for (Slot& s : slots_) s.data.assign(static_cast<size_t>(maxPacketSize_), 0);
  rateTracker_.init(0.0f, 3, drDataTracker::kMean);
  periodEnd_ = ratePeriod_;
}

void NetworkLinkSimulator::setLatency(float minimum, float maximum) {
  latencyMin_ = minimum;
  latencyMax_ = maximum;
}

void NetworkLinkSimulator::setLoss(float first, float second) {
  loss_[0] = first / 100.0f;
  loss_[1] = second / 100.0f;
}

void NetworkLinkSimulator::setOutages(float durationMin, float durationMax, float intervalMin, float intervalMax) {
  outageDurationMin_ = durationMin;
  outageDurationMax_ = durationMax;
  outageIntervalMin_ = intervalMin;
  outageIntervalMax_ = intervalMax;
}

void NetworkLinkSimulator::setSpikes(float factor, float durationMin, float durationMax, float intervalMin,
                                     float intervalMax) {
  spikeFactor_ = factor;
  spikeDurationMin_ = durationMin;
  spikeDurationMax_ = durationMax;
  spikeIntervalMin_ = intervalMin;
  spikeIntervalMax_ = intervalMax;
}

void NetworkLinkSimulator::setRateLimits(int32_t first, int32_t second) {
  rateLimits_[0] = first;
  rateLimits_[1] = second;
}

void NetworkLinkSimulator::setRatePeriod(float period, int32_t trackerRange) {
  ratePeriod_ = period;
  rateTracker_.setRange(trackerRange);
}

float NetworkLinkSimulator::draw() {
  return static_cast<float>(random_.next()) / static_cast<float>(platform::GameRandom::kMax);
}

float NetworkLinkSimulator::randomTime(float minimum, float maximum) { return minimum + draw() * (maximum - minimum); }

void NetworkLinkSimulator::reset(float now) {
  lastSendTime_ = now;
  nextOutageChange_ = now + randomTime(outageIntervalMin_, outageIntervalMax_);
  inOutage_ = false;
  nextSpikeChange_ = now + randomTime(spikeIntervalMin_, spikeIntervalMax_);
  inSpike_ = false;
  periodEnd_ = now + ratePeriod_;
  for (int i = 0; i < 3; ++i) rateTracker_.addSample(0.0f);
  for (Slot& s : slots_) s.inUse = false;
  head_ = -1;
  tail_ = -1;
}

bool NetworkLinkSimulator::send(float now, const uint8_t* data, int32_t length) {
  if (length < 0 || length > maxPacketSize_) return false;

  if (inOutage_) {
    // No timer runs between packets: the first packet past an outage's end closes it and goes on
    // to the later checks, while the first past its start opens it and is itself dropped.
    if (!(now > nextOutageChange_)) return false;
    inOutage_ = false;
    nextOutageChange_ = now + randomTime(outageIntervalMin_, outageIntervalMax_);
  } else if (now > nextOutageChange_) {
    inOutage_ = true;
    nextOutageChange_ = now + randomTime(outageDurationMin_, outageDurationMax_);
    return false;
  }

  // Percentages of 10 and 20 are stored as 0.1 and 0.2, so a draw below 0.15 loses the packet.
  // Lost packets return before their bytes are counted towards the rate.
  if ((loss_[0] + loss_[1]) * 0.5f > draw()) return false;

  float latency = randomTime(latencyMin_, latencyMax_);
  if (inSpike_) {
    if (now > nextSpikeChange_) {
      inSpike_ = false;
      nextSpikeChange_ = now + randomTime(spikeIntervalMin_, spikeIntervalMax_);
    } else {
      latency *= spikeFactor_;
    }
  } else if (now > nextSpikeChange_) {
    inSpike_ = true;
    nextSpikeChange_ = now + randomTime(spikeDurationMin_, spikeDurationMax_);
    latency *= spikeFactor_;
  }

  // Bytes count even when the rate limit then drops the packet, so sending on too fast keeps the
  // rate high. 1500 bytes in a 0.5 s period give a sample of 3000 bytes per second.
  accumulatedBytes_ += length;
  if (now > periodEnd_) {
    rateTracker_.addSample(static_cast<float>(accumulatedBytes_) / ratePeriod_);
    accumulatedBytes_ = 0;
    periodEnd_ = now + ratePeriod_;
  }
  const float rate = rateTracker_.value();
  if (rate > static_cast<float>(rateLimits_[0]) || rate > static_cast<float>(rateLimits_[1])) return false;

  int32_t free = 0;
  const int32_t count = static_cast<int32_t>(slots_.size());
  while (free < count && slots_[free].inUse) ++free;
  if (free == count) return false;
  Slot& s = slots_[free];
  s.inUse = true;
  s.deliveryTime = now + latency;
  s.length = length;
  if (length > 0) std::memcpy(s.data.data(), data, static_cast<size_t>(length));
  insertByDeliveryTime(free);
  lastSendTime_ = now;
  return true;
}

void NetworkLinkSimulator::insertByDeliveryTime(int32_t slot) {
  Slot& s = slots_[slot];
  // After every packet due no later than this one, so equal times keep their sending order.
  int32_t after = tail_;
  while (after >= 0 && slots_[after].deliveryTime > s.deliveryTime) after = slots_[after].previous;
  s.previous = after;
  // With after at -1 the slot goes before the old head. Given due times 1.0, 1.2 and 1.2, a new
  // 1.2 goes last and a 1.1 goes between the first two.
  s.next = after >= 0 ? slots_[after].next : head_;
  if (s.next >= 0) {
    slots_[s.next].previous = slot;
  } else {
    tail_ = slot;
  }
  if (after >= 0) {
    slots_[after].next = slot;
  } else {
    head_ = slot;
  }
}

bool NetworkLinkSimulator::receive(float now, uint8_t* destination, int32_t* length) {
  if (head_ < 0) return false;
  Slot& s = slots_[head_];
  // The list is sorted, so when the head is not due, nothing is. One call gives one packet; repeat
  // until false to take all that are due.
  if (s.deliveryTime > now) return false;
  if (s.length > 0) std::memcpy(destination, s.data.data(), static_cast<size_t>(s.length));
  if (length != nullptr) *length = s.length;
  s.inUse = false;
  head_ = s.next;
  if (head_ >= 0) {
    slots_[head_].previous = -1;
  } else {
    tail_ = -1;
  }
  return true;
}

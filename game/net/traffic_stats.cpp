/*
 * Keeps one global set of byte and datagram counters and closes them off second by second. The
 * functions for sent and received datagrams add first and tick afterwards, so a datagram counted
 * just past a second's end still belongs to the second being closed. The seconds advance when
 * something calls the tick. Relayed traffic just adds, and its bytes wait for the next tick.
 */
#include "game/net/traffic_stats.h"

#include "engine/base/game_clock.h"
#include "game/race/race_setup.h"
#include "game/shell/frame_clock.h"

TrafficStats gTrafficStats;

namespace {

constexpr uint32_t kHeaderAllowance = 32;

void clearSecond(TrafficStats& t) {
  t.sentThisSecond = 0;
  t.datagramsThisSecond = 0;
  t.flaggedThisSecond = 0;
  t.receivedThisSecond = 0;
}

// The two tests are independent so that one value can set both: with a minimum of 999999 and a
// maximum of 0, a first figure of 500 becomes both.
void fold(uint32_t value, uint32_t& minimum, uint32_t& maximum) {
  if (value < minimum) minimum = value;
  if (value > maximum) maximum = value;
}

}  // namespace

void logTrafficSummary(const char* /*label*/, const TrafficStats& /*stats*/) {}

void BeginTrafficPhase(uint8_t phase, const char* /*label*/) {
  TrafficStats& t = gTrafficStats;
  t = TrafficStats{};
  t.secondStart = gFrameTime;
  t.phaseStart = gFrameTime;
  t.phase = phase;
}

void TrafficStatsTick() {
  TrafficStats& t = gTrafficStats;
  const float now = elapsedSeconds();
  if (now < t.secondStart + 1.0f) return;
  if (t.phase == 0 && gGameClock > 0.0f && gGameClock < gRaceTimeLimit) {
    logTrafficSummary("Init", t);
    BeginTrafficPhase(1, "Race");
  }
  if (t.phase == 1 && gGameClock > gRaceTimeLimit) t.phase = 2;
  if (t.phase == 0 || t.phase == 1) {
    fold(t.sentThisSecond, t.minSentPerSecond, t.maxSentPerSecond);
    fold(t.receivedThisSecond, t.minReceivedPerSecond, t.maxReceivedPerSecond);
  } else if (t.phase == 2) {
    logTrafficSummary("Race", t);
    BeginTrafficPhase(3, "End");
  }
  clearSecond(t);
  // A second started at 10.0 and closed at 11.2 is followed by one starting at 11.0, so small
  // delays do not add up; closed at 11.8, the next starts at 11.8.
  if (now - (t.secondStart + 1.0f) > 0.5f) {
    t.secondStart = now;
  } else {
    t.secondStart += 1.0f;
  }
}

void CountSentTraffic(int32_t length, bool flag) {
  TrafficStats& t = gTrafficStats;
  const uint32_t bytes = static_cast<uint32_t>(length) + kHeaderAllowance;
  t.sentThisSecond += bytes;
  t.sentTotal += bytes;
  ++t.datagramsThisSecond;
  if (flag) ++t.flaggedThisSecond;
  TrafficStatsTick();
}

void CountReceivedTraffic(int32_t length) {
  TrafficStats& t = gTrafficStats;
  const uint32_t bytes = static_cast<uint32_t>(length) + kHeaderAllowance;
  t.receivedThisSecond += bytes;
  t.receivedTotal += bytes;
  TrafficStatsTick();
}

void CountRelayedTraffic(int32_t length) {
  TrafficStats& t = gTrafficStats;
  const uint32_t bytes = static_cast<uint32_t>(length) + kHeaderAllowance;
  t.sentThisSecond += bytes;
  t.sentTotal += bytes;
  ++t.datagramsThisSecond;
}

void ClearTrafficTotals() {
  gTrafficStats.sentTotal = 0;
  gTrafficStats.receivedTotal = 0;
}

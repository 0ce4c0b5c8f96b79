// The session's traffic counts, kept for diagnosis: every datagram sent or received adds its length
// plus 32 bytes (an allowance for the UDP and IP headers) to per-second and total counters; once a
// second the per-second figures enter the current phase's minimum and maximum. Phases: 0 from the
// return to the chat room until the race clock runs ("Init" when summed up), 1 while the race clock
// runs within the time limit ("Race"), 2 for one tick after the limit passed, 3 afterwards ("End").
// Nothing shows or sends the figures; a phase's summary goes to a logging hook that does nothing.
#pragma once

#include <cstdint>

struct TrafficStats {
  uint8_t phase = 0;
  float secondStart = 0.0f;  // start of the counting second (seconds since start-up)
  float phaseStart = 0.0f;   // frame time at which the phase began
  uint32_t sentThisSecond = 0;
  uint32_t sentTotal = 0;
  int32_t datagramsThisSecond = 0;
  int32_t flaggedThisSecond = 0;  // datagrams whose sender set the flag (bundles)
  uint32_t minSentPerSecond = 999999;
  uint32_t maxSentPerSecond = 0;
  uint32_t receivedThisSecond = 0;
  uint32_t receivedTotal = 0;
  uint32_t minReceivedPerSecond = 999999;
  uint32_t maxReceivedPerSecond = 0;
};

extern TrafficStats gTrafficStats;

// Both start times become gFrameTime, every counter 0, the minima 999999, the maxima 0; the phase is
// stored. The label names the phase for the reader of the code only: it is not kept.
void BeginTrafficPhase(uint8_t phase, const char* label);
// A sent datagram of `length` bytes (flag: a bundle); then the tick.
void CountSentTraffic(int32_t length, bool flag);
// A received datagram of `length` bytes; then the tick.
void CountReceivedTraffic(int32_t length);
// Once a second (elapsedSeconds): the phase changes by the race clock and the per-second figures are
// folded into the phase's minimum and maximum; a counting second that fell more than 0.5 s behind
// restarts at the current time.
void TrafficStatsTick();
// The host's plain relay to one slot: into the running byte and datagram counts, without a tick.
void CountRelayedTraffic(int32_t length);
// The race set-up clears the two totals (sent and received).
void ClearTrafficTotals();
// The phase summaries' logging hook: does nothing.
void logTrafficSummary(const char* label, const TrafficStats& stats);

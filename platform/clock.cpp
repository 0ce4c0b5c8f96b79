/*
 * Derives every time from one shared state: either the steady clock plus an offset, or a value
 * moved by hand. Seconds, float seconds and ticks all come from the same reading, so they agree in
 * both modes. Switching modes carries the current time across.
 */
#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

struct ClockState {
  SteadyClock::time_point start = SteadyClock::now();
  bool manual = false;
  double manualSeconds = 0.0;
  double offset = 0.0;  // added to the real clock after leaving manual mode
};

ClockState& clockState() {
  static ClockState clock;
  return clock;
}

double realSeconds() {
  return std::chrono::duration<double>(SteadyClock::now() - clockState().start).count();
}

}  // namespace

double clockSeconds() {
  ClockState& s = clockState();
  return s.manual ? s.manualSeconds : realSeconds() + s.offset;
}

float clockSecondsFloat() { return static_cast<float>(clockSeconds()); }

// Going through 64 bits makes the wrap well defined, as converting a double too large for 32 bits
// directly is not. The count returns to 0 after 4294967296 ms, about 49.7 days.
uint32_t clockTicks() { return static_cast<uint32_t>(static_cast<uint64_t>(clockSeconds() * 1000.0)); }

// The mode is kept: a manual clock stays manual and stands at 0.
void resetClock() {
  ClockState& s = clockState();
  s.start = SteadyClock::now();
  s.manualSeconds = 0.0;
  s.offset = 0.0;
}

void setManualClock(bool manual) {
  ClockState& s = clockState();
  if (manual == s.manual) return;
  if (manual) {
    s.manualSeconds = realSeconds() + s.offset;
  } else {
    // Entering at real second 10 sets the manual time to 10. Advanced by 5 and left at real second
    // 12, the offset becomes 3 and the clock goes on from 15.
    s.offset = s.manualSeconds - realSeconds();
  }
  s.manual = manual;
}

bool isManualClock() { return clockState().manual; }

void advanceClock(double seconds) {
  // Ignored on the real clock, and steps of zero or less are ignored so that time cannot be moved
  // back.
  if (clockState().manual && seconds > 0) clockState().manualSeconds += seconds;
}

void sleepSeconds(double seconds) {
  if (seconds <= 0) return;
  if (clockState().manual) {
    advanceClock(seconds);
    return;
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace platform

// The one clock of the program: seconds since start-up and millisecond ticks.
// Tests switch it to a manual clock and move it by hand, so nothing has to sleep.
#pragma once

#include <cstdint>

namespace platform {

// Seconds since the clock started (its first use, or the last reset), computed in double.
double clockSeconds();
// The same as float, the form the game keeps its times in.
float clockSecondsFloat();
// Milliseconds since the clock started; wraps like a 32-bit tick counter.
uint32_t clockTicks();

// Restarts the clock at 0.
void resetClock();

// Manual mode: time stands still until advanced. Switching back resumes the real clock from the
// manual value, so time never runs backwards.
void setManualClock(bool manual);
bool isManualClock();
void advanceClock(double seconds);

// Sleeps on the real clock; on the manual clock it advances the time instead and returns at once.
void sleepSeconds(double seconds);

}  // namespace platform

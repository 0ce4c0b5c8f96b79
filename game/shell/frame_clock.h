// The program's frame clock and the two flags that switch what a main-loop pass runs: the timer
// (the clock service read as a counter of microseconds), the frame time taken at the top of every
// pass, and the race-running and menu-active flags. The main loop reads them; the race start and the
// race frame set them.
#pragma once

#include <cstdint>

extern float gFrameTime;            // seconds since the last startTimer, taken at the top of every pass
extern uint64_t gTimerStartCount;   // the counter value taken by startTimer (microseconds of the clock)
extern uint8_t gRaceRunning;        // a race is running: the pass runs the race frame
extern uint8_t gMenuActive;         // the pass runs the menu frame (1 at start)

void startTimer();
float elapsedSeconds();
// The seconds between two counter values of the given frequency, computed as the timer does: the low
// and high 32-bit halves apart, a borrow taken from the high difference, every step in float.
float counterSeconds(uint64_t startCount, uint64_t nowCount, uint64_t frequency);

// The per-frame handler of a menu page state that has no work: does nothing.
void emptyMenuPageFrame();

// The main loop, its timer, and the flags that switch what each pass does.
#pragma once

#include "game/settings/startup_flags.h"  // gQuitGame

#include <cstdint>

extern float gFrameTime;            // seconds since the last startTimer, taken at the top of every pass
extern uint64_t gTimerStartCount;   // the counter value taken by startTimer (microseconds of the clock)
extern uint8_t gRaceRunning;        // a race is running: the pass runs the race frame
extern uint8_t gMenuActive;         // the pass runs the menu frame (1 at start)

// Runs passes until gQuitGame is set at the end of one (see main_loop.cpp for the order).
void mainLoop();

// The timer: the clock service (platform/clock.h) read as a counter of microseconds.
void startTimer();
float elapsedSeconds();
// The seconds between two counter values of the given frequency, computed as the timer does: the low
// and high 32-bit halves apart, a borrow taken from the high difference, every step in float.
float counterSeconds(uint64_t startCount, uint64_t nowCount, uint64_t frequency);

// Asks the game to end as its quit page does (gQuitGame); a dedicated host gets the host window's exit
// request instead. Window close and the quit signals come here.
void requestQuit();

// The main loop's pass counter, and a limit after which it asks to quit (0: none). The limit is taken
// from the environment variable RACING_QUIT_AFTER_FRAMES by the program start; tests and the headless
// smoke run use it to end by themselves.
extern uint32_t gMainLoopPasses;
extern uint32_t gQuitAfterPasses;

// Back to the state at program start.
void resetMainLoopState();

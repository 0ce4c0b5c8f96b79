// The main loop, its timer, and the flags that switch what each pass does.
#pragma once

#include "game/settings/startup_flags.h"  // gQuitGame
#include "game/shell/frame_clock.h"      // gFrameTime, gRaceRunning, gMenuActive, the timer

#include <cstdint>


// Runs passes until gQuitGame is set at the end of one (see main_loop.cpp for the order).
void mainLoop();


// Asks the game to end as its quit page does (gQuitGame); a dedicated host gets the host window's exit
// request instead. Window close and the quit signals come here.
void requestQuit();

// The main loop's pass counter, and a limit after which it asks to quit (0: none). The limit is taken
// from the environment variable RACING_QUIT_AFTER_FRAMES by the program start; tests and the headless
// smoke run use it to end by themselves.
extern uint32_t gMainLoopPasses;
extern uint32_t gQuitAfterPasses;

// Test aid: called at the end of every main-loop pass (after the frame was presented and a message
// handled) with the pass number; a test advances the manual clock, pushes input, starts a race or reads
// state there. Empty by default.
using MainLoopPassHook = void (*)(uint32_t pass);
void setMainLoopPassHook(MainLoopPassHook hook);

// Back to the state at program start.
void resetMainLoopState();

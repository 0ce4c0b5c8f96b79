// The game clock: seconds of the race session as a 32-bit float. The race session moves it each
// frame (and sets it below 0 before a start); the engine's timed state machines (fsm.h), the
// commentator and the game's recorders read it.
#pragma once

extern float gGameClock;

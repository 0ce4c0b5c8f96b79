// The race start: InitNewGame turns the front end's choices (venue, laps or limits, racers, teams,
// network session, replay) into a running race, and the loading bar drawn while the venue loads.
#pragma once

#include <cstdint>

// Sets up the race; false when the network start synchronisation failed or the venue is not in the
// level table (nothing loaded then). Leaves the race clock in its pre-start phase.
bool InitNewGame();
// The program's timer started again from 0, as every race start does; the times the network session
// keeps move with it (the timer-restarted race hook).
void restartRaceTimer();

// The host's check of the other racers at the start of a network race: in an Internet game their users
// are validated first; a racer that never reported ready is removed (event kind 4, reason 1), one whose
// session state is 2 or more or whose user was refused is removed with reason 2.
void removeRacersNotReady();

// The loading bar: total units and expected total, the bar's length in pixels (at most 354).
void advanceProgressBar(int32_t units);
void resetProgressBar();
int32_t progressBarTotal();
int32_t progressBarExpected();
int32_t progressBarPixels();
// The largest bar length drawn since the last reset.
int32_t progressBarLongestDrawn();
// The waiting picture, presented; engine failures end the program.
void presentLoadingFrame();

// Common picture numbers of the loading screen: the bar's two frame halves and the waiting picture.
inline constexpr int32_t kLoadingFrameLeftPicture = 13;
inline constexpr int32_t kLoadingFrameRightPicture = 14;
inline constexpr int32_t kLoadingWaitPicture = 15;

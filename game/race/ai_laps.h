// The computer riders' runs: the choice of AI lap files by difficulty (a window of the files sorted
// slowest first, and a time scale), the per-lap table of files already given out so that riders of
// one race drive different laps, the start-delay slots, and the loading of the laps joined into one
// run (or of the venue's best race for a ghost). RunRecorder::loadAiLapsAndGhosts is defined here.
#pragma once

#include <cstddef>
#include <cstdint>

class RunRecorder;

inline constexpr int32_t kMaxAiLapFiles = 128;
inline constexpr int32_t kUsedLapRows = 9;
inline constexpr int32_t kStartDelaySlots = 8;
inline constexpr float kStartDelayStep = 0.05f;
inline constexpr size_t kGhostFileLimit = 1000000;  // the most bytes of a best-race file read

// The files a difficulty level draws from: sorted indexes lo..hi of n files, and the time scale.
struct AiLapWindow {
  int32_t lo = 0, hi = 0;
  float timeScale = 1.0f;
};
AiLapWindow aiLapWindow(int32_t fileCount, int32_t level, bool championship);

// Clears the used-file table and the start-delay slots, sets the slot count (held to 1-8) and the
// last loaded start time -1.
void resetAiStartSlots(int32_t slotCount);
// A file for lap `lap` from the window (the game's generator; files already given out for that lap
// are passed over while unused ones remain); laps past the ninth use the last row.
int32_t pickAiLap(int32_t lap, const AiLapWindow& window, int32_t fileCount);
// A free start-delay slot (its delay is slot x 0.05 s), marked used; slot 0 when none is free.
int32_t pickStartDelaySlot();
// The start time of the last run loaded (-1 after a reset).
float lastLoadedStartTime();

// Appends one run file's records to the recorder with their times moved by `timeOffset`, joining it
// to what is there when `join` is set; `reserve` samples are kept free behind it. False, with nothing
// appended, when the file is refused or does not fit.
bool appendRunFile(RunRecorder& recorder, const uint8_t* bytes, size_t size, bool bestRace, float timeOffset,
                   bool join, int32_t reserve, float* startTime, float* runTime, uint8_t* slot);
// Rewrites the 17 samples around the join at sample `w` onto an even time step and a blend toward the
// straight line between the samples 8 before and 8 after it; nothing when fewer than 8 lie on either side.
void joinLaps(RunRecorder& recorder, int32_t w);
// Appends the trailing sample half a second past the last one, along the last step.
void appendTrailingSample(RunRecorder& recorder);

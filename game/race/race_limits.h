// Race limits and the race-over decision. A lap race ends when its racers have finished or a time-out
// after the first finisher has run out; a stunt contest at its score or time limit; every race at the
// latest 2400 s plus a 180-s time-out after its start. The host (or the single-play machine) detects
// the limits and announces them as kind-10 game events so that every machine sets the same flags; each
// machine then declares the race over from those flags (the race-over test) and shows the race-over
// picture.
#pragma once

#include <cstdint>

struct GameEvent;

inline constexpr float kNoLimitTime = 999999.9f;
inline constexpr float kLongestRace = 2400.0f;      // s: the 2400-s limit
inline constexpr float kLongestRaceTimeout = 180.0f;
inline constexpr float kUnfinishedTime = 2580.0f;   // the time of a racer that did not finish

// Reasons of the kind-10 event.
enum RaceLimitReason : uint8_t {
  kLimitFirstFinisher = 0,
  kLimitAllFinished = 1,
  kLimitScore = 2,
  kLimitTime = 3,
  kLimit2400 = 4,
};

struct RaceLimitState {
  uint8_t allFinished = 0;
  uint8_t limit2400Reached = 0;
  uint8_t timeLimitReached = 0;
  uint8_t scoreLimitReached = 0;
  uint8_t firstFinisher = 0;
  float firstFinishTime = kNoLimitTime;
  float scoreLimitTime = kNoLimitTime;
  float limitTime = kNoLimitTime;
  float allFinishedTime = 0.0f;
  // The active race-over time-out: the configured one (gFinishTimeout) at the race set-up, changed by
  // the kind-10 events.
  float finishTimeout = 0.0f;
  // The race clock when the race was declared over.
  float endClock = 0.0f;
};
extern RaceLimitState gRaceLimits;

// The flags cleared and the three times 999999.9 (race set-up and racer reset).
void resetRaceLimitState();
// Once a race frame (also in replays; nothing on a network client): posts a kind-10 event for every
// limit newly reached.
void checkRaceLimits();
// Whether the race is over by the limit flags and the clock (the frame's test outside replays).
bool raceOverTest();
// The race frame's race-over step outside replays: when the test says so, a single-play local racer
// that did not finish gets 2580 s as its time, then chooseRaceOverPicture. True when the race is over.
bool runRaceOverTest();
// Declares the race over once (nothing when it already is): the end clock and time, overlay 38's
// picture, the sound gains saved, the race-over reason 1, every racer's target cleared, the standings
// display cleared.
void chooseRaceOverPicture();
// A stunt contest's time or score limit has been reached.
bool contestLimitReached();

// The kind-10 handlers: the limit flags and times by reason (perform), and the score and time limit
// pictures (announce).
void performRaceLimitEvent(GameEvent* event);
void announceRaceLimitEvent(GameEvent* event);

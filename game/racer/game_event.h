// The game event record: one change of a race that every machine performs in the same order. Its stored
// form is 44 bytes, little-endian, the form replays and saved games keep; in memory it is a plain record.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr size_t kGameEventRecordSize = 44;
inline constexpr uint8_t kNoEventSource = 255;

struct GameEvent {
  int32_t sequence = -1;   //  0: position in the performing order; -1 until numbered
  float stamp = 0.0f;      //  4: gFrameTime when created and again when performed
  float raceTime = 0.0f;   //  8: the poster's gFrameTime, then the race clock when performed
  uint8_t kind = 0;        // 12: 0-10, the row of the handler table
  uint8_t source = kNoEventSource;  // 13: the slot that caused it; 255 none
  uint8_t target = 0;      // 14: the slot it is about
  uint8_t reason = 0;      // 15
  uint8_t extra = 0;       // 16
  uint8_t scratch[8] = {}; // 17-24: the long wire form's packed payload, copied on receipt
  uint8_t flag = 0;        // 25
  uint8_t wirePayload = 0; // not stored: scratch holds the payload as it travels, and the values are
                           // what it decodes to (the long form is sent from scratch, not re-packed)
  int32_t value1 = 0;      // 28
  int32_t value2 = 0;      // 32
  int32_t value3 = 0;      // 36
  float value4 = 0.0f;     // 40
};

// sequence -1, stamp gFrameTime, raceTime 0, kind 0, source 255, the rest 0 (null is ignored).
void initGameEvent(GameEvent* event);

// A gate passage's race time as a gate event (kind 6) carries it: the hundredths (the time x 100,
// rounded, halves up) in `reason` and the whole seconds x 388 in `value4`, both taken from the one
// rounded count, so that a time a hair under a whole second (59.996 s) travels as 60.00 and not as
// 59.00. Readers add the two back together.
void writeGateEventTime(GameEvent* event, float seconds);

// The stored form: 44 bytes (bytes 26 and 27 written 0).
void writeGameEventRecord(const GameEvent& event, uint8_t out[kGameEventRecordSize]);
// Reads the stored form; false (and *event untouched) when fewer than 44 bytes are given.
bool readGameEventRecord(const uint8_t* in, size_t size, GameEvent* event);

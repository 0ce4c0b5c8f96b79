// Race standings for reserved players (type 26, 216 bytes, host -> each reserved player): while a race
// runs, players waiting for the next match learn who leads. Layout after the 8-byte frame:
//   8    venue name (17 bytes)
//   25   eight racer names of 17 bytes
//   164  eight stunt scores (32-bit signed, -1 for an empty row)
//   196  eight checkpoint progress bytes
//   204  eight lap numbers plus one
//   212  race time in tenths of a second (32 bits; 0 until the race clock passes 0)
// Multi-byte fields little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/racer/session_player.h"

inline constexpr size_t kStandingsMessageSize = 216;
inline constexpr int32_t kStandingsRows = 8;
inline constexpr size_t kStandingsNameSize = 17;
inline constexpr float kStandingsInterval = 10.0f;

// What a waiting client received last (the waiting room shows it).
struct ReceivedStandings {
  uint8_t received = 0;
  char venue[kStandingsNameSize] = {};
  char names[kStandingsRows][kStandingsNameSize] = {};
  int32_t scores[kStandingsRows] = {};
  uint8_t progress[kStandingsRows] = {};
  uint8_t laps[kStandingsRows] = {};
  float raceTime = 0.0f;     // seconds
  float receivedAt = 0.0f;   // gFrameTime
};
extern ReceivedStandings gReceivedStandings;
// gFrameTime of the host's last standings send.
extern float gLastStandingsSendTime;

// The message of the current race: venue, race time and up to eight racers in race order.
void buildRaceStandingsMessage(uint8_t message[kStandingsMessageSize]);
// Host, every race frame: in the racing state after the pre-start phase, at most every 10 s, the
// standings to every reserved slot 0-7.
void SendRaceStandings();
// Client: the copy above; a row with a negative score keeps its previous name; names and the venue
// are stored terminated.
void HandleRaceStandings(const uint8_t* message, const SessionAddress& from);

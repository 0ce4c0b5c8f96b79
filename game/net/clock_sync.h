// The clocks of a session: every client measures the offset from its own clock to the host's with a
// ten-sample round-trip exchange (time-sync request 13, answer 14), and the times that travel between
// programs are in the host's clock (host time = local time + gHostClockOffset, game/sim/sim_hooks.h).
// Also the race start time in the host's clock (type 1) and the match-over notice (24) to a player
// who waited for the race to end.
//
// Message layouts (bytes 0-7 the frame; all unused bytes zero):
//   13 TimeSyncRequest (28, client -> host): 8-9 request number, 10 requesting slot, 11-14 the send
//      time in the client's clock (a time stamp), 23-26 filled by the host.
//   14 TimeSyncAnswer (28, host -> the requesting slot): bytes 8-27 of the request, 23-26 the host's
//      clock when it answered.
//   1 RaceStartTime (16, host -> all others, reliable, 7 sends 750 ms apart): 12-15 the race start in
//      the host's clock.
//   24 MatchOver (14, host -> one player, reliable, 5 sends 1000 ms apart, reserved players too).
#pragma once

#include <cstdint>

#include "game/racer/session_player.h"

inline constexpr int kTimeSyncSamples = 10;
inline constexpr float kMaxSyncRoundTrip = 2.0f;         // longer round trips are dropped
inline constexpr float kChatRoomSyncHold = 7.0f;         // no samples this long after entering the chat room
inline constexpr float kHostSyncHoldAfterSetup = 2.0f;   // the host answers nothing this long after a race set-up
inline constexpr float kSyncRequestInterval = 0.5f;
inline constexpr float kSynchroniseLimit = 40.0f;

struct TimeSyncSample {
  float sendTime = 0.0f;     // this program's clock when the request left
  float receiveTime = 0.0f;  // this program's clock when the answer arrived
  float hostTime = 0.0f;     // the host's clock when it answered
};
extern TimeSyncSample gTimeSyncSamples[kTimeSyncSamples];

// Client: a request with the next request number and the current clock to the host (nothing on the host).
void SendTimeSyncRequest();
// Host: answers a client's request with the host's clock, to the verified sender only; requests that
// name another slot, and every request in the first 2 s after a race set-up, get no answer.
void HandleTimeSyncRequest(const uint8_t* message, const SessionAddress& fromAddress);
// Host: type 14 with bytes 8-27 of `request` (the host's time already in 23-26) to `slot`.
void SendTimeSyncAnswer(const uint8_t* request, int32_t slot);
// Client: takes a sample from an answer for its own slot; every tenth accepted sample sets the offset,
// the average round trip, the clock-synchronised flag and the own ping, and starts a fresh count.
void HandleTimeSyncAnswer(const uint8_t* message, const SessionAddress& fromAddress);
// Client: requests every 0.5 s until ten samples were averaged (true) or 40 s passed (false). Polls the
// network, pumps window events and yields about a millisecond per pass; a quit request ends it (false).
bool SynchroniseClock();

// Host: the race start in its clock to every other player (not the reserved ones).
void SendRaceStartTime(float raceStartTime);
// Client: the race start in the host's clock and in the local clock; the arrival flag.
void HandleRaceStartTime(const uint8_t* message, const SessionAddress& fromAddress);
// Host: the match-over notice to one player.
void SendMatchOver(int32_t slot);

// One pass of a blocking wait: one window message handled and about a millisecond yielded. False when
// the program was asked to quit.
bool waitPass();
// Waits `seconds` in such passes; false on a quit request.
bool waitSeconds(float seconds);

// The session's slots: the operations over the player table (game/racer/session_player.h) and the
// peer blocks beside it (where to send to and what to send per slot), the joined count, the slow
// rider-state send interval and the schedule of the host's race results.
//
// Slots 0-7 hold racers, slot 8 a dedicated host, slots 9 and 10 viewers (a player named with the
// viewer name setting). The host assigns slots and sends the table; clients mirror it. The joined
// count (the session race parameters' playerCount) counts the connected racers of slots 0-7.
#pragma once

#include <cstdint>

#include "game/racer/session_player.h"

inline constexpr int kRacerSessionSlots = 8;
inline constexpr int kDedicatedHostSlot = 8;
inline constexpr int kQueueRecords = 10;
inline constexpr int kBigRecordSize = 24;
inline constexpr int kSmallRecordSize = 14;
inline constexpr int kRiderStateSize = 24;

struct PeerBlock {
  SessionAddress address;   // where datagrams for the slot go
  float lastHeard = 0.0f;   // when the slot last proved alive (seconds since start-up)
  uint8_t statePending = 0; // storedState holds a state not yet forwarded
  uint8_t storedState[kRiderStateSize] = {};
  uint8_t bigQueue[kQueueRecords][kBigRecordSize] = {};
  uint16_t bigCount = 0;
  uint8_t smallQueue[kQueueRecords][kSmallRecordSize] = {};
  uint16_t smallCount = 0;
};

extern PeerBlock gPeerBlocks[kSessionSlots];
// Byte n holds n while slot n is assigned, 0 otherwise.
extern uint8_t gSessionSlotMap[kSessionSlots];
// The slow rider-state send interval, seconds (default 0.125).
extern float gSendInterval;
// When the host sends its race results to each slot (frame time, seconds).
extern float gSessionInfoSendTimes[kSessionSlots];
// Set by every change of what the chat room shows; read and cleared once a frame.
extern uint8_t gPlayerTableChanged;
// On the host: the slot was given to an address that has not sent anything since its first join
// request; it takes no messages but the match-over notice (when reserved) until it does.
extern uint8_t gSlotAwaitingWord[kSessionSlots];

// Every slot free (name empty, status 1, teamIndex = the slot), the joined count 0, the peer blocks zero.
void ResetSessionPlayerTable();
// A session is over: the table as reset, and a dedicated host's window lists no player.
void ClearSessionPlayers();
// The session settings' two record-holder names empty, their values 0, their sled-model bytes 255.
void ResetSessionPlayerNames();
// A slot for a player: -1 with *outCode 2 when the session is full; otherwise the slot with *outCode 0
// (connected) or 1 (reserved: a race is running, or outside the chat room a player other than the
// host). `isRemote` false is the host claiming its own slot.
int32_t AllocateSessionPlayerSlot(const char* name, bool isRemote, int32_t* outCode);
// Frees a connected or reserved slot 0-10 (others are left alone).
void FreeSessionPlayerSlot(int32_t slot);
// Frees every reserved slot (a race starts).
void FreeReservedSlots();
bool TakePlayerTableChanged();
// The session's host name (32 characters).
const char* GetSessionHostName();
// The slow send interval for a race of `playerCount` players.
void InitSendIntervals(int32_t playerCount);
// From the host's roster: half its interval, at least 0.125 s.
void SetSendIntervalFromHost(int32_t milliseconds);
// Slot `slot`'s race results are due 5 s from now plus 0.75 s (network_speed 0) or 0.25 s per slot.
void ScheduleSessionInfoSend(int32_t slot);
// Called twice by the race set-up; does nothing.
void sessionSetupNoop();
// Clears the clock synchronisation's request number, sample count and syncing flag, the join refusal
// and the three bytes of the event wire that nothing reads.
void ResetJoinAndSyncFlags();

// A slot number 0-10.
inline bool isSessionSlot(int32_t slot) { return slot >= 0 && slot < kSessionSlots; }
// Whether the host sends a message of `type` to the slot: connected, or reserved when
// `includeReserved`; on the host a slot awaiting its first word takes only the match-over notice.
bool slotTakesMessages(int32_t slot, bool includeReserved, uint8_t type);

/*
 * Measures how far the host's clock is from the local one and uses that offset to convert times
 * sent by the host. SynchroniseClock sends requests and polls; the host stamps each request it
 * accepts and returns it, and HandleTimeSyncAnswer collects the results in gTimeSyncSamples. The
 * tenth sample triggers the averaging, which clears gClockSyncing, the flag the waiting loop
 * watches. The race start time travels in the host's clock and is converted with the offset. The
 * blocking waits share waitPass, which stops them on a quit request.
 */
#include "game/net/clock_sync.h"

#include <cstring>

#include "game/net/clock_sync_state.h"
#include "game/net/reliable_delivery.h"
#include "game/net/session_entry.h"
#include "game/net/session_frame.h"
#include "game/net/session_open.h"
#include "game/net/session_players.h"
#include "game/net/session_socket.h"
#include "game/net/session_state.h"
#include "game/net/time_stamp.h"
#include "game/net/wire_fields.h"
#include "game/race/race_hooks.h"
#include "game/race/race_state.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hooks.h"
#include "platform/clock.h"

TimeSyncSample gTimeSyncSamples[kTimeSyncSamples];

namespace {

constexpr uint16_t kTimeSyncSize = 28;
constexpr uint16_t kRaceStartTimeSize = 16;
constexpr uint16_t kMatchOverSize = 14;
constexpr size_t kSyncNumber = 8;
constexpr size_t kSyncSlot = 10;
constexpr size_t kSyncSendTime = 11;
constexpr size_t kSyncHostTime = 23;

// The ten samples averaged: the offset, the average round trip and what follows from them.
void averageSamples() {
  float offsetSum = 0.0f;
  float tripSum = 0.0f;
  for (const TimeSyncSample& s : gTimeSyncSamples) {
    const float trip = s.receiveTime - s.sendTime;
    // Takes the answer to have left the host half a round trip ago. Sent at 10.0, host time 50.1,
    // received at 10.2: the trip is 0.2 and the offset 50.1 + 0.1 - 10.2 = 40.0.
    offsetSum += s.hostTime + trip * 0.5f - s.receiveTime;
    tripSum += trip;
  }
  // The factor 0.1 stands for ten samples and has to change together with kTimeSyncSamples.
  gHostClockOffset = offsetSum * 0.1f;
  gAverageRoundTrip = tripSum * 0.1f;
  gRace.clockSynchronised = 1;
  // A new offset moves the local start time too: host start 100 with offset 40 gives 60. With
  // preStart set, both local values are left alone.
  if (gRace.preStart == 0) {
    gRaceStartLocalTime = gRaceStartHostTime - gHostClockOffset;
    gRace.raceStartTime = gRaceStartLocalTime;
  }
  const int32_t own = gOwnSessionSlot;
  // Only a client with a valid slot writes its own table entry; an average trip of 0.25 s is
  // stored as 250.
  if (gNetworkGame != 0 && own != gHostSessionSlot && isSessionSlot(own)) {
    gSessionPlayers[own].pingMs = static_cast<uint16_t>(cutToInt(gAverageRoundTrip * 1000.0f));
    gPlayerTableChanged = 1;
  }
  // Ends the loop in SynchroniseClock; the zero count lets the next round of answers fill the
  // samples from the first one again.
  gClockSyncing = 0;
  gTimeSyncSampleCount = 0;
}

}  // namespace

void SendTimeSyncRequest() {
  if (isSessionHost()) return;
  uint8_t m[kTimeSyncSize];
  startSessionMessage(m, kMsgTimeSyncRequest, kTimeSyncSize);
  writeLe16(m + kSyncNumber, gTimeSyncRequestNumber);
  m[kSyncSlot] = static_cast<uint8_t>(gOwnSessionSlot);
  PackTimeStamp(elapsedSeconds(), m + kSyncSendTime);
  ++gTimeSyncRequestNumber;
  SendSessionMessage(m, kTimeSyncSize, kTargetHost, false);
}

void HandleTimeSyncRequest(const uint8_t* message, const SessionAddress&) {
  if (!isSessionHost()) return;
  // The dispatcher checked that the sender byte names the slot of the source address; the answer goes
  // there and only there.
  const uint8_t slot = message[kSyncSlot];
  if (slot != message[kFrameSender] || slot >= kRacerSessionSlots) return;
  uint8_t copy[kTimeSyncSize] = {};
  std::memcpy(copy + 8, message + 8, kTimeSyncSize - 8);
  // Written after the copy, which would otherwise overwrite the host's stamp with the request's
  // bytes.
  PackTimeStamp(elapsedSeconds(), copy + kSyncHostTime);
  if (gRaceRunning != 0 && gFrameTime - gRace.raceLoadedTime < kHostSyncHoldAfterSetup) return;
  SendTimeSyncAnswer(copy, slot);
}

void SendTimeSyncAnswer(const uint8_t* request, int32_t slot) {
  uint8_t m[kTimeSyncSize];
  startSessionMessage(m, kMsgTimeSyncAnswer, kTimeSyncSize);
  // The client's own send time goes back with the answer, so the client needs no list of requests
  // under way.
  std::memcpy(m + 8, request + 8, kTimeSyncSize - 8);
  SendSessionMessage(m, kTimeSyncSize, slot, false);
}

void HandleTimeSyncAnswer(const uint8_t* message, const SessionAddress&) {
  if (isSessionHost()) return;
  if (message[kSyncSlot] != static_cast<uint8_t>(gOwnSessionSlot) || gOwnSessionSlot < 0) return;
  if (gTimeSyncSampleCount > kTimeSyncSamples - 1 || gTimeSyncSampleCount < 0) return;
  // The entry is filled before the answer is accepted. A rejected one leaves the count unchanged,
  // so the next answer overwrites it.
  TimeSyncSample& sample = gTimeSyncSamples[gTimeSyncSampleCount];
  UnpackTimeStamp(&sample.sendTime, message + kSyncSendTime);
  UnpackTimeStamp(&sample.hostTime, message + kSyncHostTime);
  const float now = elapsedSeconds();
  // A request sent before the game's timer restarted (a race set-up) carries a later stamp than now.
  if (now - sample.sendTime > kMaxSyncRoundTrip || now < sample.sendTime) return;
  if (gSessionState == kStateChatRoom && gFrameTime - gChatRoomEntryTime < kChatRoomSyncHold) return;
  if (gRace.timeSyncHold != 0) return;
  sample.receiveTime = now;
  ++gTimeSyncSampleCount;
  if (gTimeSyncSampleCount <= kTimeSyncSamples - 1) return;
  averageSamples();
}

bool SynchroniseClock() {
  gClockSyncing = 1;
  // Samples left from an unfinished round are dropped, so the average holds only answers taken
  // during this call.
  gTimeSyncSampleCount = 0;
  const float start = elapsedSeconds();
  // Dated back by one interval, so the first request leaves as soon as the clock has moved past
  // start and not half a second later.
  float lastRequest = start - kSyncRequestInterval;
  for (;;) {
    NetworkFramePoll();
    // HandleTimeSyncAnswer compares gFrameTime with the chat room hold, so it has to keep moving
    // while this loop blocks.
    gFrameTime = elapsedSeconds();
    const float now = gFrameTime;
    if (now - lastRequest > kSyncRequestInterval) {
      SendTimeSyncRequest();
      lastRequest = now;
    }
    // Tested before the time limit, so a round completed in the very last pass still counts as
    // success.
    if (gClockSyncing == 0) return true;
    if (now - start > kSynchroniseLimit) return false;
    if (!waitPass()) return false;
  }
}

void SendRaceStartTime(float raceStartTime) {
  if (!isSessionHost()) return;
  uint8_t m[kRaceStartTimeSize];
  startSessionMessage(m, kMsgRaceStartTime, kRaceStartTimeSize);
  PackTimeStamp(raceStartTime, m + 12);
  const SessionMessageInfo& info = *findSessionMessage(kMsgRaceStartTime);
  SendReliableMessage(m, kRaceStartTimeSize, kTargetOthers, info.transmissions, info.intervalMs, true, false);
}

void HandleRaceStartTime(const uint8_t* message, const SessionAddress&) {
  if (isSessionHost()) return;
  UnpackTimeStamp(&gRaceStartHostTime, message + 12);
  // Uses the offset known at this moment; a later averaging round works the local time out again
  // from gRaceStartHostTime while preStart is 0.
  gRaceStartLocalTime = gRaceStartHostTime - gHostClockOffset;
  gRaceStartTimeReceived = 1;
}

void SendMatchOver(int32_t slot) {
  if (!isSessionHost() || slot < 0 || slot >= kRacerSessionSlots) return;
  uint8_t m[kMatchOverSize];
  startSessionMessage(m, kMsgMatchOver, kMatchOverSize);
  const SessionMessageInfo& info = *findSessionMessage(kMsgMatchOver);
  SendReliableMessage(m, kMatchOverSize, slot, info.transmissions, info.intervalMs, true, true);
}

bool waitPass() {
  if (gRaceHooks.osTick != nullptr) gRaceHooks.osTick();
  // Read after the tick, so a quit raised while handling a window message ends the wait in the
  // same pass.
  if (gQuitGame != 0) return false;
  platform::sleepSeconds(0.001);
  return true;
}

// Zero or negative seconds return true without a single pass, so no window message is handled
// then.
bool waitSeconds(float seconds) {
  const float until = elapsedSeconds() + seconds;
  while (elapsedSeconds() < until) {
    if (!waitPass()) return false;
  }
  return true;
}

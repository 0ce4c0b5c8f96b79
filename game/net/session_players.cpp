/*
 * Manages the session's slots and the per-slot data beside the player table. Allocation picks a
 * slot by the kind of player and marks it connected or reserved; freeing reverses that, and
 * slotTakesMessages tells senders whether a slot may be used. The table entry, peer block, slot
 * map and joined count describe the same slot and have to change together. The remaining functions
 * set send times and intervals and clear flags in shared globals.
 */
#include "game/net/session_players.h"

#include <cstring>

#include "game/net/clock_sync_state.h"
#include "game/net/event_wire_state.h"
#include "game/net/join_state.h"
#include "game/net/session_frame.h"
#include "game/net/session_state.h"
#include "game/racer/race_params.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "game/shell/host_controls.h"
#include "game/shell/host_requests.h"
#include "game/shell/host_window.h"

PeerBlock gPeerBlocks[kSessionSlots];
uint8_t gSessionSlotMap[kSessionSlots] = {};
float gSendInterval = 0.125f;
float gSessionInfoSendTimes[kSessionSlots] = {};
uint8_t gPlayerTableChanged = 0;
uint8_t gSlotAwaitingWord[kSessionSlots] = {};

namespace {

constexpr int kHostPlayerList = 120;  // the host window's player list box

// Does no range check, so the caller must pass a valid slot.
bool slotFree(int32_t slot) { return gSessionPlayers[slot].connected == 0 && gSessionPlayers[slot].reserved == 0; }

// Keeps at most 16 characters. The zeroed field supplies the terminator, which strncpy does not
// write for a longer name; a null name gives an empty one.
void copyName(char (&field)[17], const char* name) {
  std::memset(field, 0, sizeof field);
  if (name != nullptr) std::strncpy(field, name, sizeof field - 1);
}

void adjustJoinedCount(int32_t slot, int delta) {
  if (slot >= kRacerSessionSlots) return;  // viewers and a dedicated host are not counted
  gSessionRaceParams.playerCount = static_cast<uint8_t>(gSessionRaceParams.playerCount + delta);
}

// A dedicated host without the race view lists its players in the host window.
void refillHostPlayerList(bool trailingEmptyLine) {
  if (!isHostWithoutView()) return;
  clearHostListBox(kHostPlayerList);
  for (int slot = 0; slot < kRacerSessionSlots; ++slot) {
    if (!slotFree(slot)) addHostListBoxLine(kHostPlayerList, gSessionPlayers[slot].name);
  }
  if (trailingEmptyLine) addHostListBoxLine(kHostPlayerList, "");
}

bool isViewerName(const char* name) {
  const char* viewer = gGameSettings.network_viewer_name;
  // Without the test for an empty setting, a player with an empty name would count as a viewer.
  if (viewer[0] == '\0' || name == nullptr) return false;
  return std::strncmp(name, viewer, 17) == 0;
}

}  // namespace

bool slotTakesMessages(int32_t slot, bool includeReserved, uint8_t type) {
  if (!isSessionSlot(slot)) return false;
  const SessionPlayer& p = gSessionPlayers[slot];
  if (!(p.connected != 0 || (includeReserved && p.reserved != 0))) return false;
  // The notice also needs includeReserved here, unless the slot is connected as well, because the
  // test above has already turned away a slot that is only reserved.
  if (gIsSessionHost != 0 && gSlotAwaitingWord[slot] != 0) return type == kMsgMatchOver && p.reserved != 0;
  return true;
}

void ResetSessionPlayerTable() {
  for (int slot = 0; slot < kSessionSlots; ++slot) {
    gSessionPlayers[slot] = SessionPlayer{};
    gSessionPlayers[slot].status = kPlayerNotReady;
    gSessionPlayers[slot].teamIndex = static_cast<uint8_t>(slot);
    gSessionSlotMap[slot] = 0;
    gPeerBlocks[slot] = PeerBlock{};
    gSlotAwaitingWord[slot] = 0;
  }
  gSessionRaceParams.playerCount = 0;
}

void ClearSessionPlayers() {
  ResetSessionPlayerTable();
  refillHostPlayerList(false);
}

// Leaves the player table alone; it is the record holders in the race parameters that are cleared.
void ResetSessionPlayerNames() {
  RaceParams& p = gSessionRaceParams;
  std::memset(p.raceRecordHolder, 0, sizeof p.raceRecordHolder);
  std::memset(p.lapRecordHolder, 0, sizeof p.lapRecordHolder);
  p.raceRecordValue = 0;
  p.lapRecordValue = 0;
  p.raceRecordModel = 255;
  p.lapRecordModel = 255;
}

int32_t AllocateSessionPlayerSlot(const char* name, bool isRemote, int32_t* outCode) {
  int32_t taken = 0;
  // Counts reserved slots too, so waiting players use up maxRacers. With maxRacers 4 and slots 0,
  // 1 and 3 taken, the next racer gets slot 2 and the one after that is refused. Viewers and a
  // dedicated host's own slot are chosen without this limit.
  for (int slot = 0; slot < kRacerSessionSlots; ++slot) taken += slotFree(slot) ? 0 : 1;

  int32_t slot = -1;
  if (gDedicatedHost != 0 && !isRemote) {
    if (slotFree(kDedicatedHostSlot)) slot = kDedicatedHostSlot;
  } else if (isViewerName(name)) {
    if (slotFree(9)) {
      slot = 9;
    } else if (slotFree(10)) {
      slot = 10;
    }
  } else if (taken < gSessionRaceParams.maxRacers) {
    for (int s = 0; s < kRacerSessionSlots && slot < 0; ++s) {
      if (slotFree(s)) slot = s;
    }
    if (slot >= 0) adjustJoinedCount(slot, +1);
  }
  if (slot < 0) {
    *outCode = 2;
    return -1;
  }

  SessionPlayer& p = gSessionPlayers[slot];
  copyName(p.name, name);
  gSessionSlotMap[slot] = static_cast<uint8_t>(slot);
  const int32_t hostOwnSlot = gDedicatedHost != 0 ? kDedicatedHostSlot : 0;
  bool connect;
  // While gMenuActive is 0 everyone is reserved, even the host's own slot. Otherwise a non-zero
  // gChatPhase connects everyone, and a zero one connects only the host's own slot.
  if (gMenuActive == 0) {
    connect = false;  // a race is running: wait for it
  } else if (gChatPhase != 0) {
    connect = true;
  } else {
    connect = slot == hostOwnSlot;
  }
  if (connect) {
    p.connected = 1;
    p.resultFlag = 0;
    *outCode = 0;
  } else {
    // Takes back the +1 made when the racer slot was chosen, since only connected racers count.
    // For slots 8 to 10, which were never added, the call changes nothing.
    adjustJoinedCount(slot, -1);
    p.reserved = 1;
    *outCode = 1;
  }
  refillHostPlayerList(true);
  return slot;
}

// The two flags alone make a slot free, so the old name stays in the entry until the next
// allocation or table reset. Freeing a free slot does nothing, which keeps the joined count from
// dropping twice.
void FreeSessionPlayerSlot(int32_t slot) {
  if (!isSessionSlot(slot) || slotFree(slot)) return;
  SessionPlayer& p = gSessionPlayers[slot];
  gSessionSlotMap[slot] = 0;
  // Has to run before connected is cleared below. A slot that is only reserved was not counted, so
  // the count stays.
  if (p.connected != 0) adjustJoinedCount(slot, -1);
  p.connected = 0;
  p.reserved = 0;
  p.pingMs = 0;
  p.reportFlag = 0;
  p.announceJoin = 0;
  p.countryIndex = 0;
  p.status = kPlayerNotReady;
  gPeerBlocks[slot] = PeerBlock{};
  gSlotAwaitingWord[slot] = 0;
  refillHostPlayerList(false);
}

void FreeReservedSlots() {
  for (int slot = 0; slot < kSessionSlots; ++slot) {
    if (gSessionPlayers[slot].reserved != 0) FreeSessionPlayerSlot(slot);
  }
}

// Reading clears the flag, so several changes between two calls are reported once, and a second
// reader in the same frame would get false.
bool TakePlayerTableChanged() {
  const bool changed = gPlayerTableChanged != 0;
  gPlayerTableChanged = 0;
  return changed;
}

const char* GetSessionHostName() { return gSessionHostName; }

// Only network_speed 0 lengthens the interval, and only for 5 to 8 players: 6 players give 0.33 s,
// while 4 players keep 0.125 s.
void InitSendIntervals(int32_t playerCount) {
  gSendInterval = 0.125f;
  if (gGameSettings.network_speed != 0) return;
  switch (playerCount) {
    case 5: gSendInterval = 0.215f; break;
    case 6: gSendInterval = 0.33f; break;
    case 7: gSendInterval = 0.455f; break;
    case 8: gSendInterval = 0.62f; break;
    default: break;
  }
}

// 400 ms becomes 0.4 / 2 = 0.2 s; 100 ms would give 0.05 s and is raised to 0.125 s.
void SetSendIntervalFromHost(int32_t milliseconds) {
  const float interval = static_cast<float>(milliseconds) * 0.001f / 2.0f;
  gSendInterval = interval < 0.125f ? 0.125f : interval;
}

// The step per slot spreads the sends over time. At frame time 60, slot 3 is due at 60 + 5 + 3 *
// 0.75 = 67.25 with network_speed 0, and at 65.75 with any other speed.
void ScheduleSessionInfoSend(int32_t slot) {
  if (!isSessionSlot(slot)) return;
  const float step = gGameSettings.network_speed == 0 ? 0.75f : 0.25f;
  gSessionInfoSendTimes[slot] = gFrameTime + 5.0f + static_cast<float>(slot) * step;
}

void sessionSetupNoop() {}

void ResetJoinAndSyncFlags() {
  gTimeSyncRequestNumber = 0;
  gTimeSyncSampleCount = 0;
  gClockSyncing = 0;
  gJoinRefused = 0;
  gEventWireSpareBytes[0] = gEventWireSpareBytes[1] = gEventWireSpareBytes[2] = 0;
}

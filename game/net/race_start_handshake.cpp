/*
 * Holds back a network race until its players are ready, with separate blocking loops for host and
 * client. The host repeats the race set-up to connected players, HandleReadyReport fills
 * gReadyTable from their answers, and go signals release the slots marked there. A client waits
 * for the set-up, checks the venue once, reports the result and repeats its report until released.
 * The message handlers only set flags and table entries; the loops notice them on a later pass, so
 * each loop must keep polling the network. installClockSyncHooks connects all this to the race
 * code.
 */
#include "game/net/race_start_handshake.h"

#include <cstring>

#include "engine/base/byte_order.h"
#include "game/frontend/network_page_services.h"
#include "game/net/clock_sync.h"
#include "game/net/clock_sync_state.h"
#include "game/net/join_exchanges.h"
#include "game/net/lobby_messages.h"
#include "game/net/session_frame.h"
#include "game/net/session_open.h"
#include "game/net/session_players.h"
#include "game/net/session_socket.h"
#include "game/net/wire_fields.h"
#include "game/race/race_hooks.h"
#include "game/race/race_state.h"
#include "game/racer/race_params.h"
#include "game/settings/game_settings.h"
#include "game/settings/sled_tuning.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hooks.h"

bool (*gHandshakeVenueCheck)() = checkSessionVenueForRace;
uint8_t gHostNoticeReceived = 0;
uint8_t gNetworkWaitDone = 0;
uint8_t gReportedTable[8] = {};

namespace {

constexpr uint16_t kStartSignalSize = 12;
constexpr uint16_t kReadyReportSize = 12;
constexpr uint16_t kHeaderOnlySize = 8;

// The last venue check's result, sent with every ready report.
uint8_t gVenueProblem = 0;

void sendHeaderOnly(uint8_t type, int32_t target) {
  uint8_t m[kHeaderOnlySize];
  startSessionMessage(m, type, kHeaderOnlySize);
  SendSessionMessage(m, kHeaderOnlySize, target, false);
}

// One pass of a loop that listens: the network polled, the frame time refreshed, a window message and
// a millisecond. False on a quit request.
bool pollPass() {
  NetworkFramePoll();
  // HostStartSync times its rounds by gFrameTime, so every pass has to refresh it.
  gFrameTime = elapsedSeconds();
  return waitPass();
}

int32_t connectedRacers() {
  int32_t n = 0;
  for (int32_t slot = 0; slot < kRacerSessionSlots; ++slot) n += gSessionPlayers[slot].connected != 0 ? 1 : 0;
  return n;
}

// One round to the slots of one parity: ready ones get the go signal, other connected ones the set-up.
void hostRound(int32_t parity) {
  // Parity 1 visits slots 1, 3, 5 and 7, parity 0 the even ones. A slot is therefore served in
  // every second round, about every two seconds.
  for (int32_t slot = parity; slot < kRacerSessionSlots; slot += 2) {
    if (slot == gOwnSessionSlot) continue;  // the host sends itself nothing
    if (gReadyTable[slot] != 0) {
      SendGoSignal(slot);
    } else if (gSessionPlayers[slot].connected != 0) {
      SendRaceSetup(slot, 1);
    }
  }
}

int32_t readyCount() {
  int32_t n = 0;
  for (uint8_t ready : gReadyTable) n += ready != 0 ? 1 : 0;
  // A playing host sends itself no set-up and gets no report from itself, so it is added here.
  // With three reports in, a playing host counts four and a dedicated host three.
  return n + (gDedicatedHost == 0 ? 1 : 0);
}

}  // namespace

void SendStartSignal() {
  if (!isSessionHost()) return;
  // The message goes to the others only and HandleStartSignal ignores it on a host, so the host
  // sets its own flag here.
  gStartSignalReceived = 1;
  uint8_t m[kStartSignalSize];
  startSessionMessage(m, kMsgStartSignal, kStartSignalSize);
  writeLeFloat(m + 8, gRace.raceStartTime);
  SendSessionMessage(m, kStartSignalSize, kTargetOthers, false);
}

void HandleStartSignal(const uint8_t*, const SessionAddress&) {
  if (isSessionHost()) return;
  // Only the arrival is recorded; the start time in bytes 8-11 is not read here.
  gStartSignalReceived = 1;
}

void SendReadyReport() {
  uint8_t m[kReadyReportSize];
  startSessionMessage(m, kMsgReadyReport, kReadyReportSize);
  m[8] = gVenueProblem;
  // Without a valid own slot there is no player entry to read, so the report says not ready.
  m[9] = isSessionSlot(gOwnSessionSlot) ? gSessionPlayers[gOwnSessionSlot].status : uint8_t{kPlayerNotReady};
  m[10] = static_cast<uint8_t>(gSledTuning.getModel());
  m[11] = static_cast<uint8_t>(gGameSettings.tuning_selection);
  SendSessionMessage(m, kReadyReportSize, kTargetHost, false);
}

void HandleReadyReport(const uint8_t* message, const SessionAddress&) {
  if (!isSessionHost()) return;
  const uint8_t slot = message[kFrameSender];
  // The sender's slot comes from the message and indexes two arrays, so one outside the racer
  // range is dropped before either is touched. A repeated report is harmless: it marks the slot
  // again and refreshes the stored values.
  if (slot >= kRacerSessionSlots) return;
  gReadyTable[slot] = 1;
  SessionPlayer& p = gSessionPlayers[slot];
  p.status = heldStatus(message[9]);
  p.sledModel = heldSledModel(message[10]);
  p.sledVariant = message[11];
}

void SendGoSignal(int32_t slot) {
  if (slot < 0 || slot >= kRacerSessionSlots) return;
  uint8_t m[kHeaderOnlySize];
  startSessionMessage(m, kMsgGoSignal, kHeaderOnlySize);
  SendSessionMessage(m, kHeaderOnlySize, slot, false);
}

void HandleGoSignal(const uint8_t*, const SessionAddress&) {
  if (isSessionHost()) return;
  gGoSignalReceived = 1;
}

bool HostStartSync() {
  gHostClockOffset = 0.0f;
  // Cleared before the first set-up goes out, since marks left from an earlier race would count as
  // ready now.
  std::memset(gReadyTable, 0, sizeof gReadyTable);
  gSessionRaceParams.playerCount = static_cast<uint8_t>(connectedRacers());
  // Fixed for the whole wait: a player who connects or drops out later does not change how many
  // the loop expects.
  const int32_t joined = gSessionRaceParams.playerCount;
  gFrameTime = elapsedSeconds();
  const float began = gFrameTime;
  float lastRound = began;
  bool firstRound = true;
  int32_t parity = 0;
  for (;;) {
    // The first round goes out at once; later ones need more than a second since the last.
    if (firstRound || gFrameTime - lastRound > kHostRoundInterval) {
      firstRound = false;
      lastRound = gFrameTime;
      parity ^= 1;
      hostRound(parity);
      // Tested only after a round, so the last report can go unnoticed for about a second. A
      // playing host alone has 1 ready of 1 joined and leaves after the first round.
      if (readyCount() >= joined) break;
    }
    // Running out of time is not a failure: the race starts with the slots that are ready.
    if (gFrameTime - began > kHostRoundLimit) break;
    if (!pollPass()) return false;
  }
  // The last go signals, to every ready slot but the host's own, slot 0 included (a dedicated host's
  // client there starts with the others).
  for (int round = 0; round < kFinalGoRounds; ++round) {
    // Ten rounds have nine waits of 0.4 s between them, so this part takes about 3.6 s.
    if (round > 0 && !waitSeconds(kFinalGoRoundInterval)) return false;
    for (int32_t slot = 0; slot < kRacerSessionSlots; ++slot) {
      if (slot != gOwnSessionSlot && gReadyTable[slot] != 0) SendGoSignal(slot);
    }
  }
  return true;
}

bool ClientStartSync() {
  // Cleared before the clock synchronisation, so that a go signal from an earlier race cannot
  // release this one.
  gGoSignalReceived = 0;
  std::memset(gReadyTable, 0, sizeof gReadyTable);
  SynchroniseClock();
  if (gQuitGame != 0) return false;
  // The synchronisation measured the ping afresh: the host shows it while the race runs.
  SendPlayerStatusReport();
  gFrameTime = elapsedSeconds();
  const float began = gFrameTime;
  float lastCheck = began;
  bool reportSent = false;
  // Both times mean nothing until reportSent is true, so the tests below look at that flag first.
  float giveUpWaiting = 0.0f;
  float nextReport = 0.0f;
  for (;;) {
    NetworkFramePoll();
    gFrameTime = elapsedSeconds();
    const float now = gFrameTime;
    if (now - lastCheck > kClientCheckInterval) {
      lastCheck = now;
      if (gRaceSetupReceived != 0 && !reportSent) {
        // Set before the venue check, so the check runs once per handshake and later passes only
        // repeat the report.
        reportSent = true;
        // A set-up noticed at 2 s lets the client race at 29.3 s without a go signal. One noticed
        // after about 12.7 s meets the 40 s limit first, and the result is then false.
        giveUpWaiting = now + kClientGiveUpWaiting;
        gVenueProblem = gHandshakeVenueCheck() ? 1 : 0;
        if (gVenueProblem != 0) {
          // Five reports so that the host learns the player is there, then the race is abandoned.
          for (int i = 0; i < kVenueProblemReports; ++i) {
            if (i > 0 && !waitSeconds(kFinalGoRoundInterval)) return false;
            SendReadyReport();
          }
          return false;
        }
        SendReadyReport();
        nextReport = now + kClientCheckInterval;
      } else if (reportSent && now > nextReport) {
        // The time is compared only at the one-second checks, so a 1.5 s repeat falls on every
        // second check, about 2 s apart.
        nextReport = now + kClientReportRepeat;
        SendReadyReport();
      }
    }
    // Tested on every pass, outside the one-second check, so a go signal takes effect without that
    // delay.
    if (gGoSignalReceived != 0 || (reportSent && now > giveUpWaiting)) {
      // The client marks itself, since HandleReadyReport fills the table only on the host. The
      // second bound keeps the index within the racer slots.
      if (isSessionSlot(gOwnSessionSlot) && gOwnSessionSlot < kRacerSessionSlots) gReadyTable[gOwnSessionSlot] = 1;
      return true;
    }
    if (now - began > kClientWaitLimit) return false;
    if (!waitPass()) return false;
  }
}

bool SyncNetworkGameStart() {
  if (gNetworkGame == 0) return true;
  if (isSessionHost()) return HostStartSync();
  return ClientStartSync();
}

bool PlayerReportedReady(int32_t slot) { return slot >= 0 && slot < kRacerSessionSlots && gReadyTable[slot] != 0; }

void startHandshakeNothing() {}

void SendClientNotice17() {
  if (!isSessionHost()) sendHeaderOnly(kMsgClientNotice17, kTargetHost);
}

void SendClientNotice6() {
  if (!isSessionHost()) sendHeaderOnly(kMsgClientNotice6, kTargetHost);
}

bool WaitForHostNotice() {
  const float began = elapsedSeconds();
  float lastSend = began - 1.0f;
  for (;;) {
    const float now = elapsedSeconds();
    if (now - lastSend > 0.2f) {
      SendClientNotice17();
      lastSend = now;
    }
    if (gHostNoticeReceived != 0) return true;
    if (now - began > 10.0f) return false;
    if (!pollPass()) return false;
  }
}

bool PollUntilNetworkWaitDone() {
  while (gNetworkWaitDone == 0) {
    if (!pollPass()) return false;
  }
  return true;
}

void MarkSenderReported(const uint8_t* message) { gReportedTable[message[kFrameSender] % 8] = 1; }

bool HostWaitForReports() {
  const float began = elapsedSeconds();
  for (;;) {
    int32_t reported = 0;
    for (uint8_t r : gReportedTable) reported += r != 0 ? 1 : 0;
    if (reported >= gSessionRaceParams.playerCount - 1) return true;
    if (elapsedSeconds() - began > 20.0f) return false;
    if (!pollPass()) return false;
  }
}

bool ClientWaitForStartSignal() {
  const float began = elapsedSeconds();
  float lastSend = began - 2.0f;
  for (;;) {
    const float now = elapsedSeconds();
    if (now - lastSend > 1.5f) {
      SendClientNotice6();
      lastSend = now;
    }
    if (gStartSignalReceived != 0) return true;
    if (now - began > 30.0f) return false;
    if (!pollPass()) return false;
  }
}

bool WaitForPlayersOrStart() {
  if (gNetworkGame == 0) return true;
  return isSessionHost() ? HostWaitForReports() : ClientWaitForStartSignal();
}

// Replaces the start synchronisation already installed. installRaceWireHooks wraps the one it
// finds, so it has to run after this; otherwise its reset of the wire state would be lost.
void installClockSyncHooks() {
  RaceHooks& h = gRaceHooks;
  h.syncNetworkGameStart = SyncNetworkGameStart;
  h.sendStartSignal = SendStartSignal;
  h.sendTimeSyncRequest = SendTimeSyncRequest;
  // Writes to startTime only when the result is true; before the time has arrived the caller's
  // value stays as it was.
  h.hasRaceStartTime = [](float* startTime) {
    if (gRaceStartTimeReceived == 0) return false;
    *startTime = gRaceStartLocalTime;
    return true;
  };
  h.sendRaceStartTime = SendRaceStartTime;
  h.hostClockOffset = [] { return gHostClockOffset; };
  h.playerReady = PlayerReportedReady;
  h.sendMatchOver = [](int32_t slot) {
    // The slot is checked first because it indexes the player table.
    if (isSessionSlot(slot) && gSessionPlayers[slot].reserved != 0) SendMatchOver(slot);
  };
}

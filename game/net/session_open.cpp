/*
 * Starts and ends a network session and drives it once a frame. Hosting and joining first clear
 * what an earlier session left, then fill the globals that the rest of the session code shares.
 * Opening the socket is a separate step that neither of them takes. NetworkFramePoll picks the
 * housekeeping by gSessionState and then pumps the pending messages.
 */
#include "game/net/session_open.h"

#include <cstring>

#include "game/frontend/option_rows.h"
#include "game/net/master_server.h"
#include "game/net/clock_sync_state.h"
#include "game/net/join_exchanges.h"
#include "game/net/join_state.h"
#include "game/net/lan_discovery.h"
#include "game/frontend/dialogs.h"
#include "game/net/lobby_dialogs.h"
#include "game/net/lobby_screens.h"
#include "game/net/lobby_messages.h"
#include "game/net/online_login.h"
#include "game/net/race_results.h"
#include "game/net/reliable_delivery.h"
#include "game/net/session_dispatch.h"
#include "game/net/session_entry.h"
#include "game/net/scoreboard.h"
#include "game/net/session_log.h"
#include "game/net/session_players.h"
#include "game/net/session_socket.h"
#include "game/net/session_state.h"
#include "game/race/race_setup.h"
#include "game/race/team_setup.h"
#include "game/race/teams.h"
#include "game/racer/race_params.h"
#include "game/settings/game_settings.h"
#include "game/settings/sled_tuning.h"
#include "game/settings/startup_flags.h"
#include "game/settings/tuning_presets.h"
#include "game/shell/frame_clock.h"
#include "game/world/collision_hooks.h"
#include "platform/clock.h"

uint8_t gResultsPresent = 0;

namespace {

void clearNameFields() {
  ResetSessionPlayerNames();
}

// Takes the online identity from the login globals. The text fields are zeroed before each copy,
// so that no bytes of a longer earlier text stay behind the new one. Without a valid login the
// country is 0.
void fillOwnEntryFromLogin(SessionPlayer& p) {
  p.onlineUserId = gOnlineUserId;
  std::memset(p.onlineUserKey, 0, sizeof p.onlineUserKey);
  copyCut(p.onlineUserKey, sizeof p.onlineUserKey, gOnlineUserKey);
  p.experience = gOnlineLoginRecord.experience;
  p.rank = gOnlineLoginRecord.rank;
  p.sessionPlayerLoggedIn = gOnlineLoginValid;
  std::memset(p.title, 0, sizeof p.title);
  copyCut(p.title, sizeof p.title, gOnlineLoginRecord.title);
  p.networkSpeed = static_cast<uint8_t>(gGameSettings.network_speed);
  p.countryIndex = gOnlineLoginValid != 0 ? gLocalCountryIndex : 0;
}

// Claims the team of the player's colour, then copies its index and name into the entry. The
// member may be null or have no team; teamIndex and teamName then keep the values they had.
void joinOwnTeam(SessionPlayer& p) {
  const uint8_t colour = static_cast<uint8_t>(gGameSettings.player_color);
  ClaimSessionTeamIndex(0, colour);
  TeamMember* member = assignRacerToTeam(colour, gSessionRaceParams.teamMode != 0 ? 2 : 0);
  p.teamMember = member;
  const int32_t model = gSledTuning.getModel();
  p.sledModel = static_cast<uint8_t>(model);
  p.sledVariant = static_cast<uint8_t>(gGameSettings.tuning_selection);
  if (member != nullptr) {
    member->sledModel = model;
    if (member->team() != nullptr) {
      p.teamIndex = static_cast<uint8_t>(member->team()->index());
      std::memset(p.teamName, 0, sizeof p.teamName);
      copyCut(p.teamName, sizeof p.teamName, member->team()->name());
    }
  }
  // Comes after the team lookup so that both fields agree whether or not a team was found.
  p.teamIndexCopy = p.teamIndex;
}

}  // namespace

bool OpenGameSession() {
  if (gSessionSocketOpen == 2) return true;
  if (!OpenSessionSocket()) {
    const int error = gSessionSocket.lastErrno;
    sessionLog("The session socket could not be opened on port %u: %s", static_cast<unsigned>(gSessionPort),
               error != 0 ? std::strerror(error) : "unknown reason");
    // Cleans up here because CloseGameSession returns at once while gSessionSocketOpen is 0.
    CloseSessionSocket();
    return false;
  }
  gSessionSocketOpen = 2;
  return true;
}

// The order matters: the timers are reset before the session is named, because that reset clears
// the name, and the table is reset before a slot is allocated. When it returns false the old table
// is already gone, but the host flag, game mode and session state have not been changed yet.
bool StartHostSession(const char* sessionName, const char* playerName) {
  gJoinAccepted = 0;
  ResetSessionTimers();
  ResetSessionPlayerTable();
  clearNameFields();
  DrainSessionSocket();
  NameSession(sessionName);

  int32_t code = 0;
  const int32_t slot = AllocateSessionPlayerSlot(playerName, false, &code);
  if (slot < 0) return false;
  SetPeerAddress(0, kSessionPort, slot);
  gSessionPlayers[slot].peerAddress = gPeerBlocks[slot].address;

  const int32_t preset = gGameSettings.tuning_selection;
  if (gIsSessionHost != 0 && preset >= 0 && preset < gTuningPresetCount) {
    gSessionPlayers[0].sledModel = static_cast<uint8_t>(gTuningPresets[preset].model);
  }
  gOwnSessionSlot = static_cast<int16_t>(gDedicatedHost != 0 ? kDedicatedHostSlot : 0);
  gHostSessionSlot = static_cast<uint8_t>(gOwnSessionSlot);
  SessionPlayer& own = gSessionPlayers[gOwnSessionSlot];
  fillOwnEntryFromLogin(own);
  if (!isHostWithoutView()) joinOwnTeam(gSessionPlayers[0]);
  own.colour = static_cast<uint8_t>(gGameSettings.player_color);
  own.colourOrCountry = static_cast<uint8_t>(gGameSettings.team_color);

  for (float& t : gSessionInfoSendTimes) t = 0.0f;
  gOnlineResultsStatus = kResultsNone;
  gResultsPresent = 0;
  gScoreboardMode = gSessionRaceParams.teamMode;
  gHostingStarted = 1;
  gIsSessionHost = 1;
  gNetworkGame = 1;
  gGameMode = kNetworkGameMode;
  // Set after gIsSessionHost, because in this state NetworkFramePoll calls CheckSessionTimeouts,
  // which picks its host or client branch by that flag.
  SetSessionState(kStateChatRoom);
  return true;
}

// Prepares the tables and globals but leaves gSessionState alone. As in hosting, the session is
// named after ResetSessionTimers, which would otherwise wipe the new name.
bool JoinServerSession(const JoinTarget& server) {
  gJoinAccepted = 0;
  ResetSessionTimers();
  DrainSessionSocket();
  NameSessionWithId(server.name, server.sessionId);
  ResetSessionPlayerTable();
  clearNameFields();
  gHostSessionSlot = 0;
  gNetworkGame = 1;
  gGameMode = kNetworkGameMode;
  // Must follow ResetSessionPlayerTable, which clears every peer block and would erase the
  // server's address. The server sits in slot 0, the value just given to gHostSessionSlot.
  SetPeerAddress(server.ip, server.port, 0);
  gOnlineResultsStatus = kResultsNone;
  gResultsPresent = 0;
  ClearHeldRaceResults();
  return true;
}

bool JoinServerSession(const LanServerNode& server) {
  return JoinServerSession(JoinTarget{server.hostName, server.sessionId, server.ip, server.port});
}

void ResetSessionTimers() {
  ResetSessionNameAndReliables();
  gJoinAccepted = 0;
  gJoinRefused = 0;
  gRaceStartTimeReceived = 0;
}

void CloseGameSession() {
  // A second call ends here, because the first one set the flag to 0.
  if (gSessionSocketOpen == 0) return;
  // A session still under way is left first: its others are told before the socket goes.
  TellSessionOfExit();
  CloseSessionSocket();
  gMasterServer.closeSocket();
  gSessionSocketOpen = 0;
  FreeLanServerList();
}

LanServerNode* RefreshLanServerList() {
  BroadcastLanQuery();
  return LanServerListHead();
}

// The idle state returns before the pump, so datagrams left from an earlier session are discarded
// and not dispatched. Every other state reaches PumpSessionMessages, with or without housekeeping.
// In the chat room the time-outs run before the resends, so a player dropped in this frame is
// already out of the table.
void NetworkFramePoll() {
  switch (gSessionState) {
    case kStateIdle:
      DrainSessionSocket();
      return;
    case kStateChatRoom:
      CheckSessionTimeouts();
      ResendReliableMessages();
      break;
    case kStateRacing:
      ResendReliableMessages();
      break;
    default:
      break;
  }
  PumpSessionMessages();
}

void CheckSessionTimeouts() {
  const float now = elapsedSeconds();
  if (gIsSessionHost != 0) {
    for (int32_t slot = 0; slot < kRacerSessionSlots; ++slot) {
      if (slot == gOwnSessionSlot) continue;
      const float heard = gPeerBlocks[slot].lastHeard;
      // A cleared peer block has lastHeard 0, so a slot that was never heard from is not timed
      // out.
      if (!(heard > 1.0f)) continue;
      SessionPlayer& p = gSessionPlayers[slot];
      // A connected player last heard at 100 s is dropped once the clock passes 120 s, a reserved
      // one once it passes 110 s.
      const bool silent = (p.connected != 0 && heard + kConnectedTimeout < now) ||
                          (p.reserved != 0 && heard + kReservedTimeout < now);
      if (!silent) continue;
      // The team member is handed over while the entry is still in use. The list goes out after
      // the slot is freed, so it no longer shows the silent player as present.
      RemoveSessionPlayer(slot, p.teamMember);
      FreeSessionPlayerSlot(slot);
      SendPlayerList();
      gPlayerTableChanged = 1;
    }
    gHostScanTime = gFrameTime;
    return;
  }
  // The keep-alive runs on elapsedSeconds and the host's silence on gFrameTime. Each stored time
  // must be set from the clock it is compared with.
  if (gKeepAliveTime + kKeepAliveInterval < now) {
    SendPlayerStatusReport();
    gKeepAliveTime = now;
  }
  if (gHostAnswerTime + kHostSilenceLimit < gFrameTime) {
    ShowJoinFailure(kFailureLostContact);
    if (gCurrentDialog != nullptr) gCurrentDialog->setFirstHandler(LeaveNetworkSession);
    // Restarts the wait; without this the failure dialog would be shown again on every frame. If
    // the host stays silent, it returns after another 20 s.
    gHostAnswerTime = gFrameTime;
  }
}

bool sessionAlwaysTrueA() { return true; }
bool sessionAlwaysTrueB() { return true; }
void sessionNothing() {}

// Fractions of a microsecond are cut off. With this frequency the scaling changes nothing: 1.5 s
// gives a count of 1500000 and the same result.
int64_t sessionMicroseconds() {
  const double seconds = platform::clockSeconds();
  const uint64_t count = static_cast<uint64_t>(seconds * 1e6);
  constexpr uint64_t kFrequency = 1000000;
  return static_cast<int64_t>(count * 1000000 / kFrequency);
}

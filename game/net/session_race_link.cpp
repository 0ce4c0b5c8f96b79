/*
 * Joins the race code to the network session by filling a table of function pointers, so that the
 * race can ask about slots, names and timers without calling the session directly. Simple entries
 * point straight at session functions, while the small lambdas adapt types or guard a slot number
 * before the player table is read. The installers called at the end let the other network parts
 * add their own entries. Nothing is copied out of the session: each answer is read from its live
 * globals at the time of the call.
 */
#include "game/net/session_race_link.h"

#include "game/frontend/dialogs.h"
#include "game/net/ad_race_link.h"
#include "game/net/chat_lines.h"
#include "game/net/chat_room.h"
#include "game/net/join_exchanges.h"
#include "game/net/lobby_dialogs.h"
#include "game/net/lobby_screens.h"
#include "game/net/lobby_kind.h"
#include "game/net/master_server.h"
#include "game/net/online_race_hooks.h"
#include "game/net/session_open.h"
#include "game/net/race_start_handshake.h"
#include "game/net/race_wire_hooks.h"
#include "game/net/session_clock_restart.h"
#include "game/net/session_players.h"
#include "game/net/session_state.h"
#include "game/net/session_status.h"
#include "game/net/traffic_stats.h"
#include "game/race/race_hooks.h"
#include "game/settings/startup_flags.h"
#include "game/shell/host_controls.h"
#include "game/shell/host_requests.h"
#include "game/shell/host_window.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hooks.h"

namespace {

// The range test comes first, so a slot outside the table counts as not connected and is never
// used as an index.
bool connectedSlot(int32_t slot) { return isSessionSlot(slot) && gSessionPlayers[slot].connected != 0; }

}  // namespace

void installSessionRaceHooks() {
  RaceHooks& h = gRaceHooks;
  h.setSessionState = SetSessionState;
  h.wrapChatText = WrapChatText;
  h.leaveNetworkSession = [] { LeaveNetworkSession(nullptr); };
  // The race's own time-outs (a host unheard for a minute, a start that never came) end the race with
  // the failure's box; its OK leaves the session, as after the host's closing notice.
  h.showJoinFailure = [](int32_t reason) {
    ShowJoinFailure(static_cast<int16_t>(reason));
    // The handler can be attached only after the box has been shown, because gCurrentDialog must
    // already point to it. Without a current dialog there is nothing to attach to.
    if (gCurrentDialog != nullptr) gCurrentDialog->setFirstHandler(LeaveNetworkSession);
  };
  h.isHost = [] { return gIsSessionHost != 0; };
  h.internetGame = IsInternetGame;
  h.networkFramePoll = NetworkFramePoll;
  // While this program has no valid slot of its own the race is told 0, so the result can be used
  // as an index.
  h.localSessionSlot = [] { return isSessionSlot(gOwnSessionSlot) ? static_cast<int32_t>(gOwnSessionSlot) : 0; };
  h.slotInUse = connectedSlot;
  // Hands out a pointer into the player table, so a write through it changes the session's own
  // entry. A slot out of range gives null, which the caller has to test for.
  h.teamIndexOf = [](int32_t slot) -> uint8_t* {
    return isSessionSlot(slot) ? &gSessionPlayers[slot].teamIndex : nullptr;
  };
  h.playerName = [](int32_t slot) -> const char* { return isSessionSlot(slot) ? gSessionPlayers[slot].name : ""; };
  h.playerSessionState = [](int32_t slot) -> int32_t {
    // An invalid slot reports state 1 here, unlike the 0 of the model and variant entries below.
    return isSessionSlot(slot) ? static_cast<int32_t>(gSessionPlayers[slot].status) : 1;
  };
  h.playerSledModel = [](int32_t slot) -> uint8_t { return isSessionSlot(slot) ? gSessionPlayers[slot].sledModel : 0; };
  h.playerSkinVariant = [](int32_t slot) -> uint8_t {
    return isSessionSlot(slot) ? gSessionPlayers[slot].sledVariant : 0;
  };
  h.freeSessionSlot = FreeSessionPlayerSlot;
  h.timerRestarted = MoveSessionTimes;
  h.clearTrafficCounters = ClearTrafficTotals;
  h.initSendIntervals = InitSendIntervals;
  h.sendInterval = [] { return gSendInterval; };
  h.clearHostList = [](int32_t control) { clearHostListBox(control); };
  h.addHostListLine = [](int32_t control, const char* text) { addHostListBoxLine(control, text); };
  h.insertHostListLine = [](int32_t control, const char* text) { insertHostListBoxLine(control, text); };
  h.scheduleSessionInfoSend = ScheduleSessionInfoSend;
  installOnlineRaceHooks();
  installChatRoomRaceHooks();
  installMasterServerRaceHooks();
  installClockSyncHooks();
  installRaceWireHooks();
  installAdvertRaceHooks();
  installSessionStatusHook();
  // Outside network games no entry is in use; the racers of single play count as active.
  gSimHooks.networkPlayerActive = [](int32_t slot) { return gNetworkGame == 0 || connectedSlot(slot); };
}

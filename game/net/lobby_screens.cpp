/*
 * Runs the lobby's timed screens in pairs. An enter routine stamps its start time in gLobbyTimers
 * and switches screen and session state; the matching frame routine then polls the network and
 * moves on at an outcome or a time-out. The enter routine must run first, because the frame
 * routine measures from its stamps. Outcomes are read from shared flags after the poll. A client
 * goes from joining to the chat or waiting room and from leaving to the join page; a host goes
 * from registering to the chat room and from closing to the host page.
 */
#include "game/net/lobby_screens.h"

#include "game/audio/music_player.h"
#include "game/audio/sound.h"
#include "game/frontend/config_terminal.h"
#include "game/frontend/dialogs.h"
#include "game/frontend/level_selection.h"
#include "game/frontend/menu.h"
#include "game/frontend/menu_input.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/network_page_services.h"
#include "game/frontend/option_rows.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/setup_menu.h"
#include "game/frontend/text_controls.h"
#include "game/input/keyboard_chars.h"
#include "game/net/chat_room.h"
#include "game/net/chat_room_state.h"
#include "game/net/clock_sync_state.h"
#include "game/net/join_page.h"
#include "game/net/lobby_login.h"
#include "game/net/join_exchanges.h"
#include "game/net/join_state.h"
#include "game/net/lobby_dialogs.h"
#include "game/net/lobby_flags.h"
#include "game/net/lobby_messages.h"
#include "game/net/lobby_server_choice.h"
#include "game/net/master_server.h"
#include "game/net/online_login.h"
#include "game/net/online_login_requests.h"
#include "game/net/session_frame.h"
#include "game/net/session_open.h"
#include "game/net/session_players.h"
#include "game/net/session_socket.h"
#include "game/net/session_state.h"
#include "game/net/session_status.h"
#include "game/net/standings_wire.h"
#include "game/race/race_records.h"
#include "game/race/race_setup.h"
#include "game/race/teams.h"
#include "game/racer/race_params.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "game/shell/host_controls.h"
#include "game/shell/host_requests.h"
#include "game/shell/host_window.h"
#include "game/world/collision_hooks.h"

namespace {

// All in seconds. Each resend interval is well below its screen's time-out, so a lost datagram
// gets more chances: leaving, for example, has room for about five sends at 0.4 s within its 2 s.
constexpr float kJoinResendSeconds = 1.0f;
constexpr float kJoinTimeOutSeconds = 10.0f;
constexpr float kLeaveResendSeconds = 0.4f;
constexpr float kLeaveSeconds = 2.0f;
constexpr float kRegisterSeconds = 6.0f;
constexpr float kAbandonResendSeconds = 0.5f;
constexpr float kClosingSeconds = 3.0f;

// Host type 1 is the LAN game; any other value takes the Internet path with the master server.
bool internetHosting() { return gGameSettings.host_type != 1; }

// The screen's one picture: "connecting" while joining, "please wait" on the others.
Image* screenPicture(int16_t screen) { return gNetworkPictures[screen == 31 ? 0 : 1]; }

void drawScreenPicture(int16_t screen) {
  if (isHostWithoutView()) return;
  if (Image* picture = screenPicture(screen)) picture->Redraw();
}

void clearChatTerminal() {
  if (gLobbyChatList != nullptr) gLobbyChatList->Clear();
}


void enterScreen(int16_t screen, int32_t state) {
  gGameScreen = screen;
  gGameSubPage = 1;
  SetSessionState(state);
}

// The host page's settings row `to` takes the choice of the chat room's settings row `from`.
void copySettingsRow(int16_t from, int16_t to) {
  // A missing terminal or row, or a chat row with no choice (negative), leaves the host page's row
  // as it was.
  if (gSessionOptionsTerminal == nullptr || gHostSettingsTerminal == nullptr) return;
  const ConfigOption* chat = gSessionOptionsTerminal->GetOption(from);
  ConfigOption* host = gHostSettingsTerminal->GetOption(to);
  if (chat != nullptr && host != nullptr && chat->selected >= 0) host->Select(chat->selected);
}

// The set-up menu's network speed row (system page, row 2) into the configuration.
void takeSetupNetworkSpeed() {
  if (gSetupMenu == nullptr) return;
  auto* terminal = pageControl<ConfigTerminal>(gSetupMenu->findPage(kSetupSystemTab), kSystemTerminal);
  if (terminal == nullptr) return;
  int16_t index = -1;
  const char* text = nullptr;
  if (terminal->GetOptionValue(2, &index, &text) && index >= 0) gGameSettings.network_speed = index;
}

// The joining screen's one control: the keyboard and mouse move over it; activating it does nothing.
void joiningScreenInput() {
  uint8_t key = 0;
  const bool keyRead = setMenuInputMode(menuKeyRead(&key));
  // Static, so the selection carries over from frame to frame.
  static int16_t row = -1;
  Image* picture = screenPicture(31);
  AbstractControl* const controls[1] = {picture};
  if (picture != nullptr) {
    handleMenuItems(controls, 1, gMenuPointer.x, gMenuPointer.y, menuMilliseconds(), gMenuKeyboardMode,
                    keyRead && key == kKeyCodeDown, keyRead && key == kKeyCodeUp, -1, &row, true);
  }
  // Row -1 gives sub-page 0, and row 0, the picture, gives sub-page 1.
  gGameSubPage = static_cast<int16_t>(row + 1);
}

}  // namespace

void enterChatRoomScreen(uint8_t teamMode) {
  SetSessionState(kStateChatRoom);
  gOnlineResultsStatus = kResultsNone;
  gResultsPresent = 0;
  // The mode is kept in two places, the lobby's own copy and the race parameters, and both must
  // change together.
  gTeamMode = teamMode;
  gSessionRaceParams.teamMode = teamMode;
  EnterChatRoom();
  // Set after EnterChatRoom, so this screen and pane stand whatever that call leaves in them.
  gGameScreen = 20;
  gChatPane = 1;
}

void StopRunningRace() {
  if (gRaceRunning == 0) return;
  stopAllSounds();
  gMenuActive = 1;
  ignoreHeldKey();
  gRaceRunning = 0;
}

void ReturnToJoinPage() {
  enterScreen(18, kStateBrowsing);
  ResetLobbyState();
  // The page lists the hosts that answer from now on: the lines of an earlier visit, and the answers
  // that waited in the socket while no page read it, tell of hosts that may have gone since.
  restartLanList();
  DrainSessionSocket();
}

void ResetLobbyState() {
  // With this flag at 0, gMasterServer.poll() stops after reading replies and repeats none of the
  // host's requests.
  gIsSessionHost = 0;
  gNetworkGame = 0;
  gLobbyRefresh = 1;
  gJoinRefused = 0;
  gRaceSetupReceived = 0;
  gStartSignalReceived = 0;
  gGoSignalReceived = 0;
  gMasterListRequestPending = 1;
  gWaitingRoomLastTimeLeft = -1;
  ResetJoinAndSyncFlags();
}

void EnterJoiningScreen() {
  gLobbyTimers.joinStartTime = gFrameTime;
  // Further back than the 1 s interval, so the first frame sends: entered at 50, the stamp is 48
  // and 48 + 1 < 50. A stamp of the current time would delay the first request by a second.
  gLobbyTimers.joinResendTime = gFrameTime - 2.0f;
  enterScreen(31, kStateJoining);
  gRecordValues.raceTime = -1.0f;
  gRecordValues.bestLap = -1.0f;
  gRecordValues.stuntScore = -1;
  gRecordValues.scoreTime = -1.0f;
  // An acceptance or a race in progress left over from an earlier join would otherwise decide this
  // one in its first frame.
  gMatchInProgress = 0;
  gJoinAccepted = 0;
}

void SendServerJoinRequest() {
  if (gJoinWithPassword != 0) {
    SendJoinRequestWithPassword();
  } else {
    SendJoinRequest();
  }
}

void JoiningServerFrame() {
  // Polled before the outcome checks below, which test the time-out last: an answer read in the
  // very frame the 10 s run out still counts.
  NetworkFramePoll();
  const float now = gFrameTime;
  if (gLobbyTimers.joinResendTime + kJoinResendSeconds < now) {
    gLobbyTimers.joinResendTime = now;
    if (gIsSessionHost == 0 && gJoinAccepted == 0) SendServerJoinRequest();
  }
  joiningScreenInput();
  if (gJoinAccepted != 0) {
    enterChatRoomScreen(chosenServer().teamMode);
  } else if (gJoinRefused != 0) {
    ShowJoinFailure(gJoinRefusalReason);
  } else if (gMatchInProgress != 0) {
    gGameScreen = 30;
    gWaitingRoomShown = 0;
    gWaitingRoomLastTimeLeft = -1;
    gReceivedStandings.received = 0;
    SetSessionState(kStateWaitingForMatch);
  } else if (gLobbyTimers.joinStartTime + kJoinTimeOutSeconds < now) {
    ShowJoinFailure(chosenServer().loading ? kFailureGameLoading : kFailureNoContact);
  }
  // An outcome above may have changed the screen, so the picture is drawn only while the join is
  // still waiting.
  if (gGameScreen == 31) drawScreenPicture(31);
}

void EnterClientLeavingScreen() {
  gLobbyTimers.leaveStartTime = gFrameTime;
  // Zero lies more than 0.4 s back once the clock has passed 0.4, so the first frame sends the
  // leave message at once.
  gLobbyTimers.leaveResendTime = 0.0f;
  enterScreen(32, kStateLeaving);
}

void ClientLeavingFrame() {
  NetworkFramePoll();
  if (gLobbyTimers.leaveResendTime + kLeaveResendSeconds < gFrameTime) {
    gLobbyTimers.leaveResendTime = gFrameTime;
    if (gIsSessionHost == 0) SendLeaveRequest();
  }
  // The screen holds until the host confirms or the time runs out: entered at 50, it ends once
  // elapsedSeconds() is past 52.
  if (!(gLobbyTimers.leaveStartTime + kLeaveSeconds < elapsedSeconds()) && !IsLeaveConfirmed()) {
    drawScreenPicture(32);
    return;
  }
  ResetSessionTimers();
  clearChatTerminal();
  ReturnToJoinPage();
}

void EnterHostRegisteringScreen() {
  gLobbyTimers.registeringStartTime = gFrameTime;
  enterScreen(33, kStateIdle);
  // Must come before registerHost, which reads the time limit, team mode, style and venue from
  // gSessionRaceParams.
  setupNetworkRaceParams();
  if (!internetHosting()) return;
  bool open = gMasterServer.isOpen != 0;
  if (isHostWithoutView()) {
    // This program may wait here for the name look-up, up to 5 s. The socket takes the port just
    // above the session's own, so the two do not collide.
    if (!open) open = gMasterServer.openBlocking(static_cast<uint16_t>(gSessionPort + 1));
    gMasterServer.registerHost(gGameSettings.host_name, kMasterCode, gSessionRaceParams.maxRacers, 0);
  } else if (gMasterServer.open(kMasterClientPort)) {
    // The last argument is the player count: a host that plays counts itself as 1, a dedicated one
    // starts at 0.
    gMasterServer.registerHost(gGameSettings.host_name, kMasterCode, gSessionRaceParams.maxRacers,
                               gDedicatedHost == 0 ? 1 : 0);
  }
  gHostNotRegistered = 0;
  gWorldRecordsFetched = 0;
}

void HostRegisteringFrame() {
  const bool internet = internetHosting();
  if (internet) gMasterServer.poll();
  const bool registered = gMasterServer.registered != 0;
  if (registered || gLobbyTimers.registeringStartTime + kRegisterSeconds < gFrameTime || !internet) {
    // From here poll() also does its host work, so a registration still pending after the 6 s is
    // repeated by later polls.
    gIsSessionHost = 1;
    if (!registered) gHostNotRegistered = 1;
    // The operator reads which kind of session is open and who can find it.
    if (gDedicatedHost) insertHostListBoxLine(kHostListLog, hostSessionKindLine().c_str());
    updateHostSettingsPanel();
    gLobbyRefresh = 1;
    enterChatRoomScreen(gSessionRaceParams.teamMode);
  }
  drawScreenPicture(33);
  // Runs in the first frame after entry, whatever became of the registration and even if that
  // frame has already gone on to the chat room.
  if (internet && gWorldRecordsFetched == 0) {
    ServerLogin();
    gWorldRecordsFetched = 1;
  }
}

void EnterHostClosingScreen() {
  gLobbyTimers.closingStartTime = gFrameTime;
  gLobbyTimers.closingResendTime = 0.0f;
  enterScreen(34, kStateHostClosing);
  if (gDedicatedHost == 0) selectLevel(0, 1, gSessionRaceParams.venue);
  // Does nothing if the host is not registered. Otherwise the request stays pending, and the polls
  // in HostClosingFrame repeat it until it is answered or its tries run out.
  if (internetHosting()) gMasterServer.unregisterHost();
}

void HostClosingFrame() {
  // Rows shift by one: chat room row 1 goes to host row 2, and row 8 to row 9. LeaveNetworkSession
  // copies row 0 to row 1 itself.
  for (int16_t row = 1; row <= 8; ++row) copySettingsRow(row, static_cast<int16_t>(row + 1));
  drawScreenPicture(34);
  gMasterServer.poll();
  NetworkFramePoll();
  if (gLobbyTimers.closingResendTime + kAbandonResendSeconds < gFrameTime) {
    gLobbyTimers.closingResendTime = gFrameTime;
    SendHostAbandon(kTargetOthers);
  }
  if (gLobbyTimers.closingStartTime + kClosingSeconds < elapsedSeconds()) {
    ResetSessionTimers();
    clearChatTerminal();
    gGameScreen = 19;
    SetSessionState(kStateIdle);
    // Comes last because it may clear gIsSessionHost, which poll() needs for repeating the
    // unregistration during the 3 s before.
    EndHostedSession();
  }
}

void EndHostedSession() {
  ClearSessionPlayers();
  gNetworkGame = 0;
  // A dedicated host stays the host it was started as: its page and main menu read the flag to act on
  // the window's requests between sessions.
  if (gDedicatedHost == 0) gIsSessionHost = 0;
}

void LeaveNetworkSession(AbstractDialog*) {
  closeCurrentDialog();
  StopRunningRace();
  // Read before either screen is entered: the client's path ends in ResetLobbyState, which clears
  // this flag.
  if (gIsSessionHost != 0) {
    EnterHostClosingScreen();
    copySettingsRow(0, 1);
  } else {
    EnterClientLeavingScreen();
    takeSetupNetworkSpeed();
  }
  stopAllSounds();
  selectMusic(kMusicBackToMenus, 0.2f);
  if (gDedicatedHost != 0 && gHostWindowEndHostRequest == 0) gRehostRequested = 1;
}

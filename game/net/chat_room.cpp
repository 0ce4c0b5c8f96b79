// The chat room's entry and frame.
#include "game/net/chat_room.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/draw2d/overlay_port.h"
#include "game/frontend/config_terminal.h"
#include "game/frontend/dialogs.h"
#include "game/frontend/level_selection.h"
#include "game/frontend/menu_input.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/network_page_services.h"
#include "game/frontend/option_rows.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/text_controls.h"
#include "game/frontend/venue_names.h"
#include "game/input/keyboard_chars.h"
#include "game/net/chat_lines.h"
#include "game/net/chat_room_controls.h"
#include "game/net/chat_room_lists.h"
#include "game/net/chat_room_main_pane.h"
#include "game/net/chat_room_panes.h"
#include "game/net/chat_room_state.h"
#include "game/net/clock_sync.h"
#include "game/net/clock_sync_state.h"
#include "game/net/country_table.h"
#include "game/net/join_state.h"
#include "game/net/lobby_flags.h"
#include "game/net/lobby_dialogs.h"
#include "game/net/lobby_screens.h"
#include "game/net/lobby_kind.h"
#include "game/net/lobby_messages.h"
#include "game/net/master_server.h"
#include "game/net/session_entry.h"
#include "game/net/session_open.h"
#include "game/net/session_players.h"
#include "game/net/session_socket.h"
#include "game/race/race_hooks.h"
#include "game/race/race_records.h"
#include "game/race/race_start.h"
#include "game/race/race_state.h"
#include "game/race/team_setup.h"
#include "game/race/teams.h"
#include "game/racer/race_params.h"
#include "game/settings/game_settings.h"
#include "game/settings/menu_string_table.h"
#include "game/settings/startup_flags.h"
#include "game/settings/tuning_presets.h"
#include "game/shell/display_modes.h"
#include "game/shell/frame_clock.h"
#include "game/shell/host_controls.h"
#include "game/shell/host_window.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hooks.h"
#include "game/world/data_archives.h"
#include "game/world/level_catalogue.h"
#include "platform/clock.h"

namespace {

// The slot map as PollPlayerSlotChanges last saw it.
uint8_t gSlotMapCopy[kRacerSessionSlots] = {};
// The kept names are indexed by session slot and compared with player names over the whole field,
// so both dimensions must agree.
static_assert(kPresentNameSlots == kRacerSessionSlots && kPresentNameSize == sizeof SessionPlayer::name);

// An announcement in the chat terminal, wrapped to the join line's width.
void addAnnouncement(char* line) {
  char* starts[kJoinLinePieces] = {};
  // Wrapping writes into `line`, so callers pass a buffer of their own and never a literal.
  WrapChatText(kJoinLinePieces, kJoinLineWidth, line, starts);
  for (int i = 0; i < kJoinLinePieces && starts[i] != nullptr; ++i) {
    const bool last = i + 1 == kJoinLinePieces || starts[i + 1] == nullptr;
    const char* end = last ? starts[i] + std::strlen(starts[i]) : starts[i + 1];
    const std::string piece(starts[i], static_cast<size_t>(end - starts[i]));
    if (gLobbyChatList != nullptr) gLobbyChatList->AddString(piece.c_str());
  }
}

// The name of a player seen in the session, kept for the leave line.
void keepPresentName(char* to, const char* name) {
  // Stops one short of the field so the terminator always fits, even when the player's name fills
  // its field without one.
  size_t n = 0;
  for (; n + 1 < static_cast<size_t>(kPresentNameSize) && name[n] != '\0'; ++n) to[n] = name[n];
  to[n] = '\0';
}

// Whether the slot holds another player than the own one, connected.
bool otherPlayerPresent(int slot) { return slot != gOwnSessionSlot && gSessionPlayers[slot].connected != 0; }

// The session venue, terminated within its field.
void sessionVenue(char (&out)[sizeof RaceParams::venue]) {
  std::snprintf(out, sizeof out, "%s", gSessionRaceParams.venue);
}

void writeHostInfo() {
  if (gHostInfoLine == nullptr) return;
  std::string line = std::string(getMenuString("HostHostname")) + ": ";
  if (gIsSessionHost) {
    char name[sizeof gGameSettings.host_name];
    std::snprintf(name, sizeof name, "%s", gGameSettings.host_name);
    line += name;
  } else {
    line += GetSessionHostName();
  }
  line += hostInfoNotes();
  gHostInfoLine->Clear();
  gHostInfoLine->AddString(line.c_str());
}

// Both flags change together, so a hidden button cannot be clicked.
void setButton(ImageButton* button, bool on) {
  if (button == nullptr) return;
  button->clickable = on ? 1 : 0;
  button->visible = on ? 1 : 0;
}

// The session venue selected; an unknown one marks the own entry "venue missing" and opens nothing.
void selectSessionVenue() {
  char venue[sizeof RaceParams::venue];
  sessionVenue(venue);
  if (knownVenue(venue)) {
    selectLevel(gIsSessionHost ? 0 : 1, 1, venue);
  } else if (isSessionSlot(gOwnSessionSlot)) {
    gSessionPlayers[gOwnSessionSlot].status = kPlayerVenueMissing;
  }
  enableWeatherRows();
}

// The frame's start of a network race: the ranking pane shown once, the race flags set.
void prepareNetworkRace(bool host) {
  gChatPane = 3;
  // Called without a key but with the pane reported as changed, so pane 3 is handled once as newly
  // opened before the race takes over.
  ChatPaneKeyHandler(3, false, menuMilliseconds(), 0, &gChatControl, true);
  gSkipMenuDraw = 1;
  gReplayPlaying = 0;
  gNetworkGame = 1;
  gMenuActive = 0;
  // Only the host clears this; on a client the value stays as it was.
  if (host) gChampionshipRace = 0;
  if (gLobbyChatList != nullptr) gLobbyChatList->Clear();
}

// Refreshes the player lists and the own sled when something they show changed.
void refreshLists() {
  // Both polls run before the test. Joining them with || would skip the second when the first
  // reports a change, and its change would cause another refresh a frame later.
  const bool slots = PollPlayerSlotChanges();
  const bool table = TakePlayerTableChanged();
  const bool requested = gLobbyRefresh != 0 || gTuningListRefresh != 0 || gSettingsListRefresh != 0;
  if (!slots && !table && !requested) return;
  // Cleared before the work, so a request raised by a call below stays for the next frame.
  gLobbyRefresh = 0;
  if (gIsSessionHost) loadRaceRecords();
  loadRecordValues();
  ShowPlayerStatusList();
  gTuningListRefresh = 0;
  gSettingsListRefresh = 0;
  const int32_t applied = applyChatTuningPreset(gGameSettings.tuning_selection);
  // A negative result means no preset was applied: selection and row stay as they are.
  if (applied < 0) return;
  gGameSettings.tuning_selection = applied;
  // The row follows the preset really applied, which may differ from the one asked for.
  if (ConfigOption* row = gTuningPresetTerminal != nullptr ? gTuningPresetTerminal->GetOption(0) : nullptr) {
    row->Select(static_cast<int16_t>(applied));
  }
}

}  // namespace

// Runs through every slot even after a difference is found. Leaving early would keep old values in
// the copy and report the same change again on the next call.
bool PollPlayerSlotChanges() {
  bool changed = false;
  for (int slot = 0; slot < kRacerSessionSlots; ++slot) {
    if (gSlotMapCopy[slot] != gSessionSlotMap[slot]) changed = true;
    gSlotMapCopy[slot] = gSessionSlotMap[slot];
  }
  return changed;
}

bool ShowPlayerJoinedLines() {
  bool printed = false;
  for (int slot = 0; slot < kRacerSessionSlots; ++slot) {
    SessionPlayer& p = gSessionPlayers[slot];
    // A flagged slot that is not connected yet keeps its flag, so its line appears once the player
    // is connected.
    if (!p.connected || !p.announceJoin) continue;
    p.announceJoin = 0;
    // An index outside the table is no country.
    const uint8_t index = p.countryIndex >= 0 && p.countryIndex <= 255 ? static_cast<uint8_t>(p.countryIndex) : 255;
    char country[kCountryNameSize];
    std::snprintf(country, sizeof country, "%s", gCountryTable.name(index));
    char verb[300];
    // gHostingStarted is set only after the loop, so all players of the first batch read
    // "ChatConnected" and later ones "ChatJoined".
    std::snprintf(verb, sizeof verb, "%s", getMenuString(gHostingStarted ? "ChatJoined" : "ChatConnected"));
    char name[sizeof p.name];
    copyCut(name, sizeof name, p.name);
    char line[700];
    // Without a known country the "from" part is left out: "Anna joined." instead of "Anna from
    // Norway joined.", given such menu texts.
    if (std::strcmp(country, "unknown country") == 0 || country[0] == '\0') {
      std::snprintf(line, sizeof line, "%s %s.", name, verb);
    } else {
      std::snprintf(line, sizeof line, "%s %s %s %s.", name, getMenuString("ChatFrom"), country, verb);
    }
    addAnnouncement(line);
    printed = true;
  }
  // The first batch after a join is what the first player table told of the players already there,
  // even when it named nobody (alone with a dedicated host): whoever comes later has joined.
  const bool tableTaken = isSessionSlot(gOwnSessionSlot) && gSessionPlayers[gOwnSessionSlot].connected != 0;
  if (printed || tableTaken) gHostingStarted = 1;
  return printed;
}

// Sets the starting point for ShowPlayerLeftLines when the room is entered, so names left from an
// earlier visit are not announced as leaving. The own slot stays empty, so the own player never
// gets a leave line.
void NotePlayersPresent() {
  for (int slot = 0; slot < kRacerSessionSlots; ++slot) {
    char* present = gPresentNames[slot];
    if (otherPlayerPresent(slot)) {
      keepPresentName(present, gSessionPlayers[slot].name);
    } else {
      present[0] = '\0';
    }
  }
}

bool ShowPlayerLeftLines() {
  bool printed = false;
  for (int slot = 0; slot < kRacerSessionSlots; ++slot) {
    char* present = gPresentNames[slot];
    const SessionPlayer& p = gSessionPlayers[slot];
    // Compared by name and not only by slot: when another player takes the slot between two calls,
    // the old name still gets its leave line.
    const bool stayed = otherPlayerPresent(slot) && std::strncmp(p.name, present, sizeof gPresentNames[slot]) == 0;
    if (present[0] != '\0' && !stayed) {
      char verb[300];
      std::snprintf(verb, sizeof verb, "%s", getMenuString("ChatLeft"));
      char line[700];
      std::snprintf(line, sizeof line, "%s %s.", present, verb);
      addAnnouncement(line);
      printed = true;
    }
    // Updated after the comparison, so each departure is told once and a newcomer's name is ready
    // for the next call.
    if (otherPlayerPresent(slot)) {
      keepPresentName(present, p.name);
    } else {
      present[0] = '\0';
    }
  }
  return printed;
}

void LayoutChatRoomTabs() {
  const int16_t w = static_cast<int16_t>(gScreen.width);
  auto place = [](int i, int16_t x) {
    if (gLobbyTabButtons[i] != nullptr) gLobbyTabButtons[i]->Move(x, 69);
    if (gLobbyTabPictures[i] != nullptr) gLobbyTabPictures[i]->Move(x, 73);
  };
  auto enable = [](int i, bool on) {
    setButton(gLobbyTabButtons[i], on);
    if (gLobbyTabPictures[i] != nullptr) gLobbyTabPictures[i]->visible = on ? 1 : 0;
  };
  for (int i = 0; i < 3; ++i) enable(i, true);
  // No team manager counts as free for all. Tab 2 then takes the first place after tabs 0 and 1,
  // which are not moved here.
  if (gTeamManager == nullptr || gTeamManager->isFreeForAll()) {
    for (int i = 3; i < 6; ++i) enable(i, false);
    place(2, static_cast<int16_t>(w / 2 - 116));
    return;
  }
  enable(3, true);
  enable(4, true);
  enable(5, false);
  // Tabs 3 and 4 push tab 2 to the right in steps of 90: at a width of 800 they stand at 284, 374
  // and 464.
  place(3, static_cast<int16_t>(w / 2 - 116));
  place(4, static_cast<int16_t>(w / 2 - 26));
  place(2, static_cast<int16_t>(w / 2 + 64));
}

// Resets what an earlier visit or race left behind, then sets flags and timers so that the first
// calls of ChatRoomFrame refill the lists and send the host's messages.
void EnterChatRoom() {
  // Forgets the last refusal, so the same venue is reported again in a new visit.
  gStartRefusal = StartRefusal{};
  // Keys pressed on the pages before do not type into the chat line. And the pointer, still over the
  // button clicked on the page before (the join page's Join lies where Ready does), does not take the
  // chat line's selection until it moves: else the Enter that ends the first line typed would press
  // Ready instead of sending the line.
  restartTyping();
  if (!isHostWithoutView()) gMenuKeyboardMode = 1;
  WorldRecordTicker& ticker = gWorldRecordTicker;
  ticker.phase = 0;
  ticker.shownText = 0;
  ticker.start = 0.0f;
  ticker.enabled = 0;
  for (SessionPlayer& p : gSessionPlayers) {
    p.status = kPlayerNotReady;
    p.reportFlag = 0;
  }
  gRace.timeSyncHold = 0;
  // Lets the first typed line go out at once.
  gLobbyTimers.chatFloodGuard = 0.0f;
  if (gIsSessionHost) {
    setButton(gChatReadyButton, false);
    setButton(gChatStartButton, true);
  } else {
    setButton(gChatReadyButton, true);
    setButton(gChatStartButton, false);
  }
  writeHostInfo();
  // With settingsSendTime at 0 below, the first host tick after second 1 of the frame clock sends
  // the settings without waiting for a change.
  gHostSettingsChanged = 1;
  gLobbyRefresh = 1;
  // A leftover flag would make a client start a race in its first chat room frame.
  gRaceSetupReceived = 0;
  gLobbyTimers.settingsSendTime = 0.0f;
  gLobbyTimers.playerListSendTime = 0.0f;
  gLobbyTimers.timeSyncRequestTime = 0.0f;
  gLobbyTimers.masterServerSendTime = 0.0f;
  if (gSessionOptionsTerminal != nullptr) {
    gSessionOptionsTerminal->filled = 0;
    gSessionOptionsTerminal->active = gIsSessionHost ? 1 : 0;
    // A client cannot use the options terminal, so its venue row is filled here from the session's
    // parameters.
    if (!gIsSessionHost) {
      char venue[sizeof RaceParams::venue];
      sessionVenue(venue);
      if (ConfigOption* row = gSessionOptionsTerminal->GetOption(0)) row->SetSelectedText(venueKeyFromName(venue, false));
    }
  }
  gReadyPending = 1;
  gTuningListFilled = 0;
  if (gMenuOverlayPort.state == 34) qv_SetCurrentOverlayPort(&gMenuOverlayPort);
  selectSessionVenue();
  if (gLobbyChatEntry != nullptr) gLobbyChatEntry->ClearText();
  gTimeSyncSampleCount = 0;
  // Taken anew because the entry time is copied from it on the next line, and the last frame's
  // value may be old after a race or a load.
  gFrameTime = elapsedSeconds();
  gChatRoomEntryTime = gFrameTime;
  gRace.notRacing = 0;
  if (!gIsSessionHost) rebuildTeamsFromPlayers();
  NotePlayersPresent();
  LayoutChatRoomTabs();
  if (isHostWithoutView()) {
    insertHostListBoxLine(kHostListLog, kEnteringChatRoomLine);
    enableHostControl(kHostButtonEndHost, true);
    showHostControl(kHostButtonEndHost, true);
    showHostControl(kHostButtonHost, false);
    platform::sleepSeconds(0.05);
    // Tested after the new line is added, so at the limit that line goes with the rest.
    if (hostListBoxCount(kHostListLog) >= kHostLogLineLimit) clearHostListBox(kHostListLog);
  }
  if (gIsSessionHost) deriveSessionLimits();
  if (IsInternetGame()) loadRecordValues();
}

// Each timer is set to the current time and not moved on by its period, so a long pause leads to
// one message of each kind and not to a burst.
void HostChatRoomTick() {
  if (!gIsSessionHost) return;
  const float now = gFrameTime;
  LobbyTimers& t = gLobbyTimers;
  // Gathers changes: after a send at 10.0, changes at 10.3 and 10.7 go out together in the first
  // frame past 11.0.
  if (gHostSettingsChanged && t.settingsSendTime + 1.0f < now) {
    t.settingsSendTime = now;
    refreshRecordValues();
    SendSessionSettings(-1);
    gHostSettingsChanged = 0;
  }
  if (t.playerListSendTime + 2.0f < now) {
    t.playerListSendTime = now;
    SendPlayerStatus();
  }
  if (IsInternetGame() && t.masterServerSendTime + 30.0f < now) {
    t.masterServerSendTime = now;
    const RaceParams& s = gSessionRaceParams;
    gMasterServer.sendServerInfo(0, s.maxRacers, 180, gSessionPort, s.teamMode, s.sessionByte2, s.raceStyle,
                                 s.scoreLimitChoice, s.playerCount, 5);
  }
}

void tellStartRefused() {
  char venue[sizeof RaceParams::venue];
  sessionVenue(venue);
  // Cleaned before the comparison below, because the cleaned name is also what is stored.
  ReplaceUnprintableChars(venue);
  // The dedicated host's automatic start asks again every frame: one line per venue and half minute.
  StartRefusal& told = gStartRefusal;
  // Told at 100, the same venue stays quiet until 130. A frame time before `told.at` means the
  // clock was set back, and the line is told again.
  if (told.told && std::strcmp(told.venue, venue) == 0 && gFrameTime >= told.at && gFrameTime < told.at + 30.0f) return;
  told.told = true;
  // The copy below takes the source's full size, so the two fields must match.
  static_assert(sizeof told.venue == sizeof venue);
  std::memcpy(told.venue, venue, sizeof told.venue);
  told.at = gFrameTime;
  char line[192];
  if (sessionVenueState() == SessionVenueState::kNotEnabledOnline) {
    // The online service enables the venues of Internet races at its login.
    std::snprintf(line, sizeof line,
                  "The venue \"%s\" is not enabled for Internet races (no online login enabled it): the race "
                  "does not start.",
                  venue);
  } else {
    std::snprintf(line, sizeof line, "The venue \"%s\" cannot be opened: the race does not start.", venue);
  }
  if (gDedicatedHost) insertHostListBoxLine(kHostListLog, line);
  addAnnouncement(line);
}

bool validateSessionVenueForStart() {
  char venue[sizeof RaceParams::venue];
  sessionVenue(venue);
  // Cleared first, so a failed check leaves 0 and not the id of an earlier venue.
  gChatRoomVenueCheck = 0;
  if (!knownVenue(venue)) return false;
  // Comes after the known-venue test, so an unknown name never changes the level folder, and
  // before the archive of that level is checked.
  setLevelFolderPath(venue);
  int32_t id = -1;
  if (!validateListedLevelArchive(venue, &id, true)) return false;
  gChatRoomVenueCheck = static_cast<int16_t>(id);
  return true;
}

// One frame runs network, timers, keys, chat lines, race start and drawing in that order. A frame
// that starts a race, or fails to as a client, returns before the drawing.
void ChatRoomFrame() {
  // Read before the key is handled, so an Enter on a line that was empty until now sends nothing.
  const bool heldText = gLobbyChatEntry != nullptr && gLobbyChatEntry->Text()[0] != '\0';
  // Comes first, so the lists and chat lines below show what arrived in this frame.
  NetworkFramePoll();
  if (gIsSessionHost && IsInternetGame()) gMasterServer.poll();
  refreshLists();

  const float now = gFrameTime;
  if (!gIsSessionHost && gLobbyTimers.timeSyncRequestTime + 1.0f < now) {
    gLobbyTimers.timeSyncRequestTime = now;
    SendTimeSyncRequest();
  }
  HostChatRoomTick();

  uint8_t key = 0;
  // The reader hands out its "no key" code as a key now and then while nothing is typed: taken as
  // typing, it held the menu in keyboard mode, and a click on Start or Ready went to the selected
  // chat line instead.
  const bool keyRead = readTypedChar(&key) && key != 0 && key != kKeyCodeNoKey;
  const uint32_t time = menuMilliseconds();
  setMenuInputMode(keyRead);
  const bool paneChanged = gChatPaneChanged != 0;
  // Cleared before the pane handlers run, so a change they raise is kept for the next frame.
  gChatPaneChanged = 0;
  bool lineEnded = false;
  if (keyRead && gLobbyChatEntry != nullptr) {
    uint8_t typing = 0, change = 0;
    lineEnded = gLobbyChatEntry->HandleKey(key, 63, typing, time, change);
  }

  bool start = false;
  // Only pane 1 can ask for a race start.
  if (gChatPane == 1) {
    start = ChatRoomMainPane(keyRead, time, key, &gChatControl, paneChanged);
  } else {
    ChatPaneKeyHandler(gChatPane, keyRead, time, key, &gChatControl, paneChanged);
  }
  // Tested after the pane handler, which may move the selection through gChatControl: the line is
  // sent only while the edit line is still selected.
  if (lineEnded && heldText && gChatControl == kChatEditControl) SendTypedChatLine();
  ShowReceivedChatLines();
  // Leaving comes before joining, so a slot that changed hands reads in the natural order.
  ShowPlayerLeftLines();
  ShowPlayerJoinedLines();

  if (start && gIsSessionHost) {
    prepareNetworkRace(true);
    if (validateSessionVenueForStart()) {
      if (gDedicatedHost && hostControlChecked(kHostCheckMapcycle)) gMapCycleAdvance = 1;
      InitNewGame();
      return;
    }
    // Must follow prepareNetworkRace, which clears the chat terminal and would wipe the line out.
    tellStartRefused();
  } else if (!gIsSessionHost && gRaceSetupReceived) {
    prepareNetworkRace(false);
    if (!InitNewGame()) {
      // Without this the failed start would be tried again in every frame.
      gRaceSetupReceived = 0;
      ShowJoinFailure(checkSessionVenueForRace() ? 6 : 1);
      // Closing the failure dialog through its first handler leaves the session, as the client
      // cannot follow the host into the race.
      if (gCurrentDialog != nullptr) gCurrentDialog->setFirstHandler(LeaveNetworkSession);
    }
    return;
  }

  if (gIsSessionHost) {
    for (int slot = 0; slot < kSessionSlots; ++slot) {
      float& due = gSessionInfoSendTimes[slot];
      // 0 means nothing is due. A time of 42.5 is served in the first frame after it and then set
      // back to 0, so each slot's results go out once.
      if (due > 1.0f && due < now) {
        SendRaceResults(slot);
        due = 0.0f;
      }
    }
  }
  DrawChatRoomPanes();
}

void installChatRoomRaceHooks() {
  RaceHooks& h = gRaceHooks;
  h.enterChatRoom = EnterChatRoom;
  h.selectLobbyPage = [](int32_t page, bool chatRoom) {
    gChatPane = static_cast<int16_t>(page);
    // The pane number is set in either case, but only a call for the chat room makes the next
    // frame treat the pane as newly opened.
    if (chatRoom) gChatPaneChanged = 1;
  };
  h.rankingRows = [](char (*rows)[81], int32_t capacity) {
    // Called before the copy so the rows are brought up to date. Each row is cut to 80 characters,
    // and the result is the smaller of `capacity` and 8, blank rows included.
    ShowRankingPane();
    int32_t n = 0;
    for (; n < capacity && n < 8; ++n) std::snprintf(rows[n], 81, "%s", gLobbyResultsDisplay.rows[n]);
    return n;
  };
}

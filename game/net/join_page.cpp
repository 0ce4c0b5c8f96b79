/*
 * Runs the menu pages on which a player picks a LAN or Internet server to join. JoinGameScreen
 * runs one page a frame, chosen by joinSubPage; a list page refreshes its lines, reads the menu
 * input and acts on the highlighted row. Picking a server stores a network action, and prepareJoin
 * then moves to a transit screen: 36 runs that action, while 37 first runs the password dialog.
 * The transit screens share transitFrameCounter, so it has to be zero when one is entered. The
 * choice itself travels in lanServerPicked with either chosenLanServer or chosenServerIndex, which
 * must be set before prepareJoin reads them.
 */
#include "game/net/join_page.h"

#include <cstdio>
#include <cstring>

#include "game/frontend/config_terminal.h"
#include "game/frontend/controls.h"
#include "game/frontend/dialogs.h"
#include "game/frontend/menu_input.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/older_page_frame.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/text_controls.h"
#include "game/frontend/venue_names.h"
#include "game/net/lobby_login.h"
#include "game/net/lobby_menu_state.h"
#include "game/net/lobby_server_choice.h"
#include "game/net/master_server.h"
#include "game/net/server_list.h"
#include "game/net/session_entry.h"
#include "game/net/session_open.h"
#include "game/net/session_state.h"
#include "game/racer/race_params.h"
#include "game/settings/game_settings.h"
#include "game/settings/menu_string_table.h"
#include "game/settings/startup_flags.h"
#include "game/shell/display_modes.h"

int16_t joinSubPage = 2;
// Run by screen 36. It is stored before prepareJoin chooses the screen, so it stays waiting here
// while screen 37 deals with a password.
NetworkAction pendingNetworkAction = nullptr;
NetworkAction pendingSetupAction = nullptr;
// Frames spent on the current transit screen. The stored action runs when this reaches exactly 2,
// so prepareJoin sets it back to 0 for each join.
int16_t transitFrameCounter = 0;
char chosenServerName[kChosenServerNameSize] = {};
// Position in the master server list's chain, not the line on screen; -1 when nothing has been
// chosen.
int16_t chosenServerIndex = -1;
// A copy rather than a pointer, so the choice outlives later refreshes of the LAN list.
LanServerNode chosenLanServer;
uint32_t lanRedrawTime = 0;
// Servers with more time left than this are listed after the others. At 0, any server with time
// left goes to the second group.
int32_t lanMaxWaitMinutes = 0;

namespace {

constexpr uint32_t kLanRedrawMs = 2000;
constexpr int kListLineSize = 128;

// The remembered highlighted control of each page.
int16_t gLanRow = -1;
int16_t gInternetRow = -1;
int16_t gAddressRow = -1;
int16_t gSwitchRows[2] = {-1, -1};
int16_t gTransitRow = -1;
// Zero makes the next LAN frame rebuild the list at once instead of waiting for kLanRedrawMs to
// pass.
uint8_t gLanListShown = 0;
uint32_t gAddressClearTime = 0;
// Tells whether gAddressClearTime holds a real time yet; until then the one-second wait between
// clears does not apply.
uint8_t gAddressCleared = 0;

// A host without a view still runs the input and network parts of each page; only the drawing is
// skipped.
bool draws() { return !isHostWithoutView(); }
int32_t halfWidth() { return gScreen.width / 2; }

void clearList(ScrollTextTerminal* list) {
  if (list != nullptr) list->Clear();
}

void clearStatusLine() { clearList(gJoinStatusLine); }

// The main menu again, with its entry row.
void leaveToMainMenu(AbstractControl* const* controls, int16_t count, int16_t* row, int16_t entryRow,
                     ScrollTextTerminal* list) {
  playMenuSound(89);
  gGameScreen = 1;
  gGameSubPage = entryRow;
  gGameRow = entryRow;
  clearList(list);
  // Idle is set before the session is closed, because closing the socket also calls
  // TellSessionOfExit, which does nothing when no session is under way.
  SetSessionState(kStateIdle);
  // Out of the network pages the socket goes: its port is free, and nothing piles up in it unread.
  CloseGameSession();
  leaveOlderPage(controls, count, row);
}

void queuePictureIfShown(int32_t number, int32_t x, int32_t y) {
  if (draws()) queueFrontEndPicture(number, x, y);
}

// The help picture of the highlighted control (none for most).
void queueHelpPicture(int16_t row) {
  int32_t picture = -1;
  if (row == 0) picture = kJoinHelpSwitchPicture;
  if (row == 3) picture = kJoinHelpBackPicture;
  if (row == 4) picture = kJoinHelpJoinPicture;
  if (picture >= 0) queuePictureIfShown(picture, halfWidth() - 128, 400);
}

void drawListPage(AbstractControl* const* controls, int16_t count, int16_t row) {
  if (!draws()) return;
  queueFrontEndPicture(kJoinDecorationPictures[0], halfWidth() - 238, 148);
  queueFrontEndPicture(kJoinDecorationPictures[1], halfWidth() + 18, 148);
  queueHelpPicture(row);
  redrawOlderPage(controls, count);
}

}  // namespace

// Writes the LAN list in two groups and gives each node the number of its line in displayValue, by
// which lanNodeOnLine finds it again. Within a group the nodes keep their chain order.
void rebuildLanList(LanServerNode* head) {
  ScrollTextTerminal* list = gLanServerList;
  if (list == nullptr) return;
  const int16_t previous = list->selected;
  const int32_t limit = lanMaxWaitMinutes * 60;
  for (LanServerNode* n = head; n != nullptr; n = n->next) {
    // The second group holds servers in phase 6 and those over the limit. With lanMaxWaitMinutes
    // at 2 the limit is 120 seconds, so a server with 150 left goes to the second group and one
    // with 120 stays in the first.
    n->displayByte = (n->phase == 6 || static_cast<int32_t>(n->timeLeft) > limit) ? 1 : 0;
  }
  list->Clear();
  int32_t line = 0;
  for (uint8_t pass = 0; pass < 2; ++pass) {
    for (LanServerNode* n = head; n != nullptr; n = n->next) {
      if (n->displayByte != pass) continue;
      char text[kListLineSize];
      formatLanServerLine(*n, text, sizeof text);
      list->AddString(text);
      n->displayValue = line++;
    }
  }
  int16_t selected = previous;
  if (selected > list->lineCount - 1) selected = static_cast<int16_t>(list->lineCount - 1);
  if (selected < 1) selected = list->lineCount > 0 ? 0 : -1;
  list->selected = selected;
}

namespace {

// Relies on the numbers from the last rebuildLanList; null when no node has that line.
LanServerNode* lanNodeOnLine(int16_t line) {
  for (LanServerNode* n = LanServerListHead(); n != nullptr; n = n->next) {
    if (n->displayValue == line) return n;
  }
  return nullptr;
}

void chooseLanServer(const LanServerNode& node) {
  chosenLanServer = node;
  // The copy must not keep a link into the live list, whose nodes can be freed while the choice is
  // still in use.
  chosenLanServer.next = nullptr;
  gSessionRaceParams.teamMode = heldServerTeamMode(node.teamMode);
  gHostingStarted = 0;
  // Saved before prepareJoin changes gGameScreen; CloseDialogToMenuState restores the saved state.
  SaveMenuState();
  pendingNetworkAction = JoinLanServer;
  lanServerPicked = 1;
  gGameSettings.network_speed = 2;
  prepareJoin();
}

// Control 4 of the Internet list: the selected line's server is joined through the login.
void joinSelectedInternetServer() {
  ScrollTextTerminal* list = gInternetServerList;
  if (list == nullptr || list->selected < 0) return;
  gJoinOnStart = 0;
  gMasterServer.resetListRequestTime();
  // Lines follow the sort order and the chain need not, so the selected line is turned into a
  // chain position. If the node with lineId 0 is third in the chain, the index is 2, which is what
  // prepareJoin passes to getNode.
  int32_t index = 0;
  const ServerListNode* node = gMasterServer.serverList.head;
  for (; node != nullptr && node->lineId != list->selected; node = node->next) ++index;
  if (node == nullptr) return;
  chosenServerIndex = static_cast<int16_t>(index);
  gHostingStarted = 0;
  gSessionRaceParams.teamMode = heldServerTeamMode(node->teamMode);
  SaveMenuState();
  pendingNetworkAction = JoinSelectedServerWithLogin;
  lanServerPicked = 0;
  prepareJoin();
  list->selected = -1;
}

// The Internet list written again when due: the selected server and the scroll position survive.
// True when it was redrawn; `previousLine` is the line selected before.
bool redrawInternetList(int16_t* previousLine) {
  ScrollTextTerminal* list = gInternetServerList;
  if (list == nullptr || !gMasterServer.refreshDue()) return false;
  gMasterServer.listChanged = 0;
  *previousLine = list->selected;
  // Line numbers are given out afresh below, so the selected server is remembered by address and
  // port, which do not depend on the order.
  uint32_t address = 0;
  uint16_t port = 0;
  const bool remembered = list->selected >= 0 && gMasterServer.serverList.findById(list->selected, &address, &port) != nullptr;
  const int16_t scroll = list->firstVisible;
  list->Clear();
  char text[kListLineSize];
  int32_t line = 0;
  for (bool more = gMasterServer.serverList.firstLine(text, static_cast<int32_t>(sizeof text)); more; more = gMasterServer.serverList.nextLine(text, static_cast<int32_t>(sizeof text))) {
    list->AddString(text);
    // Ties the server just written to its line, so a selected line can later be matched with
    // lineId.
    gMasterServer.serverList.setCurrentId(line);
    if (line == 0 && list->selected < 0) list->selected = 0;
    ++line;
  }
  int32_t players = 0;
  for (const ServerListNode* node = gMasterServer.serverList.head; node != nullptr; node = node->next) {
    players += node->players;
  }
  const int32_t servers = gMasterServer.serverList.count;
  if (gJoinStatusLine != nullptr) {
    char status[kListLineSize];
    std::snprintf(status, sizeof status, "    %d %s %d %s", players, getMenuString("JoinPlayersOn"), servers,
                  getMenuString("JoinServers"));
    gJoinStatusLine->Clear();
    gJoinStatusLine->AddString(status);
  }
  if (remembered) {
    // A server that is no longer listed gives a negative id, and the selection is then left as the
    // refill made it.
    const int32_t again = gMasterServer.serverList.idByAddress(address, port);
    if (again >= 0) list->selected = static_cast<int16_t>(again);
  }
  // A scroll position past the new end goes back to the top: 12 is kept in a list of 20 lines but
  // becomes 0 in one of 10.
  list->firstVisible = scroll < list->lineCount ? scroll : 0;
  return true;
}

// The command line's server, once it is listed.
void directJoinAfterRedraw(int16_t previousLine) {
  // Runs after each redraw while gJoinOnStart is set. A server not yet listed leaves the flag
  // alone, so the next redraw tries again; joinSelectedInternetServer clears it, so the join is
  // started once.
  if (!gJoinOnStart) return;
  if (previousLine > 1) {
    gJoinOnStart = 0;
    return;
  }
  // The first number goes into the top byte: 1, 2, 3, 4 give 0x01020304. The fifth entry is the
  // port.
  const uint32_t address = (static_cast<uint32_t>(gJoinAddress[0] & 0xFF) << 24) |
                           (static_cast<uint32_t>(gJoinAddress[1] & 0xFF) << 16) |
                           (static_cast<uint32_t>(gJoinAddress[2] & 0xFF) << 8) |
                           static_cast<uint32_t>(gJoinAddress[3] & 0xFF);
  const uint16_t port = static_cast<uint16_t>(gJoinAddress[4]);
  const int32_t line = gMasterServer.serverList.idByAddress(address, port);
  if (line < 0 || gInternetServerList == nullptr) return;
  gInternetServerList->selected = static_cast<int16_t>(line);
  joinSelectedInternetServer();
}

void switchPage(const OlderPageInput& in, int16_t row, AbstractControl* const* controls, int16_t* pageRow) {
  if (in.escape() || (in.select() && row == 3)) {
    leaveToMainMenu(controls, kJoinSwitchPageControls, pageRow, 1, nullptr);
  } else if (in.select() && row >= 0 && row <= 2) {
    const int16_t pages[3] = {1, 2, 4};
    joinSubPage = pages[row];
  }
  if (draws()) redrawOlderPage(controls, kJoinSwitchPageControls);
}

// Both switch pages share this code; the index picks the control set and the remembered row, so
// each page keeps its own highlight.
void runSwitchPage(int index) {
  AbstractControl* const* controls = gJoinSwitchPageControls[index];
  int16_t* row = &gSwitchRows[index];
  const OlderPageInput in = runOlderPageInput(controls, kJoinSwitchPageControls, row, -1, false, true);
  // Rows count from 0 with -1 for none, so the stored value is 0 for none and row 3 gives 4.
  gGameSubPage = static_cast<int16_t>(*row + 1);
  switchPage(in, *row, controls, row);
}

// Screens 36 and 37: the stored action runs once, on the second frame.
void runTransitScreen(NetworkAction* action) {
  ++transitFrameCounter;
  if (transitFrameCounter == 2 && *action != nullptr) {
    // The pointer is copied and cleared before the call, so the action cannot run twice, and one
    // that it stores itself is not wiped afterwards.
    const NetworkAction run = *action;
    *action = nullptr;
    run();
  }
  handleMenuItems(gTransitPageControls, 1, gMenuPointer.x, gMenuPointer.y, menuMilliseconds(), gMenuKeyboardMode,
                  false, false, -1, &gTransitRow, false);
  if (draws()) redrawOlderPage(gTransitPageControls, 1);
}

}  // namespace

void joinSecondStyleText(int32_t, char* out) { std::snprintf(out, kStyleTextSize, "    "); }

// Each name is cut to its column first: the host to 16 characters, the venue to 17 before its key
// is looked up. The precision also bounds how much is read from the node. An asterisk marks a
// server that asks for a password or admits by player list.
void formatLanServerLine(const LanServerNode& n, char* out, size_t size) {
  char style[kStyleTextSize];
  std::snprintf(style, sizeof style, "%s", serverStyleText(n.gameStyle));
  char host[17];
  std::snprintf(host, sizeof host, "%.16s", n.hostName);
  char venue[18];
  std::snprintf(venue, sizeof venue, "%.17s", n.venueName);
  const char marker = (n.needsPassword || n.usesPlayerList) ? '*' : ' ';
  std::snprintf(out, size, "%-16s%c %-5s  %-16s %s %u/%u %s", host, marker, style, venueKeyFromName(venue, false),
                "N/A", n.players, n.maxPlayers, serverStateText(n.phase));
}

// Takes the name and password flag from the source lanServerPicked tells, then enters the transit
// screen. If the chosen Internet server is no longer in the list it returns early and the screen
// stays as it is.
void prepareJoin() {
  uint8_t needsPassword = 0;
  const char* name = "";
  if (lanServerPicked) {
    needsPassword = chosenLanServer.needsPassword;
    name = chosenLanServer.hostName;
  } else {
    const ServerListNode* node = gMasterServer.serverList.getNode(chosenServerIndex);
    if (node == nullptr) return;
    needsPassword = node->passwordRequired;
    name = node->name;
  }
  std::snprintf(chosenServerName, sizeof chosenServerName, "%s", name);
  gJoinWithPassword = needsPassword;
  if (needsPassword) {
    pendingSetupAction = showServerPasswordDialog;
    gGameScreen = 37;
  } else {
    gGameScreen = 36;
  }
  transitFrameCounter = 0;
}

void LanServerListPage() {
  NetworkFramePoll();
  const uint32_t now = menuMilliseconds();
  // The unsigned difference stays right when the millisecond counter wraps round to 0.
  if (!gLanListShown || now - lanRedrawTime >= kLanRedrawMs) {
    gLanListShown = 1;
    lanRedrawTime = now;
    rebuildLanList(RefreshLanServerList());
    // The status line under the list counts the Internet list's players and servers: the LAN list
    // has none of its own, so it stays empty here rather than telling of another list.
    clearStatusLine();
  }
  AbstractControl* const* controls = gLanPageControls;
  const OlderPageInput in = runOlderPageInput(controls, kLanPageControls, &gLanRow, -1, true, true);
  gGameSubPage = static_cast<int16_t>(gLanRow + 1);
  if (in.escape() || (in.select() && gLanRow == 3)) {
    leaveToMainMenu(controls, kLanPageControls, &gLanRow, 1, gLanServerList);
    gLanListShown = 0;
  } else if (in.select() && gLanRow == 0) {
    joinSubPage = 2;
    gMasterServer.listChanged = 1;  // its list and status line written again on its first frame
  } else if (in.select() && gLanRow == 4) {
    const LanServerNode* node = gLanServerList != nullptr ? lanNodeOnLine(gLanServerList->selected) : nullptr;
    if (node != nullptr) chooseLanServer(*node);
  } else if (in.select() && gLanRow == 6) {
    int16_t choice = 0;
    if (gLanOptionsTerminal != nullptr && gLanOptionsTerminal->GetOptionValue(1, &choice, nullptr) && choice >= 0) {
      lanMaxWaitMinutes = choice;
    }
  }
  drawListPage(controls, kLanPageControls, gLanRow);
}

void InternetServerListPage() {
  if (gMasterListRequestPending) {
    gMasterServer.requestList();
    if (gInternetServerList != nullptr) gInternetServerList->selected = -1;
    gMasterListRequestPending = 0;
    clearStatusLine();
  }
  // The network is served before the input is read, and the list is redrawn before the input is
  // acted on. A join in the same frame therefore uses the new line numbers, to which the selection
  // has already been moved.
  gMasterServer.tick();
  NetworkFramePoll();
  const bool refreshing = gMasterServer.refreshState != 0;
  if (gJoinStatusPictures[0] != nullptr) {
    gJoinStatusPictures[0]->visible = refreshing ? 0 : 1;
    gJoinStatusPictures[1]->visible = refreshing ? 1 : 0;
  }
  AbstractControl* const* controls = gInternetPageControls;
  const OlderPageInput in = runOlderPageInput(controls, kInternetPageControls, &gInternetRow, -1, true, true);
  gGameSubPage = static_cast<int16_t>(gInternetRow + 1);
  int16_t sortMode = 0;
  // The sort mode is passed on only when it changes; values outside 0 to 2 are ignored.
  if (gJoinSortTerminal != nullptr && gJoinSortTerminal->GetOptionValue(0, &sortMode, nullptr) && sortMode >= 0 &&
      sortMode <= 2 && sortMode != gJoinSortOrder) {
    gJoinSortOrder = sortMode;
    gMasterServer.serverList.setSortMode(sortMode);
  }
  gMasterServer.poll();
  int16_t previousLine = -1;
  if (redrawInternetList(&previousLine)) directJoinAfterRedraw(previousLine);

  if (in.escape() || (in.select() && gInternetRow == 3)) {
    leaveToMainMenu(controls, kInternetPageControls, &gInternetRow, 3, nullptr);
    if (gInternetServerList != nullptr) gInternetServerList->selected = -1;
  } else if (in.select() && gInternetRow == 0) {
    joinSubPage = 1;
  } else if (in.select() && gInternetRow == 4) {
    joinSelectedInternetServer();
  } else if (in.select() && gInternetRow == 6) {
    // A new request drops the selection and empties the status line, which redrawInternetList
    // fills again at the next redraw.
    if (gInternetServerList != nullptr) gInternetServerList->selected = -1;
    gMasterServer.requestList();
    clearStatusLine();
  } else if (in.select() && gInternetRow == 11) {
    playMenuSound(89);
    gMasterServer.stopListRefresh();
  }
  drawListPage(controls, kInternetPageControls, gInternetRow);
}

void JoinTextEntryPage() {
  AbstractControl* const* controls = gAddressPageControls;
  const OlderPageInput in = runOlderPageInput(controls, kAddressPageControls, &gAddressRow, -1, false, true);
  gGameSubPage = static_cast<int16_t>(gAddressRow + 1);
  const uint32_t now = menuMilliseconds();
  bool finished = false;
  if (gJoinAddressEntry != nullptr && in.pressed) {
    uint8_t typing = 0, change = 0;
    finished = gJoinAddressEntry->HandleKey(in.key, 16, typing, now, change);
  }
  // The entry is emptied only when a key has finished a non-empty text while row 5 is highlighted,
  // and at most once in 1000 ms.
  if (finished && gJoinAddressEntry->Text()[0] != '\0' && gAddressRow == 5 &&
      (!gAddressCleared || now - gAddressClearTime >= 1000)) {
    gJoinAddressEntry->ClearText();
    gAddressClearTime = now;
    gAddressCleared = 1;
  }
  if (in.escape() || (in.select() && gAddressRow == 2)) {
    playMenuSound(89);
    gGameScreen = 1;
    SetSessionState(kStateIdle);
  } else if (in.select() && gAddressRow == 0) {
    joinSubPage = 1;
  } else if (in.select() && gAddressRow == 1) {
    joinSubPage = 2;
  }
  if (!draws()) return;
  redrawOlderPage(controls, kAddressPageControls);
  if (gJoinAddressEntry != nullptr) gJoinAddressEntry->Redraw();
}

void JoinSwitchPageA() { runSwitchPage(0); }
void JoinSwitchPageB() { runSwitchPage(1); }

void CloseDialogToMenuState() {
  closeCurrentDialog();
  RestoreMenuState();
}

// The title picture is queued after the page has run, whichever page it was.
void JoinGameScreen() {
  switch (joinSubPage) {
    case 1: LanServerListPage(); break;
    case 2: InternetServerListPage(); break;
    case 3: JoinTextEntryPage(); break;
    default: break;
  }
  queuePictureIfShown(kJoinTitlePicture, halfWidth() - 128, 73);
}

void PendingActionScreen() { runTransitScreen(&pendingNetworkAction); }
void ServerPasswordScreen() { runTransitScreen(&pendingSetupAction); }

// Frees the nodes and empties the lines together, so no line is left that refers to a freed node;
// the next LAN frame then refreshes at once.
void restartLanList() {
  FreeLanServerList();
  clearList(gLanServerList);
  gLanListShown = 0;
}

// Puts the join pages back to their starting state, with the Internet list as the first page.
// gAddressClearTime needs no reset, since it is not read while gAddressCleared is 0.
void resetJoinPage() {
  joinSubPage = 2;
  pendingNetworkAction = pendingSetupAction = nullptr;
  transitFrameCounter = 0;
  chosenServerName[0] = '\0';
  chosenServerIndex = -1;
  lanServerPicked = 0;
  chosenLanServer = LanServerNode{};
  lanRedrawTime = 0;
  lanMaxWaitMinutes = 0;
  gLanRow = gInternetRow = gAddressRow = gTransitRow = -1;
  gSwitchRows[0] = gSwitchRows[1] = -1;
  gLanListShown = 0;
  gAddressCleared = 0;
  gMasterServer.resetListRequestTime();
}

// The chat room's drawing and the text lists of its panes.
#include "game/net/chat_room_lists.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/draw2d/text_port.h"
#include "game/frontend/config_terminal.h"
#include "game/frontend/controls.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/option_rows.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/results_table.h"
#include "game/frontend/text_controls.h"
#include "game/frontend/venue_names.h"
#include "game/net/chat_room_controls.h"
#include "game/net/chat_room_state.h"
#include "game/net/online_login.h"
#include "game/net/scoreboard.h"
#include "game/net/session_open.h"
#include "game/net/session_players.h"
#include "game/race/race_time_text.h"
#include "game/race/teams.h"
#include "game/racer/race_params.h"
#include "game/settings/game_settings.h"
#include "game/settings/menu_string_table.h"
#include "game/settings/startup_flags.h"
#include "game/world/level_catalogue.h"

// Turns the session's player slots, the scoreboard text and the team ranking into rows of the chat
// room's text lists, and repaints the pane chosen by gChatPane. The ranking and results functions
// share one working copy, gLobbyResultsDisplay: they blank it, copy or overwrite parts of it, then
// add its rows to a list. DrawChatRoomPanes drives this for panes 3 to 5 at each call, but it only
// redraws the player lists, so ShowPlayerStatusList has to be called whenever a slot changes.
// Controls that do not exist yet are skipped.
LobbyResultsDisplay gLobbyResultsDisplay;

namespace {

template <size_t N>
void setText(char (&field)[N], const char* text) {
  copyCut(field, N, text);  // a longer text is cut to its field
}

template <size_t N>
void blank(char (&field)[N], int count) {
  // The count is held to N - 1 so that the terminator fits: 72 blanks asked of a 64-byte field
  // would give 63.
  const int n = std::min<int>(count, static_cast<int>(N) - 1);
  std::memset(field, ' ', static_cast<size_t>(n));
  field[n] = '\0';
}

// The display copy blanked: row texts of `rowBlanks`, the columns of 20, 19 and 9 blanks.
void blankDisplay(int rowBlanks) {
  LobbyResultsDisplay& d = gLobbyResultsDisplay;
  for (int r = 0; r < 8; ++r) {
    blank(d.rows[r], rowBlanks);
    blank(d.columns[0][r], 20);
    blank(d.columns[1][r], 19);
    blank(d.columns[2][r], 9);
  }
}

// Expects blankDisplay first: without the columns, those of the display copy are left as they are,
// so old text from another pane would otherwise show beside the new rows.
void copySourceRows(bool withColumns) {
  LobbyResultsDisplay& d = gLobbyResultsDisplay;
  for (int r = 0; r < 8; ++r) {
    setText(d.rows[r], gScoreboardLines[r]);
    if (!withColumns) continue;
    for (int c = 0; c < 3; ++c) setText(d.columns[c][r], gScoreboardColumns[c][r]);
  }
}

// Row 3's second and third columns for a results status (1, 2, 3, 5, or any other as "no score").
void setStatusColumns(int32_t status) {
  // Both texts are built at roughly fixed widths so that the message reads as one phrase across
  // the column boundary: the second column's is right-aligned, the third's left-aligned. setText
  // then cuts them to their fields.
  char second[64] = {};
  char third[64] = {};
  switch (status) {
    case 1:
      std::snprintf(second, sizeof second, "%18s.", getMenuString("ChatCalculating"));
      std::snprintf(third, sizeof third, "%-15.15s ...", getMenuString("ChatPleaseWait"));
      break;
    case 2:
      std::snprintf(second, sizeof second, "%19s ", getMenuString("ChatCouldNotContact"));
      std::snprintf(third, sizeof third, "%-19.19s", getMenuString("ChatRankingServer"));
      break;
    case 3:
      std::snprintf(second, sizeof second, "%19s ", getMenuString("ChatRankingServer"));
      std::snprintf(third, sizeof third, "%-19.19s", getMenuString("ChatNotPleased"));
      break;
    case 5:
      std::snprintf(second, sizeof second, "%19s ", getMenuString("ChatGameServerNot"));
      std::snprintf(third, sizeof third, "%-19.19s", getMenuString("ChatRegistered"));
      break;
    default:
      std::snprintf(second, sizeof second, "%19s ", getMenuString("ChatNoScore"));
      std::snprintf(third, sizeof third, "%19s", "");
      break;
  }
  // Index 3 is the fourth of the eight rows. This has to come after any copy of the source
  // columns, which would overwrite it.
  setText(gLobbyResultsDisplay.columns[1][3], second);
  setText(gLobbyResultsDisplay.columns[2][3], third);
}

// The heading over the results lines' columns, when the rows shown are a race's results.
void addResultsHeading(ScrollTextTerminal* list) {
  // Must run before the display rows are added, since the heading is simply the list's next line;
  // with it the list holds nine lines instead of eight.
  if (gScoreboardHoldsResults && gResultsPresent) list->AddString(scoreboardHeading().c_str());
}

void addDisplayRows(ScrollTextTerminal* list) {
  const LobbyResultsDisplay& d = gLobbyResultsDisplay;
  for (int r = 0; r < 8; ++r) {
    char line[400];
    // After blankDisplay(25) the four parts start out 25, 20, 19 and 9 columns wide. They are
    // joined without separators, so the alignment rests on the texts keeping those widths.
    std::snprintf(line, sizeof line, "%s%s%s%s", d.rows[r], d.columns[0][r], d.columns[1][r], d.columns[2][r]);
    list->AddString(line);
  }
}

// The stunt row's limit text: the score limit's, or with none the time limit's; at most 14 characters.
void limitText(char (&out)[15]) {
  const RaceParams& s = gSessionRaceParams;
  const char* text = s.scoreLimitChoice != 0 ? scoreLimitChoiceText(s.scoreLimitChoice)
                                             : timeLimitChoiceText(static_cast<float>(s.timeLimit));
  // The array is passed by reference, so sizeof out is 15 and the text is cut at 14 characters
  // plus the terminator.
  std::snprintf(out, sizeof out, "%s", text);
}

char statusLetter(uint8_t status) {
  // Indexed by the same status values as the keys in playerStatusText, so the two tables must keep
  // the same order. A not-ready player (1) gets a blank; values from 5 on give '?'.
  static const char kLetters[] = {'R', ' ', 'C', 'D', 'A'};
  return status < sizeof kLetters ? kLetters[status] : '?';
}

// The venue row of the settings filled from the level table (once per chat-room visit).
void fillVenueRow() {
  ConfigTerminal* settings = gSessionOptionsTerminal;
  ConfigOption* row = settings->GetOption(0);
  if (row == nullptr) return;
  // An empty row gets its choices added; on a later visit the existing choices are renamed in
  // place, and new ones are added only when the level table has outgrown them.
  const bool first = row->choiceCount == 0;
  int16_t n = 0;
  KvString* choice = row->choices;
  char sessionVenue[sizeof gSessionRaceParams.venue];
  copyCut(sessionVenue, sizeof sessionVenue, gSessionRaceParams.venue);
  for (int i = 0; i < kMaxExtLevels; ++i) {
    char name[kLevelNameSize];
    copyCut(name, sizeof name, gLevelNames[i]);
    // Empty level slots are skipped without advancing n, so a choice number is not a level table
    // index: with levels in slots 0 and 2 only, slot 2 becomes choice 1.
    if (std::strcmp(name, kEmptyLevelName) == 0 || name[0] == '\0') continue;
    const char* shown = venueKeyFromName(name, false);
    if (first || choice == nullptr) {
      row->AddChoice(n, shown);
    } else {
      choice->set(shown);
      choice = choice->next;
    }
    // The host's saved venue becomes both the selected choice and the session venue. If no listed
    // level matches it, the session venue stays as it was.
    if (gIsSessionHost && std::strcmp(name, gGameSettings.host_venue) == 0) {
      row->Select(n);
      std::snprintf(gSessionRaceParams.venue, sizeof gSessionRaceParams.venue, "%s", name);
    }
    ++n;
  }
  // A client shows the session's venue as text, whether or not its own level table has it, and the
  // settings are made inactive for it below.
  if (!gIsSessionHost) row->SetSelectedText(venueKeyFromName(sessionVenue, false));
  // Keeps DrawChatRoomPanes from filling the row again at each draw; it is refilled once the flag
  // is cleared. The early return above leaves the flag unset, so a missing row is tried again.
  settings->filled = 1;
  settings->active = gIsSessionHost ? 1 : 0;
  if (gTuningPresetTerminal != nullptr) gTuningPresetTerminal->active = 1;
  for (int s = 0; s < kRacerSessionSlots; ++s) gSessionPlayers[s].reportFlag = 0;
}

void redraw(AbstractControl* control) {
  if (control != nullptr) control->Redraw();
}

void drawTabs() {
  for (int i = 0; i < 6; ++i) {
    // Panes count from 1 and the arrays from 0: in pane 3, picture 2 is drawn highlighted and the
    // other five tabs are drawn as buttons, if clickable.
    if (i + 1 == gChatPane) {
      if (gLobbyTabPictures[i] != nullptr) gLobbyTabPictures[i]->highlight = 1;
      redraw(gLobbyTabPictures[i]);
    } else if (gLobbyTabButtons[i] != nullptr && gLobbyTabButtons[i]->clickable) {
      redraw(gLobbyTabButtons[i]);
    }
  }
}

}  // namespace

const char* playerStatusText(uint8_t status) {
  static const char* const kKeys[] = {"ChatReady", "ChatNotReady", "ChatVenueMissing", "ChatNotDL",
                                      "ChatVenueNotActive", "ChatAbandoned"};
  return getMenuString(status < 6 ? kKeys[status] : "ChatUnknown");
}

const char* networkSpeedText(uint8_t speed) {
  return getMenuString(speed == 0 ? "Modem" : speed == 1 ? "ISDN" : "LAN");
}

const char* sledModelText(int32_t model) {
  static const char* const kKeys[] = {"SetupPlayerRNV440", "SetupPlayerRNV600", "SetupPlayerRNV800"};
  // An unknown model gives an empty text, which leaves the sled column blank.
  return model >= 0 && model <= 2 ? getMenuString(kKeys[model]) : "";
}

const char* listTimeText(float seconds, float low, float high) {
  // Both bounds are exclusive. With 0.1 and 100000, an unset time of 0 shows "-" and 83.5 is
  // formatted; a NaN fails both comparisons and also shows "-".
  return seconds > low && seconds < high ? FormatRaceTime(seconds) : "-";
}

const char* timeLimitChoiceText(float seconds) {
  // Exact comparison works because 180, 300 and 600 are represented exactly as floats. Any other
  // limit, such as 240, takes the fourth text.
  const char* key = seconds == 180.0f   ? "HostTimeLimit1"
                    : seconds == 300.0f ? "HostTimeLimit2"
                    : seconds == 600.0f ? "HostTimeLimit3"
                                        : "HostTimeLimit4";
  return getMenuString(key);
}

const char* scoreLimitChoiceText(int32_t choice) {
  static constexpr const char* kKeys[] = {"HostScoreLimit1", "HostScoreLimit2", "HostScoreLimit3"};
  // Choices 1 to 3 map to indices 0 to 2, anything else to the fourth text. limitText handles
  // choice 0 itself, as no score limit.
  return getMenuString(choice >= 1 && choice <= 3 ? kKeys[choice - 1] : "HostScoreLimit4");
}

void ShowPlayerStatusList() {
  if (gChatDetailList == nullptr || gChatShortList == nullptr) return;
  gChatDetailList->Clear();
  gChatShortList->Clear();
  for (int slot = 0; slot < kRacerSessionSlots; ++slot) {
    const SessionPlayer& p = gSessionPlayers[slot];
    // Empty slots add no row, so a row number in either list is not a slot number; the two lists
    // do stay in step with each other.
    if (!p.connected) continue;
    char status[64];
    // The host's own row says "host" instead of "not ready", but its other states show normally. A
    // dedicated host is left out of this.
    const bool ownHostSlot = gIsSessionHost && slot == gOwnSessionSlot && !gDedicatedHost;
    std::snprintf(status, sizeof status, "%s",
                  ownHostSlot && p.status == kPlayerNotReady ? getMenuString("ChatHost") : playerStatusText(p.status));
    char link[64];
    std::snprintf(link, sizeof link, "%s", networkSpeedText(p.networkSpeed));
    // The ping is a signed 16-bit count: a negative one shows 0.
    const int32_t ping = std::clamp<int32_t>(static_cast<int16_t>(p.pingMs), 0, 999);
    char sled[64];
    std::snprintf(sled, sizeof sled, "%s", sledModelText(p.sledModel));
    char line[256];
    const SessionRecordValues& r = p.recordValues;
    if (gSessionRaceParams.raceStyle == 0) {
      char lap[72], race[72];
      // Each time is copied into its own buffer before the next is formatted, so the line does not
      // depend on how long a returned text stays valid.
      std::snprintf(lap, sizeof lap, "%s", listTimeText(r.lapTime, 0.1f, 100000.0f));
      std::snprintf(race, sizeof race, "%s", listTimeText(r.raceTime, 0.1f, 100000.0f));
      // Each text has a width and an equal precision, so it is both padded and cut. With the ping
      // held to three digits, this row and the stunt row below both come to 71 columns.
      std::snprintf(line, sizeof line, "%-16.16s %-8.8s %8.8s %8.8s %-8.8s %3d %-14.14s", p.name, sled, lap, race, link,
                    ping, status);
    } else {
      char score[16];
      if (r.score >= 1) {
        std::snprintf(score, sizeof score, "%d", r.score);
      } else {
        std::snprintf(score, sizeof score, "-");
      }
      char limit[15];
      limitText(limit);
      std::snprintf(line, sizeof line, "%-16.16s %-7.7s  %-8.8s  %7.7s %-8.8s %3d %-14.14s", p.name, sled, limit, score,
                    link, ping, status);
    }
    gChatDetailList->AddString(line);
    char shortLine[32];
    std::snprintf(shortLine, sizeof shortLine, " %-16.16s %c", p.name, statusLetter(p.status));
    // The colour follows the slot, not the row, so a player keeps it when someone in an earlier
    // slot leaves.
    gChatShortList->AddString(shortLine, &gSlotColours[slot % kSlotColourCount]);
  }
}

void ShowRankingPane() {
  if (gChatRankingList == nullptr) return;
  gChatRankingList->Clear();
  blankDisplay(72);
  const int32_t status = gOnlineResultsStatus;
  // Only the row texts are used in this pane; the display copy's columns are never added to the
  // list. A status matching neither branch leaves eight blank rows.
  if ((status == kResultsDelivered && gResultsPresent) || status == kResultsNotDelivered) {
    copySourceRows(false);
    addResultsHeading(gChatRankingList);
  } else if (status == 1) {
    char row[80];
    std::snprintf(row, sizeof row, "                    %s %s", getMenuString("ChatCalculating"),
                  getMenuString("ChatPleaseWait"));
    setText(gLobbyResultsDisplay.rows[3], row);
  }
  for (const auto& row : gLobbyResultsDisplay.rows) gChatRankingList->AddString(row);
}

void ShowResultsPane() {
  if (gChatResultsList == nullptr) return;
  gChatResultsList->Clear();
  const int32_t status = gOnlineResultsStatus;
  // Three empty lines put the message on the fourth line, the same place the status texts take,
  // and 25 blanks indent it past the row text. The display copy is not touched.
  if (status == kResultsNone || !gResultsPresent) {
    for (int i = 0; i < 3; ++i) gChatResultsList->AddString("");
    char line[300];
    std::snprintf(line, sizeof line, "%25s%s", "", getMenuString("ChatNoData"));
    gChatResultsList->AddString(line);
    return;
  }
  blankDisplay(25);
  if (status == kResultsDelivered) {
    copySourceRows(true);
    addResultsHeading(gChatResultsList);
  } else if (status == 1 || status == 2 || status == 3 || status == 5) {
    // The rows keep their text but the columns stay blank except in row 3, where the status
    // message goes.
    copySourceRows(false);
    setStatusColumns(status);
    addResultsHeading(gChatResultsList);
  } else {
    setStatusColumns(status);
  }
  addDisplayRows(gChatResultsList);
}

// Fills the same list as ShowRankingPane, so whichever ran last is what shows; while pane 3 is
// open, DrawChatRoomPanes puts ShowRankingPane's rows back. Unlike the results pane it adds no
// heading and does not look at gResultsPresent.
void ShowRankingServerPane() {
  if (gChatRankingList == nullptr) return;
  gChatRankingList->Clear();
  blankDisplay(25);
  const int32_t status = gOnlineResultsStatus;
  if (status == kResultsDelivered) {
    copySourceRows(true);
  } else {
    setStatusColumns(status);
  }
  addDisplayRows(gChatRankingList);
}

void ShowTeamsPane() {
  if (gChatTeamsList == nullptr) return;
  gChatTeamsList->Clear();
  // In a free-for-all the list stays empty, having been cleared just above.
  if (gTeamManager == nullptr || gTeamManager->isFreeForAll()) return;
  for (int32_t i = 0; i < gTeamManager->teamCount(); ++i) {
    const Team* team = gTeamManager->team(i);
    if (team == nullptr || team->count() < 1) continue;
    // The ranking entry: its number in the first byte, its points in the next four, its text.
    const int32_t number = team->rankingBytes[0];
    int32_t points = 0;
    // Copied bytewise because the entry is a byte array with no alignment promised for an int32_t.
    // The points are read from offset 4; bytes 1 to 3 are not used here.
    std::memcpy(&points, team->rankingBytes + 4, sizeof points);
    const bool ranked = team->rankingText[0] != '\0' && std::strcmp(team->rankingText, "-") != 0;
    char line[128];
    if (ranked) {
      std::snprintf(line, sizeof line, "    %-16.16s %2d %-14.14s %8d", team->name(), number, team->rankingText, points);
    } else {
      std::snprintf(line, sizeof line, "    %-16.16s", team->name());
    }
    // The mask equals a remainder only while kSlotColourCount is a power of two.
    gChatTeamsList->AddString(line, &gSlotColours[team->index() & (kSlotColourCount - 1)], 1);
  }
}

void ShowNextCircuitLine() {
  if (!controlsDraw()) return;
  ensureChatRoomTextPorts();
  // The port may still be missing here, since ensureChatRoomTextPorts does nothing until the
  // controls are built.
  if (gNextCircuitPort.state != qvu_kTextPortCreated) return;
  char venue[sizeof gSessionRaceParams.venue];
  std::snprintf(venue, sizeof venue, "%s", gSessionRaceParams.venue);
  char line[300];
  std::snprintf(line, sizeof line, "%s: %s", getMenuString("ChatNextCircuit"), venueKeyFromName(venue, false));
  // The print calls below take no port and act on the current one, so this must come first.
  setControlPortCurrent(&gNextCircuitPort);
  qvu_LLTClearTextPort();
  qvu_LLTSetCursorPos(0, 0);
  qvu_LLTPrintString(line);
  redrawControlPort(&gNextCircuitPort);
}

void DrawChatRoomPanes() {
  if (gSessionOptionsTerminal == nullptr || gChatDetailList == nullptr) return;
  // Filled before anything is drawn, so that the first frame already shows the venues.
  if (!gSessionOptionsTerminal->filled) fillVenueRow();
  const bool draws = controlsDraw();
  if (draws) {
    // Backgrounds go first because the tabs, lists and buttons are painted over them.
    for (Image* p : gChatBackgrounds) redraw(p);
    for (Image* p : gChatDecorations) redraw(p);
    drawTabs();
  }
  // These lists are rebuilt even when controls are not being drawn, so their contents stay
  // current.
  if (gChatPane == 3) ShowRankingPane();
  if (gChatPane == 4) ShowTeamsPane();
  if (gChatPane == 5) ShowResultsPane();
  if (draws) {
    redraw(gLobbyChatList);
    redraw(gLobbyChatEntry);
    if (gChatPane == 3) redraw(gChatRankingList);
    redraw(gChatShortList);
  }
  if (gChatPane == 1) {
    gSessionOptionsTerminal->visible = 1;
    if (draws) {
      redraw(gTuningPresetTerminal);
      redraw(gSessionOptionsTerminal);
      redraw(gChatSettingsPicture);
      redraw(gHostInfoLine);
    }
  }
  switch (gChatPane) {
    case 2: redraw(gChatDetailList); break;
    case 4: redraw(gChatTeamsList); break;
    case 5: redraw(gChatResultsList); break;
    case 6: redraw(gChatPane6List); break;
    default: break;
  }
  redraw(gChatThirdButton);
  ShowNextCircuitLine();
  // The host gets the Start button and a client the Ready button; both occupy the same place, so
  // only one may be drawn.
  if (gChatPane == 1) redraw(gIsSessionHost ? gChatStartButton : gChatReadyButton);
}

void EmptyPaneHook() {}

void RedrawServerListTerminal() { redraw(gLobbyServerList); }

// The chat room's drawing and the text lists of its panes: the detailed and short player lists from
// the session's player table, the ranking (pane 3) and results (pane 5) lists from the scoreboard's
// lines and the online results status, the teams list (pane 4) and the next-circuit line. Every list
// is cleared before it is refilled.
#pragma once

#include <cstdint>

// The lobby's display copy of the scoreboard lines: a row text and three column texts per row.
struct LobbyResultsDisplay {
  char rows[8][80] = {};
  char columns[3][8][64] = {};
};
extern LobbyResultsDisplay gLobbyResultsDisplay;

// Fills the settings' venue row once per visit, then draws the chat room: pictures, tabs, the chat
// terminal and edit line, the short list, the current pane's controls and list, the next-circuit line
// and pane 1's Start or Ready button. Panes 3 to 5 refill their lists first. A dedicated host without
// the race view draws nothing but keeps the lists.
void DrawChatRoomPanes();
// Refills the detailed and the short player lists from the connected racer slots.
void ShowPlayerStatusList();
// Pane 3: the scoreboard's rows (or the "being calculated" line) into the ranking list.
void ShowRankingPane();
// Pane 4: one line per team with members; nothing in a free-for-all game.
void ShowTeamsPane();
// Pane 5: the scoreboard's rows with the online results status in row 3, or "no data".
void ShowResultsPane();
// "<next circuit>: <venue>" on the next-circuit line.
void ShowNextCircuitLine();
// Routines nothing calls: the older ranking pane (the status lines into the ranking list), an empty
// pane hook and the redraw of the join page's Internet server list.
void ShowRankingServerPane();
void EmptyPaneHook();
void RedrawServerListTerminal();

// The text of a status byte (its key looked up), of a link speed, and the sled text of a model (empty
// outside 0 to 2).
const char* playerStatusText(uint8_t status);
const char* networkSpeedText(uint8_t speed);
const char* sledModelText(int32_t model);
// A best time as the lists show it: the race time for a value above `low` and below `high`, else "-".
const char* listTimeText(float seconds, float low, float high);
// The localized text of a time limit in seconds (180, 300 or 600; any other value the fourth text) and
// of a score limit choice (1 to 3; any other value the fourth text).
const char* timeLimitChoiceText(float seconds);
const char* scoreLimitChoiceText(int32_t choice);

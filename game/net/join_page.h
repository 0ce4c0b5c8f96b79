// The join page (screen 18): the LAN list, the Internet list and an address page that nothing opens,
// the command line's direct join, and the two transit screens that run the chosen join or host action
// once, on their second frame (36; 37 first asks for the protected server's password).
//
// Choosing a server copies what the join needs (the LAN record, or the Internet list's index), stores
// the join action and remembers the menu state, so that a cancelled login or password returns here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/net/lan_discovery.h"
#include "game/net/lobby_kind.h"  // lanServerPicked

using NetworkAction = void (*)();

extern int16_t joinSubPage;                // 1 LAN list, 2 Internet list, 3 address page (2 at start)
extern NetworkAction pendingNetworkAction;  // the join or host action screen 36 runs
extern NetworkAction pendingSetupAction;    // what screen 37 runs: the server password dialog
extern int16_t transitFrameCounter;         // frames since screen 36 or 37 was entered
inline constexpr int kChosenServerNameSize = 33;
extern char chosenServerName[kChosenServerNameSize];
extern int16_t chosenServerIndex;           // the Internet list's entry (-1 at start)
extern LanServerNode chosenLanServer;
extern uint32_t lanRedrawTime;              // milliseconds of the tick count
extern int32_t lanMaxWaitMinutes;           // hosts with more time left are listed last (0 at start)

void JoinGameScreen();
void PendingActionScreen();
void ServerPasswordScreen();

// The sub-pages.
void LanServerListPage();
void InternetServerListPage();
void JoinTextEntryPage();
// Two pages of four controls nothing opens: LAN, Internet, sub-page 4, main menu.
void JoinSwitchPageA();
void JoinSwitchPageB();
// Nothing calls it: closes the open dialog and returns to the remembered menu state.
void CloseDialogToMenuState();

// Both lists, once a server is chosen: its name and password flag, then screen 37 (protected) or 36.
void prepareJoin();

// The size of the lists' style column texts, and the second style column (four blanks). `out` holds
// kStyleTextSize bytes.
inline constexpr size_t kStyleTextSize = 32;
void joinSecondStyleText(int32_t style, char* out);

// The LAN list written from the nodes from `head` on: hosts that are loading or have more time left
// than the player waits are set aside (the node's display byte) and listed after the others; each node
// keeps its line (display value); the selection stays within the list (line 0 when below 1, -1 empty).
void rebuildLanList(LanServerNode* head);
// The LAN list's line of a node.
void formatLanServerLine(const LanServerNode& node, char* out, size_t size);

// Every value above back to program start, and the Internet list query's throttle with them: it is
// timed by the frame clock, which starts over with a new run in the same process, so a time kept from
// the last run would hold the new run's first query back.
void resetJoinPage();
// The LAN list starts again: no line of an earlier visit, and the page's next frame asks at once.
void restartLanList();

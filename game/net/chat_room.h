// The chat room (front-end screen 20): entering it, its per-frame handler with the start of the race on
// the host and on a client and the host's scheduled race results, the host's periodic sends, the tab
// layout and the lines that announce arriving players. The panes are chat_room_main_pane.h (pane 1),
// chat_room_panes.h (keys of panes 2 to 6) and chat_room_lists.h (drawing and lists).
#pragma once

#include <cstdint>

// Prepares the chat room: after a join was accepted, hosting was registered, and after every network
// race.
void EnterChatRoom();
// One frame of the chat room while gGameScreen is 20.
void ChatRoomFrame();
// Shows and places the tab buttons and pictures for a free-for-all or a team game.
void LayoutChatRoomTabs();
// Host only: the settings when they changed (at most once a second), the player status every 2 s, the
// server's state to the master server every 30 s in an Internet game.
void HostChatRoomTick();
// Whether the slot map's bytes of the 8 racer slots differ from the copy kept at the last call (the
// copy is then updated).
bool PollPlayerSlotChanges();
// Prints the pending arrival lines ("ChatConnected" before the first batch after joining, "ChatJoined"
// after it; the country only when it is known); true when any was printed.
bool ShowPlayerJoinedLines();
// The players the chat room has seen in the session are the ones connected now (entering the chat
// room takes them in: a player who left during a race was told of there).
void NotePlayersPresent();
// Prints "<name> has left." ("ChatLeft") for each player seen in the session who is no longer
// connected (left, timed out or removed), or whose slot another player took; true when any was printed.
bool ShowPlayerLeftLines();

// The race start's venue check on the host: the session venue, when it is a listed level, validated
// with its byte sum; its venue id kept as the chat room's venue check value. False for any other venue
// (no file is opened for it).
bool validateSessionVenueForStart();

// Host: a line in the chat (and on a dedicated host in its window's log) that the session venue cannot
// be opened and the race does not start; the same venue is told at most once in 30 s.
void tellStartRefused();

// Fills the race hooks the race end calls into the chat room: entering it, selecting its pane and the
// ranking pane's rows for the score log.
void installChatRoomRaceHooks();

inline constexpr const char* kEnteringChatRoomLine = "Entering chatroom";
inline constexpr int32_t kHostLogLineLimit = 500;
inline constexpr int32_t kJoinLineWidth = 49;
inline constexpr int32_t kJoinLinePieces = 5;

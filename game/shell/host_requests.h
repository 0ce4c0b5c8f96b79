// The dedicated host's requests and session values.
//
// The request flags (bytes, 0 or 1) are raised by the host window's commands, its console and the
// window procedure, and read and cleared by the network session's pages. The session values are what
// startDedicatedHost (game/shell/host_window.h) reads from the window's check boxes and password box
// for the session code.
#pragma once

#include <cstdint>

extern uint8_t gHostWindowHostRequest;     // button 100 "Host": start hosting with the window's settings
extern uint8_t gHostWindowEndHostRequest;  // button 103 "End Host"
extern uint8_t gHostWindowExitRequest;     // button 102 "Exit", or the main window closed
extern uint8_t gHostWindowActivity;        // any command, key, paint or menu message of the window

// The session password holds at most 20 characters and its terminator.
inline constexpr int kSessionPasswordSize = 21;

extern uint8_t gSessionUsePassword;                // joining needs the password
extern char gSessionPassword[kSessionPasswordSize];  // never logged or shown
extern uint8_t gSessionUsePlayerList;              // only the names of the player-list file may join
extern uint8_t gSessionUseMapcycle;                // the venue follows the selected map-cycle file

// Every flag and value above back to 0 and empty.
void resetHostRequests();

// TEMPORARY STAND-IN for the network pages and services the front end calls, until the lobby flow: the
// page handlers of screens 18, 19, 36 and 37 (they show nothing), the chosen server's name (none) and
// the pending-action screen's frame counter and flag. The join (18) and host (19) pages show the
// backdrop and Escape leaves them for the main menu; the host page of a dedicated host goes to the quit
// page on its window's exit request.
#pragma once

#include <cstdint>

void JoinGameScreen();
void HostGameScreen();
void PendingActionScreen();
void ServerPasswordScreen();

// The server the player chose to join ("" when none).
const char* chosenServerName();
// Frames the pending-action screen (36) has run, and whether a network action is pending there.
extern int32_t gPendingActionFrames;
extern uint8_t gNetworkActionPending;

// TEMPORARY STAND-IN for the network pages and services the front end calls, until the lobby flow: the
// page handlers of screens 18, 19, 22, 23, 30-34, 36 and 37 (they show nothing), the
// leave-race dialog (a plain yes/no dialog on the shared dialog controls), leaving a network session
// (nothing to leave), the front end's screen kept and restored around a dialog, the chosen server's
// name (none) and the pending-action screen's frame counter and flag. The join (18) and host (19)
// pages show the backdrop and Escape leaves them for the main menu; the host page of a dedicated host
// goes to the quit page on its window's exit request.
#pragma once

#include <cstdint>

class AbstractDialog;

void JoinGameScreen();
void HostGameScreen();
void screen22Noop();
void handleNetworkSubPage();
void WaitingRoomFrame();
void JoiningServerFrame();
void ClientLeavingFrame();
void HostRegisteringFrame();
void HostClosingFrame();
void PendingActionScreen();
void ServerPasswordScreen();

// Opens the leave-race question (kind 3) and its input routine.
void ShowLeaveRaceDialog();
void LeaveRaceDialogFrame();
// The yes answer in a network game.
void LeaveNetworkSession(AbstractDialog* dialog);

// Keeps gGameScreen, gGameSubPage and gGameRow; puts them back.
void SaveMenuState();
void RestoreMenuState();

// The server the player chose to join ("" when none).
const char* chosenServerName();
// Frames the pending-action screen (36) has run, and whether a network action is pending there.
extern int32_t gPendingActionFrames;
extern uint8_t gNetworkActionPending;

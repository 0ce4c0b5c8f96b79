// TEMPORARY STAND-IN for the network pages and services the front end calls, until the lobby flow and
// chat room: the page handlers of screens 20, 22, 23 and 30-34 (they show nothing), the leave-race
// dialog (a plain yes/no dialog on the shared dialog controls), leaving a network session (nothing to
// leave) and the front end's screen kept and restored around a dialog.
#pragma once

#include <cstdint>

class AbstractDialog;

void ChatRoomFrame();
void screen22Noop();
void handleNetworkSubPage();
void WaitingRoomFrame();
void JoiningServerFrame();
void ClientLeavingFrame();
void HostRegisteringFrame();
void HostClosingFrame();

// Opens the leave-race question (kind 3) and its input routine.
void ShowLeaveRaceDialog();
void LeaveRaceDialogFrame();
// The yes answer in a network game.
void LeaveNetworkSession(AbstractDialog* dialog);

// Keeps gGameScreen, gGameSubPage and gGameRow; puts them back.
void SaveMenuState();
void RestoreMenuState();

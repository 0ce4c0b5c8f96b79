// The lobby's short screens between the join and host pages and the chat room: joining a server (31),
// a client leaving (32), a host registering at the master server (33) and a host closing its session
// (34), the routines that enter them, the return to the join page and the way out of every network
// session (LeaveNetworkSession).
#pragma once

#include <cstdint>

// Stops a running race (sounds off, the menu back, the held key ignored); nothing otherwise.
void StopRunningRace();
// The join page (screen 18, sub-page 1) in session state 1, with the lobby's state reset, the LAN list
// emptied and the datagrams that waited in the socket dropped.
void ReturnToJoinPage();
// Not hosting, no network game, the chat room's list to be rebuilt, no refusal, the start handshake's
// flags cleared, a new master-server list to be asked for, the waiting room's time left forgotten and
// the session's join flags cleared.
void ResetLobbyState();

class AbstractDialog;

// Screen 31: the first join request goes out in the first frame (the resend time starts 2 s back);
// session state 2; the local player's record values and the accept and in-progress flags cleared.
void EnterJoiningScreen();
// The chat room's lobby entry, shared by an accepted join and a finished registration: session state 5,
// no results yet, the team mode taken, then the chat room's main pane (screen 20, pane 1).
void enterChatRoomScreen(uint8_t teamMode);
// A join request to the chosen server, with the password when it asks for one (gJoinWithPassword).
void SendServerJoinRequest();
// Each frame: a join request every second until accepted; then the first outcome that applies:
// accepted (chat room, session state 5), refused (the join failure of the refusal's reason), a race in
// progress (waiting room, state 4), or 10 s without an answer (reason 5 for a loading server, else 4).
// Select neither cancels nor repeats the join.
void JoiningServerFrame();
// Screen 32, session state 3: the leave message goes out at once and every 0.4 s until the host
// confirms it or 2 s pass; then the join page.
void EnterClientLeavingScreen();
void ClientLeavingFrame();
// Screen 33, session state 0: the host settings become the session's race; an Internet host opens the
// master-server client and registers. The frame enters the chat room when registered, after 6 s (noted
// as not registered) or at once in a LAN game; an Internet host fetches the world records once.
void EnterHostRegisteringScreen();
void HostRegisteringFrame();
// Screen 34, session state 8: the venue selected again (not on a dedicated host), an Internet host
// unregistered; the abandon message goes out at once and every 0.5 s; after 3 s the host page, the
// session over (EndHostedSession).
void EnterHostClosingScreen();
void HostClosingFrame();
// A hosted session is over: no network game, and a program that plays is no longer the host (a race
// it then runs alone asks the plain leave question); a dedicated host stays marked as host.
void EndHostedSession();
// The one way out of a network session: the open dialog deleted, a running race stopped, the closing
// (host) or leaving (client) screen entered, the menu music started; a dedicated host that leaves
// without an end-hosting request asks to host again. Takes the dialog it answers (unused).
void LeaveNetworkSession(AbstractDialog* dialog);

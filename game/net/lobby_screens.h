// The lobby's short screens between the join and host pages and the chat room: joining a server (31),
// a client leaving (32), a host registering at the master server (33) and a host closing its session
// (34), the routines that enter them, the return to the join page and the way out of every network
// session (LeaveNetworkSession).
#pragma once

#include <cstdint>

// Stops a running race (sounds off, the menu back, the held key ignored); nothing otherwise.
void StopRunningRace();
// The join page (screen 18, sub-page 1) in session state 1, with the lobby's state reset.
void ReturnToJoinPage();
// Not hosting, no network game, the chat room's list to be rebuilt, no refusal, the start handshake's
// flags cleared, a new master-server list to be asked for, the waiting room's time left forgotten and
// the session's join flags cleared.
void ResetLobbyState();

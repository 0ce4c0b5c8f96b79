// What the dedicated host tells its operator of the network session: the kind of session it opened
// (logged once the session is up) and the session, its race and its players (the console's status).
#pragma once

#include <string>
#include <vector>

// The kind of session this host opened, its port and who can find it: a LAN session answers the LAN
// lists; an Internet session is listed only by the master server (and says whether it registered
// there), never on a LAN list.
std::string hostSessionKindLine();

// The session (state, kind, port, venue and limits), its players (slot, name, ready or reserved,
// ping) and, while a race runs, the race (its clock and each racer's lap and checkpoint or finish);
// one line "network session: none (<state>)" when this program hosts no session.
std::vector<std::string> sessionStatusLines();

// Fills the shell's hook through which the console asks for the lines above.
void installSessionStatusHook();

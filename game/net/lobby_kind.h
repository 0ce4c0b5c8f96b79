// Which kind of network game this is: a LAN game or one over the Internet. On the host the "host_type"
// setting decides (1 LAN); on a client whether its server was picked from the LAN list.
#pragma once

#include <cstdint>
#include <string>

// The client's server came from the LAN list (the LAN list page sets it, the Internet list page
// clears it).
extern uint8_t lanServerPicked;

bool IsLanGame();
bool IsInternetGame();

// The notes the host information line gives after the host's name, from the lobby's own values:
// " (LAN only)" in a LAN game, otherwise " (not registered ...)" when the host is not registered at the
// master server (gHostNotRegistered); then " (Modem)" when the connection-speed flag of the host's
// session player entry (slot gHostSessionSlot) is clear. The texts are the menu strings'.
std::string hostInfoNotes();

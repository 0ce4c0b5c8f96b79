// Which kind of network game this is: a LAN game or one over the Internet. On the host the "host_type"
// setting decides (1 LAN); on a client whether its server was picked from the LAN list.
#pragma once

#include <cstdint>

// The client's server came from the LAN list (the LAN list page sets it, the Internet list page
// clears it).
extern uint8_t lanServerPicked;

bool IsLanGame();
bool IsInternetGame();

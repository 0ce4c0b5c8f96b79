// TEMPORARY STAND-IN for the join page's choice that the lobby screens read, until the join page and
// its login start: the Internet list's chosen entry (-1 none), the chosen LAN server's record and the
// flag that the chosen server asks for a password. Only held here; nothing sets them but tests.
#pragma once

#include <cstdint>

#include "game/net/lan_discovery.h"

extern int16_t chosenServerIndex;
extern LanServerNode chosenLanServer;
extern uint8_t gJoinWithPassword;

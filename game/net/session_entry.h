// The session's entry values: which slot holds the host (the own slot on the host, 0 on a client),
// whether the session socket is open, whether this program started hosting, and the race session's
// game mode (5 for a network game). Opening, hosting and joining set them.
#pragma once

#include <cstdint>

inline constexpr int32_t kNetworkGameMode = 5;

extern uint8_t gHostSessionSlot;
// 2 once the session socket is open; 0 before and after.
extern int32_t gSessionSocketOpen;
// Set when StartHostSession succeeds; the join and host pages clear it.
extern uint8_t gHostingStarted;
extern int32_t gGameMode;

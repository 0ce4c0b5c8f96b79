/*
 * Defines the shared entry values, all zero until a session sets them.
 */
#include "game/net/session_entry.h"

uint8_t gHostSessionSlot = 0;
int32_t gSessionSocketOpen = 0;
uint8_t gHostingStarted = 0;
int32_t gGameMode = 0;

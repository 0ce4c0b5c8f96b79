#include "game/net/session_entry.h"

uint8_t gHostSessionSlot = 0;

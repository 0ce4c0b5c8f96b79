/*
 * Defines the three spare bytes, which start at zero.
 */
#include "game/net/event_wire_state.h"

uint8_t gEventWireSpareBytes[3] = {};

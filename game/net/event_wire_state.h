// Values of the game events' wire side that the session reset clears: three bytes that only routines
// nothing calls use.
#pragma once

#include <cstdint>

extern uint8_t gEventWireSpareBytes[3];

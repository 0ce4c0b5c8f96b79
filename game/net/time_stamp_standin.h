// TEMPORARY STAND-IN for the 32-bit time stamps that the pings carry, until the clock
// synchronisation. The stamp is the float's bits, little-endian, so a stamp reads back as written.
#pragma once

#include <cstdint>

void PackTimeStamp(float seconds, uint8_t* out);
void UnpackTimeStamp(float* seconds, const uint8_t* in);

// The 32-bit time stamps that times in the host's clock travel as (rider states, pings, the race start,
// the time-sync exchange): a count of milliseconds, unsigned, little-endian. Writing multiplies the
// seconds by 1000 and cuts toward zero; a negative or too large time wraps modulo 2^32 as a processor's
// conversion through a 64-bit integer does. Reading converts the unsigned count to a float and divides
// by 1000, so a negative time comes back as a large positive one.
#pragma once

#include <cstdint>

void PackTimeStamp(float seconds, uint8_t* out);
void UnpackTimeStamp(float* seconds, const uint8_t* in);

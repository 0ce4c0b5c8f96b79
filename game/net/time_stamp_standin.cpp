// TEMPORARY STAND-IN: see time_stamp_standin.h.
#include "game/net/time_stamp_standin.h"

#include "game/net/wire_fields.h"

// Negative and fractional times survive, since no scaling or rounding touches the value.
void PackTimeStamp(float seconds, uint8_t* out) { writeLeFloat(out, seconds); }
void UnpackTimeStamp(float* seconds, const uint8_t* in) { *seconds = readLeFloat(in); }

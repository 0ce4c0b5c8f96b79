// TEMPORARY STAND-IN for the two values of the sled sounds that placing a sled clears: whether the
// engine-stop sound has played and when the next bump sound may come. The sled sounds replace this file;
// until then nothing else reads them.
#pragma once

#include <cstdint>

extern uint8_t gEngineStopPlayed;
extern float gNextBumpTime;

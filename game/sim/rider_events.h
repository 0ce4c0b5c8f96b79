// The rider's two game events: the respawn request (kind 7, "rider action") and the stunt score report
// (kind 8). The rider posts them through the simulation seam; with the seam empty they are performed
// at once, as single play performs its own events, with the rounding of the event record: the
// position in whole units, the time in the record's float, the heading in 128ths of half a turn, and
// the scores in tens. The perform helpers are what the race session's handlers call.
#pragma once

#include <cstdint>

struct GameObject;

void postRiderGameEvent(GameObject* racer, float delay, float x, float y, float z, float heading, int32_t extra);
void postStuntScoreEvent(GameObject* racer, int32_t score, int32_t total, float spareTime);

// The rider action as the event carries it: value1..3 the position, value4 the respawn time x 10,
// reason the heading in 128ths of half a turn, extra the respawn kind: event 11 to the racer's rider.
void performRiderAction(GameObject* racer, int32_t value1, int32_t value2, int32_t value3, float value4,
                        uint8_t reason, uint8_t extra);
// The stunt score as the event carries it: value1 and value2 the score and total in tens, value4 the
// spare time in thousandths: event 16 to the racer's rider (spare time held within 0 to 9.99 s).
void performStuntScore(GameObject* racer, int32_t value1, int32_t value2, float value4);

// The heading in radians as the event's byte, and back.
uint8_t headingToEventByte(float heading);
float eventByteToHeading(uint8_t reason);

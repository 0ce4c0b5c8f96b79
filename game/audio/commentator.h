// Commentator remarks on the local racer's race: each remark is a sound slot chosen at random from a
// small group, never the same member of a group twice in a row, and only one remark sounds at a time.
// Every remark plays once at gain 0.7 on both sides, and only while the `voice_on` setting is set, no
// replay plays back and the previous remark has finished.
#pragma once

#include <cstdint>

// A random remark (from the rider): slots 114 to 119, while the local racer runs and the race is on.
void commentRandom();
// A remark on a change of the rider's state: slots 120 to 123 (121 rather than 120 below speed 3200).
void commentStateChange(float speed);
// A lap-time remark: a record (112, 113), or by the time: above 20000 ms (107, 108), above 5000 ms
// (103 to 105), up to 5000 ms (102, 106, 109, 110, 111).
void commentLapTime(bool record, int32_t milliseconds);
// Position remarks (from the standings): at most one in 3 seconds of game clock, none in the first
// 5 seconds, none while the rider is in state 10 or the race state word is set.
void commentTakesLead();   // 127 or 124
void commentOvertakes();   // 125 to 127
void commentOvertaken();   // 99 to 101

// The slot of the last remark (0 before any).
int lastRemarkSound();
// Forgets the last remark, the groups' last members and the last position remark time (tests).
void resetCommentator();
// The random number source (0 to 32767; the game's generator unless replaced, for tests).
void setCommentatorRandomSource(int (*random)());

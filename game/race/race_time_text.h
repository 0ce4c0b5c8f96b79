// Race times as text: a time in seconds split into minutes, seconds and hundredths, and its
// "MM'SS\"hh" form. The time is rounded once, to whole hundredths (halves up), and the three parts
// are taken from that count, so rounded hundredths carry into the seconds and minutes (59.999 s is
// 01'00"00). A negative time gives negative parts (truncated toward zero); callers that show only
// positive times clamp them.
#pragma once

#include <cstdint>

// The time in whole hundredths of a second, rounded half away from zero.
int64_t RaceTimeTotalHundredths(float seconds);
int32_t RaceTimeMinutes(float seconds);
// 0 to 59 (negative for a negative time).
int32_t RaceTimeSeconds(float seconds);
// 0 to 99 (negative for a negative time).
int32_t RaceTimeHundredths(float seconds);
// "%02d'%02d\"%02d" of the three parts, in one static buffer of 72 characters that every call
// overwrites.
const char* FormatRaceTime(float seconds);

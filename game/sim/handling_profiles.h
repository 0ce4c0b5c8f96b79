// Handling profiles: nine sets of sixteen handling values (rows 0-4 built in, 5-7 from the
// configuration's cfm1_ to cfm3_ keys, 8 all zero, for the computer racers), each turned into a derived
// handling record, and nine fixed presets. A racer receives a derived record or a preset in its handling
// block; the four full-deflection values at its end also go to the racer's control block, where the
// input layer takes them as the axis values of a held key or button. Preset 2 also fills a table of the
// distances a sled covers from one speed to another at a given throttle.
//
// Profile numbers outside 0-8 are held to that range; a preset outside it is refused.
#pragma once

#include <cstdint>

#include "game/racer/handling_record.h"
#include "game/settings/game_settings.h"

struct GameObject;

// The sixteen values of a profile, named as the configuration keys' suffixes.
using HandlingProfile = ConfigHandlingSet;

constexpr int32_t kHandlingProfileCount = 9;
extern HandlingProfile gHandlingProfiles[kHandlingProfileCount];
extern HandlingRecord gHandlingRecords[kHandlingProfileCount];
// Distances by start speed i, target speed j and throttle k (each 0-9): index i x 100 + j x 10 + k.
extern float gSpeedDistanceTable[1000];

// Rows 0-4 built in, rows 5-7 from the configuration values read before, then every row's record.
void SetHandlingProfileDefaults();
// Stores the values in the row and rebuilds its record (every field but presetFactor; rollProtection
// only for a roll-protection strength of 0 to 3).
void SetHandlingProfile(int32_t row, HandlingProfile values);
// The profile's record into the racer's handling block (presetFactor kept) and its full-deflection
// values into the block and the control block.
void CopyHandlingProfileToPlayer(GameObject* racer, int32_t profile);
// Writes stabilizationType, speedHigh, speedLow, presetFactor and rollProtection (0, 0.7, 0.93, 1.5
// for levels 0-3; kept otherwise) from the arguments; then, for presets 0-8, the preset's own values
// and full-deflection values (preset 2 then builds the speed-distance table) and 1; 0 for any other
// preset. unusedA and unusedB are not read.
int32_t ApplyHandlingProfile(int32_t preset, int32_t stabilizationType, int32_t rollProtectionLevel, float speedHigh,
                             float speedLow, float unusedA, float unusedB, float presetFactor, GameObject* racer);
// Fills gSpeedDistanceTable from the racer's handling block.
void BuildSpeedDistanceTable(const GameObject* racer);
// The table's entry for the racer's body's speed (velocity y), the target speed x and the racer's
// throttle, each index held to 0-9.
float LookUpSpeedDistance(GameObject* racer, float x);
// Row source becomes row target (whose record is rebuilt) and is copied to out.
void CopyHandlingProfileRow(HandlingProfile* out, int32_t source, int32_t target);
// A computer racer preset 7; a network racer, or any racer during replay playback, preset 3; the
// others by ship type: 1 preset 6, 2 preset 4, 3 preset 0, 0 preset 3, another nothing.
void ApplyHandlingPresetByShipType(GameObject* racer);

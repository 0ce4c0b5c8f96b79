// The race's set-up from its parameters: the three RaceParams instances filled from the settings,
// the race globals set from a record (limits, style, laps, time-out), the session's team indices, and
// the advert request line of a network race.
#pragma once

#include <cstdint>
#include <string>

#include "game/racer/race_params.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hooks.h"

// Race kind flags the front end sets before a race starts.
// gNetworkGame (game/world/collision_hooks.h): a network race; gChampionshipRace and gReplayRecording
// (game/sim/sim_hooks.h), which the sled body reads.
extern uint8_t gSinglePlayerRace;
extern uint8_t gReplayState;      // 0 none, 1 loaded from a file, 2 stopped, 3 recording
extern uint8_t gReplayToPlay;     // a loaded replay is to be played by the next race start

// The login's texts the advert request carries: the demographic text ("AGE=%d SEX=%d COUNTRY=%s")
// and the origin; empty until a login stores them.
extern char gRaceDemographic[64];
extern char gRaceOrigin[64];

// The race globals set from RaceParams.
extern float gRaceTimeLimit;        // seconds
extern int16_t gRaceStyle;          // 0 lap race, otherwise the stunt contest
extern uint8_t gRaceWeather;
extern int32_t gScoreLimit;
extern uint8_t gScoreLimitOn;
extern uint8_t gScoreLimitReached;
extern float gFinishTimeout;        // seconds the race continues after the first finisher
// gRaceLapCount (game/settings/race_lap_count.h) is the race's lap count.

// Score limit by choice (0 none, 50000, 100000, 200000, 500000; 1000 outside 0-4) and the race-over
// time-out in seconds by choice (clamped to 0-15).
int32_t scoreLimitForChoice(int32_t choice);
float finishTimeoutForChoice(int32_t choice);

// The host settings into gSessionRaceParams (minutes become seconds, the racer count held to 1-8);
// the training settings into gTrainingRaceParams (style, time-out choice and player count cleared).
void setupNetworkRaceParams();
void setupTrainingRaceParams();
// The race globals and the level folder path from a record; the record is copied whole into
// gCurrentRaceParams. False (nothing changed) when the venue is not in the level table.
bool setupRaceFromVenueInfo(const RaceParams& params);

// Gives session player `slot` the team index `team`; returns the slot whose entry now holds it (see
// race_setup.cpp), or -1 for a slot outside the table.
int32_t ClaimSessionTeamIndex(int32_t slot, int32_t team);

// The advert request line of a network race (without its NUL): blanks and '=' in the inserted fields
// become '_' so that no field can add another.
std::string advertRequestLine(const RaceParams& params, const char* demographic, const char* playerName,
                              const char* origin);
// Sends the request through the network room's connection and hands the reply on; silent on failure.
void requestAdverts(const RaceParams& params, const char* demographic, const char* playerName, const char* origin);

// TEMPORARY STAND-IN for the race session's own later parts that the race start and the race frame
// call: the HUD's sound step and view size, and replays. Each later issue removes its part. Until then
// each keeps what the race relies on: records are created and freed in pairs.
#pragma once

#include <cstdint>

#include "engine/base/oriented_object.h"
#include "engine/base/vector3.h"

struct GameEvent;
struct GameObject;

// HUD.
void hudSoundStep();
void setHudViewSize(int32_t width, int32_t height);

// The checkpoint gates' event calls (gWorldHooks): a record from the event queue's pool, and its posting
// through the queue.
GameEvent* allocRaceGameEvent();
void postRaceGameEvent(GameEvent* event);

// Replays.
// The sled body's replay records: nothing is recorded (false).
bool RecordReplayFlagEvent(int32_t slot, int32_t kind);
bool RecordReplayImpactEvent(const uint8_t* record, int32_t slot);
void InitReplayRecording();
void startReplayRecording();
void StartReplayPlayback();
void endReplayRecording();
void RecordReplayFrame();
void replayFrame();
void copyPlayerTableToReplayHeader();
void ResetPlayersForRun(float startClock);
bool replaySlotPresent(int32_t slot);
// The demo replay plays (never: no replay exists); a chat line kept in the recording (false: nothing
// is recorded).
extern uint8_t gDemoReplay;
bool RecordReplayChat(GameObject* racer, const char* text);
// The replay keys of this frame (none until the replay menu and its keys exist).
struct ReplayKeys {
  bool slow, fast, jump, rewind, restart;
};
ReplayKeys readReplayKeys();
void hideReplayStartOverlay();
const char* replayRacerName(int32_t slot);
// A played replay has reached its recorded end (never: nothing is recorded).
bool replayReachedEnd();
// The saved-game name of a finished network race, and the replay written under it: false (nothing is
// written); the calls are counted.
void MakeSavedGameName(char* name, int32_t size);
bool writeReplayFile(const char* name);
extern int32_t gReplayWritesStandIn;
// The replay header's team facts of a slot (none while no replay is loaded) and its team-race mark; a
// removed racer marked absent.
struct TeamMember;
struct ReplayTeamEntry {
  int32_t teamNumber = 0;
  int32_t sledModel = 0;
  int32_t skin = 0;
  TeamMember* member = nullptr;
};
ReplayTeamEntry* replayTeamEntry(int32_t slot);
bool replayIsTeamRace();
void markReplaySlotAbsent(int32_t slot);


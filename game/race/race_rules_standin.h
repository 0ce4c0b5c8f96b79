// TEMPORARY STAND-IN for the race session's own later parts that the race start and the race frame
// call: the HUD's sound step and view size, replays, and the run recorder with AI laps and ghost
// riders. Each later issue removes its part. Until then each keeps what the race relies on: records are
// created and freed in pairs.
#pragma once

#include <cstdint>

#include "engine/base/oriented_object.h"
#include "engine/base/vector3.h"

struct GameEvent;
struct GameObject;

// The run recorder: one per racer slot.
class RunRecorder {
 public:
  void restart(float sampleInterval) { interval = sampleInterval; started = true; }
  void rewind() { started = false; }
  void recordSample(const GameObject* racer);
  // The playback a computer racer follows: no recorded run yet, so the target stays where it is, the
  // end is never reached, no ramp is left, the first sample is passed and no penalty applies.
  void followStep(Vector3* position, OrientedObject* orientation, Vector3* velocity) const;
  bool reachedEnd() const { return false; }
  float getRampRemaining() const { return 0.0f; }
  bool isAtFirstSample() const { return false; }
  void applyDelayPenalty(float) {}
  // A gate mark; the run saved in a folder ("best_races" with 1, "ai_recorded_data"): only counted,
  // false (nothing is written).
  void recordMark() { ++marks; }
  bool save(const char* folder, int32_t flag);
  // The recorded run's total time and best lap (none recorded: 0).
  float totalTime() const { return 0.0f; }
  float recordedBestLap() const { return 0.0f; }
  int32_t marks = 0;
  int32_t saves = 0;
  float interval = 0.0f;
  bool started = false;
  int32_t samples = 0;
  // The pose playback leads in from (the end of the racer's start run) and the start slot a ghost
  // race's computer racer runs from: only kept.
  void setStartPose(const Vector3& position, const OrientedObject& orientation) {
    startPosition = position;
    startOrientation.copy(orientation);
  }
  Vector3 startPosition;
  OrientedObject startOrientation;
  int32_t startSlot = -1;
};
void resetRunRecorderTable(int32_t computerRacers);
void resetGhostNames();
void pickGhostRiderName(char* name, int32_t size);
void loadAiLapsAndGhosts(GameObject* racer, int32_t level, int32_t laps, int32_t setting);
extern uint8_t gAiLapRecording;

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


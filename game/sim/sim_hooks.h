// What the rigid bodies ask of the rooms above them (the replays, the run recorder, the program's main
// loop), in one table the owners fill when they start, and the race values the simulation reads before
// their owners exist. An empty hook answers as its comment says, so the simulation runs alone in its
// tests and before those parts are built.
#pragma once

#include <cstdint>

#include "engine/base/oriented_object.h"
#include "engine/base/vector3.h"

class RunRecorder;
struct GameObject;

struct SimHooks {
  // The replay's header marks the racer slot present; empty: present.
  bool (*replaySlotPresent)(int32_t slot) = nullptr;
  // RunRecorder::applyDelayPenalty (seconds); empty: nothing.
  void (*applyDelayPenalty)(RunRecorder* recorder, float seconds) = nullptr;
  // RunRecorder::isAtFirstSample; empty: false.
  bool (*isAtFirstSample)(RunRecorder* recorder) = nullptr;
  // gFrameTime, the seconds since start-up taken at the top of the main-loop pass; empty: the clock
  // service.
  float (*frameTime)() = nullptr;

  // The sled body's calls. RunRecorder::followStep: advances the recorded run and gives the target
  // position, orientation and velocity; empty: nothing (no recorder).
  void (*followStep)(RunRecorder* recorder, Vector3* position, OrientedObject* orientation, Vector3* velocity) = nullptr;
  // RunRecorder::reachedEnd; empty: false. RunRecorder::getRampRemaining; empty: 0.
  bool (*reachedEnd)(RunRecorder* recorder) = nullptr;
  float (*getRampRemaining)(RunRecorder* recorder) = nullptr;
  // RunRecorder::inRunOut (playback past the laps, on the way to a stop beside the course); empty: false.
  bool (*inRunOut)(RunRecorder* recorder) = nullptr;
  // FollowScriptedPath: the racer's scripted pose now (clearing its onScriptedPath once the path is used
  // up); empty: no scripted path (the flag is cleared, the outputs untouched).
  void (*followScriptedPath)(GameObject* racer, Vector3* position, Vector3* angles) = nullptr;
  // RecordReplayFlagEvent (kind 0 brake released, 1 pressed, 2 throttle closed, 3 opened) and
  // RecordReplayImpactEvent (an 8-byte impact record); empty: nothing recorded (false).
  bool (*recordReplayFlagEvent)(int32_t slot, int32_t kind) = nullptr;
  bool (*recordReplayImpactEvent)(const uint8_t* record, int32_t slot) = nullptr;
  // Whether the network session's player entry of the slot is active; empty: active.
  bool (*networkPlayerActive)(int32_t slot) = nullptr;
  // notifyPlayerHealthChanged; empty: nothing.
  void (*notifyPlayerHealthChanged)(GameObject* racer) = nullptr;

  // ---- the rider's calls ----
  // postRiderGameEvent (kind 7: respawn delay, position, heading in radians, the respawn kind) and
  // postStuntScoreEvent (kind 8: combination score, stunt total, spare time); empty: performed at once
  // as single play does (the rider's events 11 and 16 with the event record's rounding).
  void (*postRiderGameEvent)(GameObject* racer, float delay, float x, float y, float z, float heading,
                             int32_t extra) = nullptr;
  void (*postStuntScoreEvent)(GameObject* racer, int32_t score, int32_t total, float spareTime) = nullptr;
  // RunRecorder::recordEvent and RecordReplayRiderEvent (a rider event code and its argument); empty:
  // nothing recorded.
  void (*recordRunEvent)(RunRecorder* recorder, int32_t code, int32_t argument) = nullptr;
  void (*recordReplayRiderEvent)(int32_t slot, int32_t code, int32_t argument) = nullptr;
  // One due rider event of the replay (ReadReplayRiderEvent) or of the racer's recorded run
  // (RunRecorder::readEvent); empty: none (false).
  bool (*readReplayRiderEvent)(int32_t slot, int32_t* code, int32_t* argument) = nullptr;
  bool (*readRunEvent)(RunRecorder* recorder, int32_t* code, int32_t* argument) = nullptr;
  // RunRecorder::pause (the run's position and heading now) and RunRecorder::resume; empty: the
  // outputs untouched, nothing.
  void (*pauseRun)(RunRecorder* recorder, Vector3* position, float* heading) = nullptr;
  void (*resumeRun)(RunRecorder* recorder) = nullptr;
  // The recorded position and heading `ahead` seconds on: RunRecorder::play (offset) and the replay's
  // InterpolateReplaySample; empty: false (the outputs untouched).
  bool (*playRun)(RunRecorder* recorder, float ahead, Vector3* position, float* heading) = nullptr;
  bool (*replaySampleAhead)(int32_t slot, float ahead, Vector3* position, float* heading) = nullptr;
  // The replayed racer's body (and so its drawn pose) set to its replayed pose for the clock; empty:
  // nothing.
  void (*holdReplayPose)(int32_t slot) = nullptr;
  // The local racer's crash cameras start and end; empty: nothing.
  void (*startCrashCameras)(GameObject* racer) = nullptr;
  void (*endCrashCameras)(GameObject* racer) = nullptr;
  // The racer's place in the standings (RacerList::indexOf, 0 first); empty: 0.
  int32_t (*standingsPlace)(GameObject* racer) = nullptr;
  // The own view is shown (the rider's own camera); empty: false.
  bool (*ownViewShown)() = nullptr;
  // A landed stunt combination is not awarded: the race is over, or the stunt contest's score or time
  // limit has been reached; empty: false.
  bool (*stuntAwardBlocked)() = nullptr;
  // startPlayerDeath (the racer's death at the time given); empty: nothing. Whether the race is over
  // (gRaceOver); empty: false.
  void (*startPlayerDeath)(GameObject* racer, float time) = nullptr;
  bool (*raceOver)() = nullptr;
};

extern SimHooks gSimHooks;

// The hooks, each answered as its comment says when empty.
bool simReplaySlotPresent(int32_t slot);
void simApplyDelayPenalty(RunRecorder* recorder, float seconds);
bool simIsAtFirstSample(RunRecorder* recorder);
float simFrameTime();
void simFollowStep(RunRecorder* recorder, Vector3* position, OrientedObject* orientation, Vector3* velocity);
bool simReachedEnd(RunRecorder* recorder);
bool simInRunOut(RunRecorder* recorder);
float simGetRampRemaining(RunRecorder* recorder);
void simFollowScriptedPath(GameObject* racer, Vector3* position, Vector3* angles);
bool simRecordReplayFlagEvent(int32_t slot, int32_t kind);
bool simRecordReplayImpactEvent(const uint8_t* record, int32_t slot);
bool simNetworkPlayerActive(int32_t slot);
void simNotifyPlayerHealthChanged(GameObject* racer);
void simRecordRunEvent(RunRecorder* recorder, int32_t code, int32_t argument);
void simRecordReplayRiderEvent(int32_t slot, int32_t code, int32_t argument);
bool simReadReplayRiderEvent(int32_t slot, int32_t* code, int32_t* argument);
bool simReadRunEvent(RunRecorder* recorder, int32_t* code, int32_t* argument);
void simPauseRun(RunRecorder* recorder, Vector3* position, float* heading);
void simResumeRun(RunRecorder* recorder);
bool simPlayRun(RunRecorder* recorder, float ahead, Vector3* position, float* heading);
bool simReplaySampleAhead(int32_t slot, float ahead, Vector3* position, float* heading);
void simHoldReplayPose(int32_t slot);
void simStartCrashCameras(GameObject* racer);
void simEndCrashCameras(GameObject* racer);
int32_t simStandingsPlace(GameObject* racer);
bool simOwnViewShown();
bool simStuntAwardBlocked();
void simStartPlayerDeath(GameObject* racer, float time);
bool simRaceOver();

// Fills the race world's hook entries that the simulation answers (the hull contacts the collision
// queries report go to the touched body's contact memory).
void installSimWorldHooks();

// Race values the simulation reads; the race session sets them (all 0 until it does).
extern float gFrameStep;       // the race frame's time step, seconds
extern float gFrameFactor;     // the same step in 1/30-s ticks (1 until the race frame sets it)
extern uint8_t gReplayPlaying;  // a replay is being played back
extern uint8_t gGhostRace;      // the ghost-race setting: computer riders get no contact penalties
extern uint8_t gReplayRecording;   // the race is recorded for a replay
extern uint8_t gChampionshipRace;  // the race belongs to a championship
extern float gHostClockOffset;     // the host's clock minus this machine's (network games), seconds
extern uint8_t gRacePreStart;      // the race waits in its pre-start phase (no light sprites)
// The player page's race cheats; they act on the local racer's sled only, outside network games,
// replay playback and championship races: superboost doubles the belt's limit and the track and ski
// grip above half contact, fly-high halves the sled's weight, gravity doubles it (fly-high wins).
extern uint8_t gCheatSuperboost;
extern uint8_t gCheatFlyHigh;
extern uint8_t gCheatGravity;

// The camera system's state as the simulation sets it: the camera state (0 the own view, 2 the
// producer) and the procedure that places the camera of the own view each frame (none: null).
inline constexpr int32_t kCameraStateProducer = 2;
extern int32_t gCameraState;
extern void (*gCameraProc)();

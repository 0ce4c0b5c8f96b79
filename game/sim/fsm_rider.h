// FSMRider: each racer's rider as a timed state machine on the engine's FSM. It decides what the
// rider does (waiting for the start, riding, readying and performing stunts, thrown off and lying in
// the snow, put back on the course, stumbling, finished, gone), raises the rider events that the run
// recorder and the replay keep, keeps the path samples a fallen rider is put back from, scores stunt
// combinations, and poses the rider model for its state every frame.
//
// States: 0 waiting, 1 riding, 2 stunt ready, 3 stunt, 4 returning from a stunt, 5 recovering,
// 6 thrown, 7 falling, 8 lying, 9 put back on the sled, 10 finished, 11 stumbling, 12 left.
// Timers: 0 places the sled at the respawn point (respawn time - 2 s), 1 gives control back (respawn
// time), 2 repeats the respawn request (2 s), 3 awards the landed combination (0.5 s), 4 repeats the
// score report (2 s), 5 the grace period after regaining control (1.5 s). The engine clears a fired
// timer's payload after its event, so the repeating timers 2 and 4 take what they repeat from the
// rider's own fields.
//
// Events: -1 initiate, -2 .. -7 timers 0 .. 5, 0 start, 1 stunt ready, 2 stunt chosen (payload the
// stunt), 3 stunt released, 4 stunt done, 5 recovered, 6 own crash, 7 computer-rider fall, 8 network
// racer's crash, 9 to the snow, 10 lying, 11 respawn (payload a RiderRespawn*), 12 finish, 13 stumble
// (payload the side 1-3), 14 stumble over, 15 award pending (payload a StuntScoreRecord*), 16 score
// report (payload a StuntScoreReport*), 17 leave.
//
// Files: fsm_rider_events.cpp the event handling and crash, fsm_rider_update.cpp the per-frame
// transitions and tests, fsm_rider_pose.cpp the per-state poses and the thrown rider, fsm_rider_stunts.cpp
// the combination bookkeeping and score.
#pragma once

#include <cstdint>

#include "engine/base/fsm.h"
#include "engine/base/oriented_object.h"
#include "engine/base/pos.h"
#include "engine/base/vector3.h"
#include "game/sim/rider_track.h"
#include "game/sim/stunts.h"

struct GameObject;

// Rider event codes of the run recorder's and the replay's rider-event streams.
enum RiderEventCode : int32_t {
  kRiderEventToSnow = 2,
  kRiderEventLying = 3,
  kRiderEventStuntReady = 4,
  kRiderEventStuntStart = 5,
  kRiderEventStuntRelease = 6,
  kRiderEventStuntDone = 7,
  kRiderEventRecovered = 8,
  kRiderEventStumble = 9,
  kRiderEventStumbleOver = 10,
  kRiderEventCrash = 11,
  kRiderEventPlaced = 12,
  kRiderEventControl = 13,
};

// Where and when a rider is put back: `time` the absolute game-clock time control returns (the delay
// 4.0 while a crash is prepared), kind 0 placed, 1 dropped onto the terrain from above, 2 placed
// (other kinds do not move the sled).
struct RiderRespawn {
  float time = 0.0f;
  Vector3 position;
  float heading = 0.0f;
  int32_t kind = 0;
};

// The payload of event 15 and timer 3.
struct StuntScoreRecord {
  int32_t score = 0;
  int32_t total = 0;
  float spareTime = 0.0f;
};

// The payload of event 16 (the performed score report).
struct StuntScoreReport {
  int32_t score = 0;
  int32_t total = 0;
  float spareTime = 0.0f;
  int32_t slot = 0;
};

class FSMRider : public FSM {
 public:
  static constexpr int16_t kId = 10;
  static constexpr int16_t kTimers = 6;

  // Identifier 10, six timers, initiate payload 0: the machine is in state 0 when this returns.
  FSMRider();
  ~FSMRider() override;

  void HandleEvent(int16_t event, float time, FSMPayload payload) override;
  // The per-frame step: field of view, timers, path samples, recorded events, the state's step with
  // its pose; re-run (a bounded number of times) while the state changes.
  virtual void update(GameObject* racer, float barAngle, float foreAft, float crouch, const Vector3& sledPosition,
                      const OrientedObject& sledOrientation, const qv_Pos* camera);

  // ---- state tests ----
  bool isState0() const { return state == 0; }
  bool isState9() const { return state == 9; }
  bool isState10() const { return state == 10; }
  bool isInStates6to9() const { return state >= 6 && state <= 9; }
  bool isInStates2to5() const { return state >= 2 && state <= 5; }
  bool isInStates1or10or11() const { return state == 1 || state == 10 || state == 11; }
  // The own view hides the rider and shows the sled from the seat in these states (0, 1, 9, 10, 11).
  bool inSeatViewState() const { return state == 0 || state == 1 || state == 9 || state == 10 || state == 11; }
  // The state is 1 or 11 now or was at the previous call (the previous answer is latched).
  bool wasInState1or11();
  float timeInState() const;
  float timeSinceCrash() const;
  bool isLiveRider() const;

  void sendLeaveEvent() { SendEvent(17, 0); }
  // The network layer's stunt input for a network racer.
  void onStuntInput(bool buttonHeld, int32_t stunt);

  // ---- per-frame parts ----
  bool checkCrash();
  bool riderHitsObstacle() const;
  bool isStuckOnSide(float minUpright, float height);
  bool checkRestart();
  void playRecordedEvents();
  void placeRiderModel(GameObject* racer, const qv_Pos* camera);
  void stepFlight(GameObject* racer);

  // ---- stunts ----
  int32_t computeStuntScore(bool scored);
  void appendStunt();
  void countComboRepeats();
  int32_t getStuntScore() const { return stuntScore; }
  float getBestComboTime() const { return bestSpareTime; }
  int32_t getBestComboScore() const { return bestComboScore; }
  int32_t takeLastComboScore(uint8_t* repeated);
  int16_t getCurrentStunt() const { return currentStunt; }

  // ---- fields ----
  float tippedSince = -1.0f;
  uint8_t poseShown = 0;
  GameObject* owner = nullptr;
  uint8_t crashChecksOff = 0;
  float stateEnteredAt = 0.0f;
  uint8_t fromRecording = 0;
  int16_t currentStunt = -1;

  // Stunt bookkeeping.
  int16_t repeatCounts[kStuntCount][kStuntCount + 1] = {};
  int16_t comboStunts[kMaxComboStunts] = {};
  float comboStart = 0.0f;
  float comboEnd = 0.0f;
  float comboLostTime = 0.0f;
  int32_t comboCount = 0;
  int32_t lastComboCount = 0;
  int32_t lastAwardedScore = 0;
  int32_t lastComboScore = -1;
  int32_t stuntScore = 0;
  uint8_t repeatFlag = 0;
  float lastSpareTime = 0.0f;
  float bestSpareTime = 0.0f;
  int32_t bestComboScore = 0;

  int32_t pendingStumbleSide = 0;
  uint8_t recorderPausedByCrash = 0;
  float crashTime = 0.0f;
  RiderRespawn respawn;
  uint8_t respawnScheduled = 0;  // respawn.time is the absolute time of a respawn taken (else the delay)
  Track lastSample;
  TrackMove* path = nullptr;
  Vector3 riderPosition;
  OrientedObject riderAngles;
  Vector3 riderVelocity;
  OrientedObject riderSpin;  // yaw, pitch and roll rates, radians per second
  float lean = 0.0f;
  StuntScoreRecord pendingScore;
  uint8_t wasRidingLatch = 1;
  int32_t crashKind = 0;

  // The arguments of the running update, for the state steps.
  GameObject* racer() const { return owner; }

 private:
  void initiate();
  void crash(int16_t event, float time);
  void chooseCrashRespawn();
  void throwRider();
  void award();
  void postRespawnRequest();
  void postScoreReport();
  void record(int32_t code, int32_t argument);
  void performRecordedEvent(int32_t code, int32_t argument);
  // One pass of the state's step (transitions and pose); the update re-runs it after a state change.
  void stepState(GameObject* racer, float barAngle, float foreAft, float crouch, const Vector3& sledPosition,
                 const OrientedObject& sledOrientation, const qv_Pos* camera);
  void poseForState(GameObject* racer, float barAngle, float foreAft, float crouch, const Vector3& sledPosition,
                    const OrientedObject& sledOrientation, const qv_Pos* camera);
  void recordPathSample(GameObject* racer, const Vector3& sledPosition, const OrientedObject& sledOrientation);
  void updateFieldOfView(GameObject* racer);
};

// Event 12 to the racer's rider (the last lap completed).
void finishRiderRace(GameObject* racer);
// Writes a rider event to the racer's run recorder (the local racer, no replay playing) and to the
// replay's rider-event stream while a replay is recorded.
void RecordRiderEvent(GameObject* racer, int32_t code, int32_t argument);
// The racer's rider state machine, or null.
FSMRider* riderMachine(const GameObject* racer);

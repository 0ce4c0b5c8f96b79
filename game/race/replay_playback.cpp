// Replay playback: the per-frame play of every stream, the rider events handed to the riders, the
// look-ahead pose, and the restart of a replay at a given clock.
#include "game/race/replay_playback.h"

#include <cstdio>
#include <cstring>

#include "engine/base/game_clock.h"
#include "engine/scene/instance.h"
#include "game/audio/sound.h"
#include "game/audio/sound_race.h"
#include "game/input/racer_controls.h"
#include "game/race/camera/camera_view.h"
#include "game/race/game_event_queue.h"
#include "game/race/hud/message_lines.h"
#include "game/race/race_limits.h"
#include "game/race/replay_hooks.h"
#include "game/race/race_setup.h"
#include "game/race/race_state.h"
#include "game/racer/game_object.h"
#include "game/shell/frame_clock.h"
#include "game/sim/angles.h"
#include "game/sim/fsm_rider.h"
#include "game/sim/physical_object.h"
#include "game/sim/physics_state.h"
#include "game/sim/rider_data.h"
#include "game/sim/sled_body.h"
#include "game/sim/sim_hooks.h"
#include "game/world/track_marks.h"
#include "platform/paths.h"

// Plays the replay store back against gGameClock. Poses are blended from the two samples around
// the clock, while the other streams work as queues whose records are applied once their time has
// come. Cursors move forward between restarts, so going back in time means ResetPlayersForRun,
// which rewinds everything through StartReplayPlayback and then sets the clock. Rider events are
// not applied by playReplayFrame: each racer pulls its own through ReadReplayRiderEvent.
uint8_t gReplayRestartRequest = 0;

// Each row holds the text, the game clock after which it appears, its display time and its shown
// mark. playDemoMessages sets the mark so that a line appears once per run; StartReplayPlayback
// clears it.
DemoReplayMessage gDemoReplayMessages[kDemoReplayMessages] = {
    {"Welcome to the demo race. Sit back and watch.", -6.0f, 4.0f, 0},
    {"Three riders line up on the gate loop.", -2.0f, 3.0f, 0},
    {"Go! Full throttle off the line.", 0.5f, 3.0f, 0},
    {"F1 follows another rider, F2 changes the shot.", 4.0f, 5.0f, 0},
    {"F3 slows the replay down while you hold it.", 10.0f, 5.0f, 0},
    {"F4 runs it fast forward.", 16.0f, 4.0f, 0},
    {"F5 jumps thirty seconds ahead.", 21.0f, 4.0f, 0},
    {"F6 jumps back thirty seconds.", 26.0f, 4.0f, 0},
    {"Lean into the turns to keep your line.", 31.0f, 5.0f, 0},
    {"Brake before the bend, not in it.", 37.0f, 4.0f, 0},
    {"Every gate counts: miss one and the lap is not done.", 43.0f, 5.0f, 0},
    {"Big air earns stunt points. Land straight!", 49.0f, 5.0f, 0},
    {"A crash costs seconds. The rider is put back on the track.", 55.0f, 5.0f, 0},
    {"Hits wear down your sled's health.", 61.0f, 4.0f, 0},
    {"Halfway there. The leader pulls away.", 67.0f, 4.0f, 0},
    {"Use float control for a soft landing.", 73.0f, 5.0f, 0},
    {"The last lap: no room for mistakes now.", 80.0f, 4.0f, 0},
    {"Watch the gap close at the bottom of the hill.", 88.0f, 5.0f, 0},
    {"Into the last gate...", 98.0f, 4.0f, 0},
    {"Race over! Try it yourself from the main menu.", 110.0f, 6.0f, 0},
    {"Thanks for watching.", 121.0f, 5.0f, 0},
};

namespace {

// Added to gFrameTime at a restart: for this long the bodies are forced onto their replay poses
// and sounds are held back.
constexpr float kPoseHold = 0.3f;
// Lowest game clock a restart accepts. The first demo line has the same time and appears on the
// first frame whose clock is past it.
constexpr float kEarliestStart = -6.0f;

GameObject* racerOfSlot(int32_t slot) { return slot >= 0 && slot < kReplaySlots ? gRacersBySlot[slot] : nullptr; }
// Needs both a racer object in the slot and the header's present mark, so records of a racer
// removed during playback are passed over.
bool presentRacer(int32_t slot) { return racerOfSlot(slot) != nullptr && replaySlotPresent(slot); }
// Such a racer is moved along its start path, so the pose functions here leave it alone.
bool onStartRun(const GameObject* r) { return r->sim.onScriptedPath != 0; }

// The pose of a track at `time` with the cursor at `cursor` (0..count) and `read` samples passed.
ReplaySample poseAt(const ReplayTrack& t, int32_t cursor, float time) {
  // Callers make sure there is at least one sample. Outside the recorded range the pose is
  // clamped: with 5 samples, cursor 0 gives sample 0, cursor 5 gives sample 4, and cursor 3 blends
  // samples 2 and 3.
  if (cursor <= 0) return t.samples[0];
  if (cursor >= t.count) return t.samples[t.count - 1];
  return interpolateReplaySamples(t.samples[cursor - 1], t.samples[cursor], time);
}

Vector3 positionOf(const ReplaySample& s) {
  return Vector3{static_cast<float>(s.x), static_cast<float>(s.y), static_cast<float>(s.z)};
}

void setOrientation(const ReplaySample& s, OrientedObject* o) {
  o->yaw = angle16ToRadians(s.angles[0]);
  o->pitch = angle16ToRadians(s.angles[1]);
  o->roll = angle16ToRadians(s.angles[2]);
  // The angles were written directly, so anything derived from them has to be rebuilt.
  o->dirty = 1;
}

// Step 1c: the racer's instance, its position block and its smoothed motion take the pose.
void applyPose(GameObject* r, const ReplaySample& s) {
  const Vector3 p = positionOf(s);
  qv_SetInstancePos(&r->instance, p.x, p.y, p.z);
  // The cast maps signed angles onto 0 to 65535: -16384 becomes 49152, the same direction.
  qv_SetInstanceRot(&r->instance, static_cast<uint16_t>(s.angles[0]), static_cast<uint16_t>(s.angles[1]),
                    static_cast<uint16_t>(s.angles[2]));
  static_assert(sizeof(qv_Pos) == sizeof r->positionAfterStep, "a position block is one position record");
  std::memcpy(r->positionAfterStep, &r->instance.pos, sizeof(qv_Pos));
  RacerSimBlock& sim = r->sim;
  // The velocity comes from the distance to the previous target, so it must be computed before
  // targetPosition is overwritten: 10 units in a step of 0.02 give 500. With a step of 0 the old
  // velocity stays, which avoids a division by zero.
  if (gFrameStep > 0.0f) sim.targetVelocity = Vector3::scale(Vector3::subtract(p, sim.targetPosition), 1.0f / gFrameStep);
  sim.targetPosition = p;
  sim.targetAngles = Vector3{angle16ToRadians(s.angles[0]), angle16ToRadians(s.angles[1]), angle16ToRadians(s.angles[2])};
}

// Moves each present racer's cursor up to the clock and applies the blended pose. It also decides
// when the replay has ended.
void playPoses() {
  bool finished = true;
  for (int32_t slot = 0; slot < kReplaySlots; ++slot) {
    if (!replaySlotPresent(slot)) continue;
    ReplayTrack& t = gReplayStore.racers[slot];
    // Tested before the skips below, so a present racer on its start run with unread samples keeps
    // the replay unfinished. It also runs before the cursor moves, so the end is noticed on the
    // frame after the last sample was passed.
    if (t.readCount < t.count) finished = false;
    GameObject* r = racerOfSlot(slot);
    if (r == nullptr || onStartRun(r) || t.samples == nullptr || t.count <= 0) continue;
    // Afterwards readCount is the index of the first sample at or after the clock. With samples at
    // 1.0, 1.1 and 1.2 and the clock at 1.15 it is 2, and poseAt blends samples 1 and 2.
    while (t.readCount < t.count && t.samples[t.readCursor].time < gGameClock) {
      ++t.readCursor;
      ++t.readCount;
    }
    applyPose(r, poseAt(t, t.readCount, gGameClock));
  }
  if (finished) gReplayFinished = 1;
}

// Plays the stream's records that are due (time at the record's `timeAt`), at most its count.
template <typename Apply>
void playStream(ReplayStream& s, size_t timeAt, Apply apply) {
  // Stops at the first record that is not yet due, so records must lie in time order. After a jump
  // ahead, every record passed over is applied in this one call, in order, which leaves flags and
  // health at their latest values.
  while (s.bytes != nullptr && s.played < s.count && readLeFloat(s.record(s.cursor) + timeAt) <= gGameClock) {
    apply(s.record(s.cursor));
    ++s.cursor;
    ++s.played;
  }
}

// Turns recorded changes into lasting state: kinds 0 and 1 set flag A to 0 or 1, kinds 2 and 3 do
// the same for flag B. Kind 3 gives flag B 1 and so a throttle of 1.0 until a kind 2 record
// arrives.
void playControlFlags() {
  ReplayStore& st = gReplayStore;
  playStream(st.flags, 0, [&](const uint8_t* rec) {
    const int32_t slot = rec[4], kind = rec[5];
    // The record counts as played even when its racer is absent, because playStream advances the
    // cursor after this call.
    if (!presentRacer(slot)) return;
    if (kind == 0 || kind == 1) st.flagA[slot] = static_cast<uint8_t>(kind);
    if (kind == 2 || kind == 3) st.flagB[slot] = static_cast<uint8_t>(kind - 2);
  });
  for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
    if (r->slot >= kReplaySlots) continue;
    // Written every frame, not just on a change, so the controls follow the replay whatever was
    // put there in between.
    r->controls.brake = st.flagA[r->slot];
    r->controls.throttle = st.flagB[r->slot] != 0 ? 1.0f : 0.0f;
  }
}

// Walks the performed events from the oldest, where StartReplayPlayback puts the cursor, towards
// the newest. Both the count and a null cursor end the walk, so an empty list plays nothing.
void playGameEvents() {
  ReplayStore& st = gReplayStore;
  const GameEventList& performed = gGameEventQueue.performed;
  while (st.gameEventCursor != nullptr && st.gameEventsPlayed < performed.count &&
         st.gameEventCursor->event->raceTime <= gGameClock) {
    performGameEvent(st.gameEventCursor->event);
    st.gameEventCursor = st.gameEventCursor->prev;  // the next newer event
    ++st.gameEventsPlayed;
  }
}

void playDemoMessages() {
  if (gDemoReplay == 0) return;
  for (DemoReplayMessage& m : gDemoReplayMessages) {
    if (m.shown != 0 || !(m.showTime < gGameClock)) continue;
    // Marked before showing. After a jump ahead, several unshown lines can come due in one frame
    // and are passed on in table order.
    m.shown = 1;
    setMessageLines(m.text, m.displayTime);
    playSound(6, false, 0.7f, 0);
  }
}

void holdPoses() {
  // The window is opened by ResetPlayersForRun and measured in gFrameTime, so its length does not
  // depend on the clock the replay starts from.
  if (!(gReplayPoseHoldTime > gFrameTime)) return;
  for (GameObject* r = gPlayerList; r != nullptr; r = r->next) holdReplayPose(r);
}

}  // namespace

// Works on the physics body, whereas applyPose writes the instance and the smoothed motion. It
// reads the cursor that playPoses has advanced and does not move it, so repeated calls in a frame
// give the same pose.
void holdReplayPose(GameObject* r) {
  if (r == nullptr || onStartRun(r) || r->slot >= kReplaySlots || !replaySlotPresent(r->slot)) return;
  PhysicalObject* body = racerBody(r);
  const ReplayTrack& t = gReplayStore.racers[r->slot];
  if (body == nullptr || t.samples == nullptr || t.count <= 0) return;
  const ReplaySample s = poseAt(t, t.readCount, gGameClock);
  // Only position and orientation come from the sample; the other fields keep what a new BodyState
  // starts with.
  BodyState state;
  state.position = positionOf(s);
  setOrientation(s, &state.orientation);
  body->setState(state);
}

ReplaySample interpolateReplaySamples(const ReplaySample& p, const ReplaySample& c, float time) {
  // Samples out of time order (a network racer's) or at one time: the later sample.
  if (!(c.time > p.time)) return c;
  // The factor is not clamped, so callers choose samples on both sides of the time. Between 2.0
  // and 2.1, time 2.05 gives 0.5, and x from 100 to 110 becomes 105.
  const float f = (time - p.time) / (c.time - p.time);
  ReplaySample s;
  s.time = time;
  s.x = p.x + static_cast<int32_t>(static_cast<float>(c.x - p.x) * f);
  s.y = p.y + static_cast<int32_t>(static_cast<float>(c.y - p.y) * f);
  s.z = p.z + static_cast<int32_t>(static_cast<float>(c.z - p.z) * f);
  for (int k = 0; k < 3; ++k) {
    // 16-bit angles wrap, so a plain subtraction would turn the long way round: 32760 and -32760
    // are only 16 steps apart, not 65520.
    s.angles[k] = p.angles[k] + static_cast<int32_t>(static_cast<float>(angleDiff16(c.angles[k], p.angles[k])) * f);
  }
  // Adding a part of the difference can carry an angle past the 16-bit range, as 32760 + 16 does.
  wrapEulerAngles16(s.angles[0], s.angles[1], s.angles[2]);
  return s;
}

// Rewinds the playback state but leaves the clock alone, so ResetPlayersForRun sets gGameClock
// afterwards. The recorded counts stay, which is what lets the same data be played again.
void StartReplayPlayback() {
  ReplayStore& st = gReplayStore;
  std::memset(st.flagA, 0, sizeof st.flagA);
  std::memset(st.flagB, 0, sizeof st.flagB);
  gReplayRecording = 0;
  gReplayPlaying = 1;
  gReplayRestartRequest = 0;
  gReplayFinished = 0;
  resetReplaySlots();
  if (!resetReplayCursors()) return;
  // The list's head is the newest event and next leads to older ones, so the last node is where
  // playback begins. An empty list leaves the cursor null.
  GameEventNode* oldest = gGameEventQueue.performed.head;
  while (oldest != nullptr && oldest->next != nullptr) oldest = oldest->next;
  st.gameEventCursor = oldest;
  st.gameEventsPlayed = 0;
  if (st.impacts.count == 0) st.impacts.cursor = 0;
  gRace.replayKeyTime = 0.0f;
  for (DemoReplayMessage& m : gDemoReplayMessages) m.shown = 0;
}

void stopReplayPlayback() {
  gReplayRecording = 0;
  gReplayPlaying = 0;
  // readReplayKeys reports this as the restart key until StartReplayPlayback clears it.
  gReplayRestartRequest = 1;
  gReplayState = 2;
}

void playReplayFrame() {
  // Poses go first: holdPoses, further down, relies on the sample cursors having reached this
  // frame's clock.
  playPoses();
  playControlFlags();
  playGameEvents();
  ReplayStore& st = gReplayStore;
  // Impact records begin with the slot and carry their time at byte 4, unlike the other streams,
  // whose time is at byte 0. The event's own 8 bytes follow at byte 8.
  playStream(st.impacts, 4, [](const uint8_t* rec) {
    if (presentRacer(static_cast<int32_t>(readLe32(rec)))) ReadImpactEvent(rec + 8);
  });
  playStream(st.health, 0, [](const uint8_t* rec) {
    // The record holds the resulting health, not a change, so applying several late records at
    // once still ends on the right value.
    if (presentRacer(rec[4])) racerOfSlot(rec[4])->sim.health = rec[5];
  });
  playStream(st.chat, 0, [](const uint8_t* rec) {
    if (!presentRacer(rec[4])) return;
    // One byte longer than the stored text and zeroed, because a chat line that fills its field is
    // stored without a terminator.
    char text[kReplayChatTextSize + 1] = {};
    std::memcpy(text, rec + 5, kReplayChatTextSize);
    char line[96];
    std::snprintf(line, sizeof line, "%s> %s\n", racerOfSlot(rec[4])->name, text);
    addMessageLine(line);
  });
  holdPoses();
  playDemoMessages();
}

// All racers share one stream, but each slot has its own cursor and skips the others' records, so
// one racer's reading does not consume another's events. A caller can repeat the call while the
// result is 1; the next call may still give -1 if the due record belongs to someone else.
int32_t ReadReplayRiderEvent(GameObject* racer, int32_t* kind, int32_t* argument, int32_t* timeMs) {
  if (racer == nullptr || racer->slot >= kReplaySlots) return -1;
  ReplayStore& st = gReplayStore;
  const ReplayStream& s = st.riderEvents;
  if (s.bytes == nullptr) return -1;
  const int32_t slot = racer->slot;
  int32_t& cursor = st.riderCursor[slot];
  int32_t& read = st.riderRead[slot];
  while (read < s.count) {
    const ReplayRiderEvent e = unpackReplayRiderEvent(s.record(cursor));
    if (e.slot != slot) {
      ++cursor;
      ++read;
      continue;
    }
    // The cursor stays on a record that is not yet due, so a later call finds it again. A time of
    // 12500 ms is delivered once the clock is past 12.5.
    if (!(static_cast<float>(e.timeMs) / 1000.0f < gGameClock)) return -1;
    if (kind != nullptr) *kind = e.kind;
    if (argument != nullptr) *argument = e.argument;
    if (timeMs != nullptr) *timeMs = static_cast<int32_t>(e.timeMs);
    ++cursor;
    ++read;
    if (read >= s.count) return 0;
    // Only a peek: the next record is neither consumed nor checked for its slot.
    return static_cast<float>(unpackReplayRiderEvent(s.record(cursor)).timeMs) / 1000.0f < gGameClock ? 1 : 0;
  }
  return -1;
}

bool InterpolateReplaySample(GameObject* racer, float offset, Vector3* position, OrientedObject* orientation) {
  if (racer == nullptr || racer->slot >= kReplaySlots) return false;
  const ReplayTrack& t = gReplayStore.racers[racer->slot];
  if (t.samples == nullptr || t.count <= 0) return false;
  const float target = gGameClock + offset;
  // The search runs forward from the playback position in a local copy, so it suits offsets of
  // zero or more. At clock 10 with offset 0.5 it looks for the first sample at or after 10.5;
  // beyond the end poseAt gives the last one.
  int32_t cursor = t.readCount;
  while (cursor < t.count && t.samples[cursor].time < target) ++cursor;
  const ReplaySample s = poseAt(t, cursor, target);
  if (position != nullptr) *position = positionOf(s);
  if (orientation != nullptr) setOrientation(s, orientation);
  return true;
}

// The order matters: presence is restored before playback restarts, because slots may have been
// marked absent meanwhile, and the clock is set before the racers are placed on their start paths,
// which depend on raceStartTime.
void ResetPlayersForRun(float startClock) {
  // 1. Race over cleared; every racer's progress and rider reset.
  resetRaceLimitState();
  for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
    r->sprayEmitter = nullptr;
    r->nextGate = 0;
    r->laps = 0;
    r->bestLap = kNoBestLap;
    r->previousBestLap = 99999.1f;
    r->lapStartTime = r->lastLapTime = r->lastGateTime = 0.0f;
    r->finished = 0;
    if (r->rider != nullptr && r->rider->stateMachine != nullptr) r->rider->stateMachine->SendEvent(-1, 0);
  }
  // 2. Presence as the file had it, playback from the start.
  for (int32_t k = 0; k < kReplaySlots; ++k) gReplayStore.header.players[k].present = gReplayPresence[k];
  StartReplayPlayback();
  // 3. The clock.
  if (startClock < kEarliestStart) startClock = kEarliestStart;
  gGameClock = startClock;
  // Keeps gFrameTime minus raceStartTime equal to the game clock: at frame time 100 a start at -6
  // gives 106, and a start at 30 gives 70.
  gRace.raceStartTime = gFrameTime - startClock;
  gRace.raceOver = 0;
  gRace.raceOverReason = 0;
  gRace.raceOverTime = 0.0f;
  gRace.raceFlagA = gRace.raceFlagB = 0;
  if (startClock < -5.0f) resetCountdownSounds();
  // 4. Cameras, start runs, world effects.
  resetCameraSelection();
  resetProducerCameras();
  resetViewedRacer();
  for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
    resetRacerCamera(r);
    // From clock 0 on the race is already running, so racers are released; before that they are
    // set on the start path at the point for this moment.
    if (startClock >= 0.0f) {
      r->heldAtStart = 0;
    } else {
      resetCameraStartState();
      placeRacerOnStartPath(r, gRace.raceStartTime, false, gFrameTime);
    }
    clearSledTrackMarks(r);
  }
  // 5.
  gReplayPoseHoldTime = gFrameTime + kPoseHold;
  // Sound resumes when the pose hold ends: at frame time 50 both times are 50.3.
  gReplaySoundResumeTime = gReplayPoseHoldTime;
}

ReplayKeys readReplayKeys() {
  // Entries 2 to 5 of gViewKeys are the keys F3 to F6; restart comes from the menu's request
  // instead of a key.
  ReplayKeys k{};
  k.slow = gViewKeys[2] != 0;
  k.fast = gViewKeys[3] != 0;
  k.jump = gViewKeys[4] != 0;
  k.rewind = gViewKeys[5] != 0;
  k.restart = gReplayRestartRequest != 0;
  return k;
}

void hideReplayStartOverlay() { clearStartOverlay(); }

bool replayReachedEnd() { return gReplayFinished != 0; }

// Besides hiding the racer's records, this takes the slot out of the end-of-replay test in
// playPoses. ResetPlayersForRun brings it back from gReplayPresence.
void markReplaySlotAbsent(int32_t slot) {
  if (slot >= 0 && slot < kReplaySlots) gReplayStore.header.players[slot].present = 0;
}

// The pointer leads into the store's header, so writing through it changes the replay's own table.
ReplayPlayerRecord* replayTeamEntry(int32_t slot) {
  return replaySlotPresent(slot) ? &gReplayStore.header.players[slot] : nullptr;
}

bool replayIsTeamRace() { return gReplayStore.header.race.teamMode != 0; }

// ---- the sample dumps -----------------------------------------------------------------------------------

namespace {
// One file per slot, null while closed; the four dump functions share these handles.
std::FILE* gDumps[kReplaySlots] = {};
}

bool openReplaySampleDumps(bool forWriting) {
  // Closes an earlier set first, so reopening leaks no handles. If one file fails to open, those
  // already opened are closed too, leaving all or none.
  closeReplaySampleDumps();
  for (int32_t k = 0; k < kReplaySlots; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "replayData%d.txt", k);
    gDumps[k] = std::fopen(platform::resolvePath(name).c_str(), forWriting ? "w" : "r");
    if (gDumps[k] == nullptr) {
      closeReplaySampleDumps();
      return false;
    }
  }
  return true;
}

void closeReplaySampleDumps() {
  for (std::FILE*& f : gDumps) {
    if (f != nullptr) std::fclose(f);
    f = nullptr;
  }
}

bool writeReplaySampleDumps(const ReplaySample samples[kReplaySlots]) {
  for (int32_t k = 0; k < kReplaySlots; ++k) {
    const ReplaySample& s = samples[k];
    // Nine significant digits are enough for a float to read back as exactly the same value.
    if (gDumps[k] == nullptr || std::fprintf(gDumps[k], "%.9g %d %d %d %d %d %d\n", static_cast<double>(s.time), s.x, s.y,
                                             s.z, s.angles[0], s.angles[1], s.angles[2]) < 0) {
      return false;
    }
  }
  return true;
}

bool readReplaySampleDumps(ReplaySample samples[kReplaySlots]) {
  for (int32_t k = 0; k < kReplaySlots; ++k) {
    ReplaySample& s = samples[k];
    // All seven fields must be read, so the end of a file gives false. Samples of lower slots have
    // already been overwritten by then.
    if (gDumps[k] == nullptr || std::fscanf(gDumps[k], "%f %d %d %d %d %d %d", &s.time, &s.x, &s.y, &s.z, &s.angles[0],
                                            &s.angles[1], &s.angles[2]) != 7) {
      return false;
    }
  }
  return true;
}

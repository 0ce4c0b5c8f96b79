/*
 * Turns game events into changes of the race. A table row pairs, for one event kind, a test of
 * whether the event fits the racer's present state, an announcement with messages and effects, and
 * the change itself. The handlers find their racer through the event's target slot, and the crash
 * kinds form a chain through its crashing and crashed flags. The posting functions work the other
 * way: they pack values into a fresh event and hand it to the queue. The local racer's gates are
 * processed on crossing, so the later gate event must not process them again.
 */
#include "game/race/game_event_handlers.h"

#include <cmath>
#include <cstdio>

#include "engine/base/game_clock.h"
#include "game/input/force_feedback.h"
#include "game/race/camera/camera_view.h"
#include "game/race/game_event_queue.h"
#include "game/race/hud/hud_popups.h"
#include "game/race/hud/message_lines.h"
#include "game/race/hud/racer_list.h"
#include "game/race/race_hooks.h"
#include "game/race/race_limits.h"
#include "game/race/run_recorder.h"
#include "game/race/race_state.h"
#include "game/race/racer_pool.h"
#include "game/race/racer_reset.h"
#include "game/race/teams.h"
#include "game/racer/game_object.h"
#include "game/racer/session_player.h"
#include "game/settings/game_settings.h"
#include "game/settings/menu_string_table.h"
#include "game/settings/race_lap_count.h"
#include "game/shell/engine_setup.h"
#include "game/shell/frame_clock.h"
#include "game/sim/fsm_rider.h"
#include "game/sim/physical_object.h"
#include "game/sim/physics_state.h"
#include "game/sim/racer_frame_routines.h"
#include "game/sim/rider_data.h"
#include "game/sim/rider_events.h"
#include "game/sim/rider_state.h"
#include "game/sim/sim_hooks.h"
#include "game/world/checkpoints.h"
#include "game/world/particles.h"
#include "game/world/sled_models.h"
#include "platform/random.h"

namespace {

// A course without a checkpoint list counts as zero gates, so callers have to guard their
// divisions and wrap-arounds.
int32_t raceGateCount() { return gCheckPointList != nullptr ? gCheckPointList->getCount() : 0; }

// The range test comes before the array access, and both an out-of-range target and an empty slot
// give null. That is why the handlers test the result before using it.
GameObject* racerOf(const GameEvent* e) { return e->target < kRacerSlotCount ? gRacersBySlot[e->target] : nullptr; }

// ---- checks ----
bool acceptAlways(GameEvent*) { return true; }
bool acceptWithRacer(GameEvent* e) { return racerOf(e) != nullptr; }
// The first link of the crash chain. A racer already crashing is refused, so a repeated start
// event cannot restart the crash, and so is one still held at the start.
bool checkCrashStart(GameEvent* e) {
  const GameObject* r = racerOf(e);
  return r != nullptr && r->crashing == 0 && r->heldAtStart == 0;
}
// Needs the crashing flag that performCrashStart sets and refuses once performCrashImpact has set
// crashed, so one crash takes one impact.
bool checkCrashImpact(GameEvent* e) {
  const GameObject* r = racerOf(e);
  return r != nullptr && r->crashing != 0 && r->crashed == 0;
}
// Both flags must be set, so an end that arrives before its impact is refused.
bool checkCrashEnd(GameEvent* e) {
  const GameObject* r = racerOf(e);
  return r != nullptr && r->crashing != 0 && r->crashed != 0;
}
bool checkGate(GameEvent* e) {
  const GameObject* r = racerOf(e);
  if (r == nullptr) return false;
  // The gate number travels in thousandths and is rounded to the nearest whole: 2999 becomes
  // floor(2.999 + 0.5) = 3, and 3001 also gives 3.
  const int32_t gate = static_cast<int32_t>(std::floor(static_cast<double>(e->value1) / 1000.0 + 0.5));
  // The host's own racer passed the gate before its event is posted (performLocalGate moved its next
  // gate on): its event names the gate before the next one.
  const int32_t count = raceGateCount();
  // Adding count before the remainder keeps the result from going negative: with 5 gates and
  // nextGate 0 the expected gate is (0 + 5 - 1) % 5 = 4, the last one. The count test also
  // prevents a remainder by zero.
  if (r == gLocalPlayer && count > 0) return gate == (r->nextGate + count - 1) % count;
  return gate == r->nextGate;
}
bool checkRiderAction(GameEvent* e) {
  const GameObject* r = racerOf(e);
  return r != nullptr && !riderInState9(r);
}

// Fills unused table cells, so that performGameEvent can call through a row without testing for
// null.
void nothing(GameEvent*) {}

// "<name> <localized text>" to the message lines.
void racerMessage(const GameObject* r, const char* key) {
  // snprintf limits the line to the buffer; a longer text is cut and then loses its closing
  // newline.
  char line[128];
  std::snprintf(line, sizeof line, "%s %s\n", r->name, getMenuString(key));
  addMessageLine(line);
}

// The per-racer camera values a crash clears.
void clearCrashValues(GameObject* r) {
  for (int16_t& v : r->cameraValues) v = 0;
}

void stopSprayEmitter(GameObject* r) {
  StopEmitter(static_cast<ParticleEmitter*>(r->sprayEmitter));
}

// Both operands become float before the division, which keeps the fraction. A call takes one
// number from the game's random generator.
float random01() { return static_cast<float>(platform::gameRandom()) / static_cast<float>(platform::GameRandom::kMax); }

// ---- kind 0: crash start ----
void announceCrashStart(GameEvent* e) {
  GameObject* r = racerOf(e);
  if (r != nullptr && gGameSettings.event_reporting != 0) racerMessage(r, "InGameIsCrashing");
}
// Setting crashing here is what lets the impact check pass and makes checkCrashStart refuse
// another start.
void performCrashStart(GameEvent* e) {
  GameObject* r = racerOf(e);
  if (r == nullptr) return;
  r->crashing = 1;
  clearCrashValues(r);
  startCrashScene(r);
}

// ---- kind 1: crash impact ----
void announceCrashImpact(GameEvent* e) {
  GameObject* r = racerOf(e);
  if (r == nullptr) return;
  if (r == gLocalPlayer) releaseForceFeedbackEffects();
  // The old emitter has to be stopped before the field is overwritten below, because the field is
  // the handle used here to reach it.
  stopSprayEmitter(r);
  const Vector3 position{r->instance.pos.x, r->instance.pos.y, r->instance.pos.z};
  r->sprayEmitter = CreateEmitter(position, 13, &r->instance);
  ParticleEmitter* smoke = CreateEmitter(position, 6, nullptr);
  // The sprite follows the racer's skin: skin 3 uses sprite 99. Creation can yield null, hence the
  // test.
  if (smoke != nullptr) smoke->spriteIndex = r->skin + 96;
  PhysicalObject* body = racerBody(r);
  if (body != nullptr) {
    // The factor runs from 1 to 2, so the lift lies between 130000 and 260000 and is upward in
    // sign whatever the draw. The four draws stand in separate statements, which fixes their
    // order; C++ would leave it open among the arguments of one call.
    const float lift = (1.0f + random01()) * 13000000.0f * 0.01f;
    const float lx = (1.0f + random01()) * 320000000.0f;
    const float ly = (1.0f + random01()) * 320000000.0f;
    const float lz = (1.0f + random01()) * 320000000.0f;
    body->applyForceAtPoint(0.0f, 0.0f, lift, lx, ly, lz);
  }
}
void performCrashImpact(GameEvent* e) {
  GameObject* r = racerOf(e);
  if (r == nullptr) return;
  // Moves the racer on to the last link of the chain: a further impact is now refused and the end
  // event accepted.
  r->crashed = 1;
  clearCrashValues(r);
  startCloseCrashScene(r);
}

// ---- kind 2: crash end ----
void announceCrashEnd(GameEvent* e) {
  GameObject* r = racerOf(e);
  if (r == nullptr) return;
  stopSprayEmitter(r);
  // Force feedback was released for the local racer at the impact; the resistance effect is
  // started again here.
  if (r == gLocalPlayer) startResistEffect();
}
void performCrashEnd(GameEvent* e) {
  GameObject* r = racerOf(e);
  if (r == nullptr) return;
  // Without the hook the two clocks are taken as equal.
  const float offset = gRaceHooks.hostClockOffset != nullptr ? gRaceHooks.hostClockOffset() : 0.0f;
  // The event carries the time in tenths of a second on the host's clock, and subtracting the
  // offset brings it to the local one: 1234 with an offset of 3.4 gives 123.4 - 3.4 = 120.0.
  beginRacerDeath(r, e->value4 / 10.0f - offset);
}

// ---- kind 4: remove racer ----
void announceRemoval(GameEvent* e) {
  GameObject* r = racerOf(e);
  // Nothing is reported for racers that leave before the race clock has passed zero.
  if (r != nullptr && gGameClock > 0.0f) racerMessage(r, "InGameHasLeft");
}
// Removing the object comes last, because the steps before it still read the racer's slot, team
// member and rider.
void performRemoval(GameEvent* e) {
  GameObject* r = racerOf(e);
  if (r == nullptr) return;
  int32_t reason = e->reason;
  // The team member gets the reason as sent, so this must stay ahead of the rewriting below.
  if (r->teamMember != nullptr) r->teamMember->setRaceStatus(reason);
  SessionPlayer& entry = gSessionPlayers[r->slot];
  // Reasons 2 and 7 set their own session status and are then stored as result 1. Reason 7 thus
  // gives status 5 and result 1, while reason 3 leaves the status alone and gives result 3.
  if (reason == 2 || reason == 7) {
    entry.status = reason == 2 ? 2 : 5;
    reason = 1;
  }
  entry.resultFlag = static_cast<uint8_t>(reason);
  // The fraction of a second is dropped: 83.9 is stored as 83.
  entry.resultValue = static_cast<int32_t>(e->raceTime);
  if (r->rider != nullptr) {
    for (ParticleEmitter* emitter : r->rider->sprayEmitters) StopEmitter(emitter);
    if (r->rider->sledModel != nullptr) r->rider->sledModel->setVisible(false);
  }
  if (FSMRider* machine = riderMachine(r)) machine->sendLeaveEvent();
  removePlayerObject(r);
}

// ---- kind 5: change team ----
void performTeamChange(GameEvent* e) {
  GameObject* r = racerOf(e);
  TeamMember* member = r != nullptr ? r->teamMember : nullptr;
  if (member == nullptr || gTeamManager == nullptr) return;
  const int32_t number = e->reason > 7 ? 7 : e->reason;  // team numbers are 0-7
  Team* team = gTeamManager->teamByIndex(number);
  // A team is created when its first member asks for it; addTeam may fail, which the test before
  // the look is applied also covers.
  if (team == nullptr) {
    char name[kTeamNameSize] = {};
    teamName(number, name);
    team = gTeamManager->addTeam(name, 8, number);
  }
  // A full team keeps the member where it was, and the session entry with it.
  if (team == nullptr || !member->join(team)) return;
  // From here the join has succeeded, so the session entry can be brought in line with the new
  // team.
  member->applyLook();
  SessionPlayer& entry = gSessionPlayers[r->slot];
  entry.teamIndex = static_cast<uint8_t>(team->index());
  entry.teamIndexCopy = static_cast<uint8_t>(team->index());
  entry.sledModel = static_cast<uint8_t>(member->sledModel);
  std::snprintf(entry.teamName, sizeof entry.teamName, "%s", team->name());
}

// ---- kind 6: gate passed ----
void performGate(GameEvent* e) {
  GameObject* r = racerOf(e);
  if (r == nullptr) return;
  // In a live race performLocalGate has already processed this crossing, and doing it again would
  // move nextGate on twice. In a replay the local racer takes the common path like the others.
  if (r == gLocalPlayer && gReplayPlaying == 0) {
    if (gCheckPointList != nullptr) gCheckPointList->PerformedCheckPoint(e);
    return;
  }
  processGatePassage(r, e, raceGateCount(), false);
}

// ---- kinds 7 and 8 ----
void performRiderActionEvent(GameEvent* e) {
  GameObject* r = racerOf(e);
  if (r != nullptr) performRiderAction(r, e->value1, e->value2, e->value3, e->value4, e->reason, e->extra);
}
void performStuntScoreEvent(GameEvent* e) {
  GameObject* r = racerOf(e);
  if (r == nullptr) return;
  performStuntScore(r, e->value1, e->value2, e->value4);
  // A new score can change the standing, so the racer is sorted again at once.
  sortRacerIntoOrder(r);
}

int32_t tensRoundedHalfUp(int32_t value) {
  return static_cast<int32_t>(std::floor(static_cast<double>(value) / 10.0 + 0.5));
}

// A fresh record of the pool for a post by the racer; null when the pool is exhausted.
GameEventNode* newRacerEvent(uint8_t kind, const GameObject* racer) { return newGameEvent(kind, racer->slot, racer->slot); }

// A pop-up at the screen centre, one third down.
void popup(int32_t number, float delay) {
  // The casts drop fractions of a pixel: a 640 by 480 view puts the pop-up at 320, 160.
  const int32_t x = static_cast<int32_t>(static_cast<float>(gGameViewPort.width) * 0.5f);
  const int32_t y = static_cast<int32_t>(static_cast<float>(gGameViewPort.height) / 3.0f);
  gHudPopups.spawn(number, x, y, 80, 20, 16, 4, 1, 0.8f, delay);
}

}  // namespace

// The row index is the event kind, so rows must keep their order. The queue tests that an event is
// valid before it reads a row.
GameEventHandlerRow gameEventHandlers[11] = {
    {performCrashStart, checkCrashStart, announceCrashStart},    // 0 crash start
    {performCrashImpact, checkCrashImpact, announceCrashImpact},  // 1 crash impact
    {performCrashEnd, checkCrashEnd, announceCrashEnd},          // 2 crash end
    {nothing, acceptAlways, nothing},                            // 3 spare
    {performRemoval, acceptWithRacer, announceRemoval},          // 4 remove racer
    {performTeamChange, acceptWithRacer, nothing},               // 5 change team
    {performGate, checkGate, nothing},                           // 6 gate passed
    {performRiderActionEvent, checkRiderAction, nothing},        // 7 rider action
    {performStuntScoreEvent, acceptWithRacer, nothing},          // 8 stunt score
    {nothing, acceptAlways, nothing},                            // 9 spare
    {performRaceLimitEvent, acceptAlways, announceRaceLimitEvent},  // 10 race limit
};

void queueRiderGameEvent(GameObject* racer, float timeOffset, float x, float y, float z, float heading, int32_t extra) {
  if (racer == nullptr) return;
  GameEventNode* node = newRacerEvent(7, racer);
  if (node == nullptr) return;
  GameEvent* e = node->event;
  e->flag = 2;
  e->value1 = static_cast<int32_t>(x);
  e->value2 = static_cast<int32_t>(y);
  e->value3 = static_cast<int32_t>(z);
  // The time is sent in tenths: a clock of 12.5 and an offset of 0.5 give 130.
  e->value4 = (gGameClock + timeOffset) * 10.0f;
  e->reason = headingToEventByte(heading);
  e->extra = static_cast<uint8_t>(extra);
  // Posting hands the node over to the queue, which may already have freed it on return, so
  // neither node nor event may be used afterwards.
  postGameEvent(node);
}

void queueStuntScoreEvent(GameObject* racer, int32_t score, int32_t total, float spareTime) {
  if (racer == nullptr) return;
  GameEventNode* node = newRacerEvent(8, racer);
  if (node == nullptr) return;
  GameEvent* e = node->event;
  // Sending tens loses the last digit: a score of 1234 travels as 123, and 1235 as 124.
  e->value1 = tensRoundedHalfUp(score);
  e->value2 = tensRoundedHalfUp(total);
  e->value4 = spareTime * 1000.0f;
  postGameEvent(node);
}

void installGameEventSimHooks() {
  gSimHooks.postRiderGameEvent = queueRiderGameEvent;
  gSimHooks.postStuntScoreEvent = queueStuntScoreEvent;
  // The test reads the race state at the moment of the call, not at installation.
  gSimHooks.stuntAwardBlocked = [] { return gRace.raceOver != 0 || contestLimitReached(); };
}

float gateEventTime(const GameEvent* event) {
  // For 83.45 seconds value4 is 83 x 388 = 32204 and the reason is 45, giving 0.45 + 83.
  // Truncation discards whatever value4 holds beyond a whole multiple of 388.
  return static_cast<float>(event->reason) / 100.0f + std::trunc(event->value4 / 388.0f);
}

void processGatePassage(GameObject* r, const GameEvent* event, int32_t count, bool popups) {
  if (r == nullptr || event == nullptr) return;
  // A racer that finished rides on through the gates behind the line: its race time, laps and place
  // are those of its finish (the HUD's race time and the results read its last gate time).
  if (r->finished != 0) return;
  bool lap = false;
  bool best = false;
  // Taken before the lap is counted, because the best-lap test needs to know whether this is the
  // first lap.
  const int32_t before = r->laps;
  const bool finishedBefore = r->finished != 0;
  const float gateTime = gateEventTime(event);
  r->lastGateTime = gateTime;
  // Only the local racer's run is recorded; a computer rider's recorder holds the run it plays.
  const bool recorded = r == gLocalPlayer && gReplayPlaying == 0 && r->runRecorder != nullptr;
  // The mark goes in before a possible save further down, so the saved run includes the finishing
  // gate.
  if (recorded) r->runRecorder->recordMark();
  // Gates count from 0, so on a course of 5 the lap ends at gate 4. With a count of zero this
  // cannot match for a nextGate of 0 or more, and no lap is counted.
  if (r->nextGate + 1 == count) {
    lap = true;
    if (r->laps < gRaceLapCount) ++r->laps;
    if (gRecordAiLaps != 0 && recorded) {
      FSMRider* machine = riderMachine(r);
      if (machine != nullptr && (machine->GetState() == 1 || machine->GetState() == 11)) {
        r->runRecorder->save("ai_recorded_data", false);
      }
    }
    // The old best has to be kept before the comparison below can replace it.
    r->previousBestLap = r->bestLap;
    r->lastLapTime = gateTime - r->lapStartTime;
    // The first lap becomes the best whatever bestLap held before, but is not announced as a new
    // best.
    if (r->lastLapTime < r->bestLap || before == 0) {
      best = before > 0;  // a new best lap after at least one earlier lap
      r->bestLap = r->lastLapTime;
    }
    // The new lap starts at the gate's time, and only after the finished lap has been measured
    // from the old start.
    r->lapStartTime = gateTime;
    if (r->laps >= gRaceLapCount) {
      // finishRiderRace runs while the finished flag is still clear; once it is set, later gates
      // return at the top of this function.
      finishRiderRace(r);
      r->finished = 1;
      r->finishTimeStamp = gFrameTime;
    }
  }
  // Wraps to gate 0 after the last: with 5 gates, 2 goes to 3 and 4 goes to 0. A course without
  // gates stays at 0.
  r->nextGate = static_cast<int16_t>(count > 0 && r->nextGate + 1 < count ? r->nextGate + 1 : 0);
  // Sorting waits until laps, finish and next gate all have their new values.
  sortRacerIntoOrder(r);
  if (!popups) return;
  if (!lap) {
    popup(2, 0.0f);
    return;
  }
  if (r->finished != 0 && !finishedBefore) {
    // The standings are refreshed first, so that the place read below includes this finish.
    gRacerList.updateStandings();
    popup(1, 0.0f);
    const int32_t place = gRacerList.indexOf(r);  // 1 first
    if (place >= 1 && place <= 3) {
      // Places 1 to 3 show pop-ups 4 to 6. This branch is tested before that for last place, so
      // third of three gets pop-up 6 and not 7.
      popup(3 + place, 2.0f);
    } else if (place >= 1 && place == gRacerList.count()) {
      popup(7, 2.0f);
    }
    if (best) popup(0, 1.0f);
    return;
  }
  popup(best ? 0 : 9, 0.0f);
  // Shown when one lap remains: in a race of 3 laps, after the second. The delay puts it behind
  // the lap pop-up.
  if (gRaceLapCount - r->laps == 1) popup(8, 0.8f);
}

// Safe against a missing local racer or event, as processGatePassage returns on null.
void performLocalGate(const GameEvent* event) { processGatePassage(gLocalPlayer, event, raceGateCount(), true); }

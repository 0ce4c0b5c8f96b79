/*
 * Runs an event-driven state machine whose timers are measured against gGameClock. Events enter
 * through SendEvent, which passes them to HandleEvent and then lets Update fire the timers that
 * are due; each of those goes out through SendEvent again. lastUpdateTime limits Update to one
 * pass over the timers per clock value.
 */
#include "engine/base/fsm.h"

#include "engine/base/game_clock.h"
#include "engine/base/game_hooks.h"

namespace {
// Compared exactly, so a timer set for a time of -1 counts as not active.
constexpr float kDisarmed = -1.0f;
}  // namespace

FSM::FSM() = default;

FSM::FSM(int16_t newId, int16_t newTimerCount, FSMPayload initiatePayload) {
  Initialise(newId, newTimerCount, initiatePayload);
}

FSM::~FSM() { freeTimers(); }

void FSM::freeTimers() {
  delete[] timerFireTimes;
  delete[] timerPayloads;
  timerFireTimes = nullptr;
  timerPayloads = nullptr;
}

void FSM::Initialise(int16_t newId, int16_t newTimerCount, FSMPayload initiatePayload) {
  // Allows a repeated Initialise without leaking the earlier arrays.
  freeTimers();
  id = newId;
  timerCount = newTimerCount < 0 ? 0 : newTimerCount;
  if (timerCount > 0) {
    timerFireTimes = new float[static_cast<size_t>(timerCount)];
    timerPayloads = new FSMPayload[static_cast<size_t>(timerCount)];
    for (int16_t i = 0; i < timerCount; ++i) {
      timerFireTimes[i] = kDisarmed;
      timerPayloads[i] = 0;
    }
  }
  lastUpdateTime = -1.0f;
  state = -2;
  // Sent last, so that the handler of this event can already set timers.
  SendEvent(FSM_EVENTINITIATE, initiatePayload);
}

void FSM::HandleEvent(int16_t event, float time, FSMPayload) {
  if (event == FSM_EVENTINITIATE) {
    debugTraceNoop("FSM, Unhandled FSM_EVENTINITIATE event: Time: %f\n", static_cast<double>(time));
  } else if (event <= -2 && event >= -4) {
    debugTraceNoop("FSM, Unhandled FSM_EVENTTIMER%d event: Time: %f\n", -2 - event, static_cast<double>(time));
  } else {
    debugTraceNoop("FSM, Unhandled unknown event: Event: %d Time: %f\n", static_cast<int>(event),
                   static_cast<double>(time));
  }
}

void FSM::SetTimer(float delay, FSMPayload payload, int16_t index) {
  SetTimerAt(gGameClock + delay, payload, index);
}

void FSM::SetTimerAt(float time, FSMPayload payload, int16_t index) {
  if (!validIndex(index)) return;
  timerFireTimes[index] = time;
  timerPayloads[index] = payload;
}

void FSM::KillTimer(int16_t index) {
  if (!validIndex(index)) return;
  timerFireTimes[index] = kDisarmed;
  timerPayloads[index] = 0;
}

bool FSM::IsTimerActive(int16_t index) const {
  return validIndex(index) && timerFireTimes[index] != kDisarmed;
}

FSMPayload FSM::GetTimerPayload(int16_t index) const { return validIndex(index) ? timerPayloads[index] : 0; }

float FSM::GetTimerFireTime(int16_t index) const {
  return validIndex(index) ? timerFireTimes[index] : kDisarmed;
}

void FSM::SendEvent(int16_t event, FSMPayload payload) {
  const float t = gGameClock;
  HandleEvent(event, t, payload);
  if (t != lastUpdateTime) Update();
}

void FSM::Update() {
  const float t = gGameClock;
  if (t == lastUpdateTime) return;
  if (timerCount == 0) return;
  // Stored before the loop, so that events sent by handlers at this clock value do not start a
  // second pass inside this one.
  lastUpdateTime = t;
  for (int16_t i = 0; i < timerCount; ++i) {
    // If a handler sets a higher index to a time already due, it fires in this same pass; its own
    // or a lower index waits for the next clock value.
    if (timerFireTimes[i] != kDisarmed && t >= timerFireTimes[i]) {
      // Disarmed before the event goes out, so that a new fire time set by the handler stays.
      timerFireTimes[i] = kDisarmed;
      SendEvent(FSMTimerEvent(i), timerPayloads[i]);
      timerPayloads[i] = 0;
    }
  }
}

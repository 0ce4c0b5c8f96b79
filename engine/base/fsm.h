// FSM: the engine's base class for timed finite-state machines.
//
// A machine has a state number (written only by derived classes; -2 until the initiate event is
// handled), a fixed set of one-shot timers that run on the game clock gGameClock, and one virtual
// event handler. Events are signed 16-bit: -1 FSM_EVENTINITIATE (sent once at initialisation),
// -2 - i the event of timer i, 0 and above the derived class's own. Every event reaches
// HandleEvent with the clock value at which it was sent and an opaque pointer-size payload.
//
// Timers are examined once per clock value: SendEvent runs Update afterwards when the clock moved
// since the last examination, and Update fires, in index order, every armed timer whose time has
// come (t >= fire time). A fired timer is disarmed before its event is sent and its payload cleared
// after the handler returns, so a handler that re-arms the very timer it is handling keeps the new
// fire time but loses the new payload. The clock may jump backwards; only equality with the last
// examined value and t >= fire time decide.
//
// Main thread only; a handler may send events, arm and kill timers and change the state (calls nest).
#pragma once

#include <cstdint>

using FSMPayload = intptr_t;

inline constexpr int16_t FSM_EVENTINITIATE = -1;
// The event number of timer `index`.
constexpr int16_t FSMTimerEvent(int16_t index) { return static_cast<int16_t>(-2 - index); }

class FSM {
 public:
  // Nothing armed, no timers, state -2; a derived class then calls Initialise as the last step of
  // its own constructor, once its handler is in place.
  FSM();
  // Initialise run from the base: the initiate event reaches the base handler.
  FSM(int16_t id, int16_t timerCount, FSMPayload initiatePayload);
  virtual ~FSM();
  FSM(const FSM&) = delete;
  FSM& operator=(const FSM&) = delete;

  // The base handler changes nothing; it reports the event through the game's debug trace.
  virtual void HandleEvent(int16_t event, float time, FSMPayload payload);

  int16_t GetState() const { return state; }
  // Timer `index` fires at gGameClock + delay (SetTimer) or at `time` (SetTimerAt) with the payload.
  // An index below 0 or not below the timer count changes nothing.
  void SetTimer(float delay, FSMPayload payload, int16_t index);
  void SetTimerAt(float time, FSMPayload payload, int16_t index);
  // Disarms the timer and clears its payload (indices outside the count: nothing).
  void KillTimer(int16_t index);
  // Armed; false for an index outside the count.
  bool IsTimerActive(int16_t index) const;
  // Hands the event to HandleEvent at the current clock, then examines the timers when the clock
  // moved since they were last examined.
  void SendEvent(int16_t event, FSMPayload payload);
  // Fires the timers whose time has come, once per clock value. With no timers the clock is never
  // recorded.
  void Update();

  int16_t GetId() const { return id; }
  int16_t GetTimerCount() const { return timerCount; }
  FSMPayload GetTimerPayload(int16_t index) const;
  float GetTimerFireTime(int16_t index) const;  // -1.0 when disarmed or outside the count
  float GetLastUpdateTime() const { return lastUpdateTime; }

 protected:
  // Stores id and count, disarms every timer (fire time -1.0, payload 0), last update time -1.0,
  // state -2, then sends FSM_EVENTINITIATE with the payload. A negative count counts as 0.
  void Initialise(int16_t newId, int16_t newTimerCount, FSMPayload initiatePayload);

  int16_t state = -2;
  int16_t id = 0;
  int16_t timerCount = 0;
  float* timerFireTimes = nullptr;
  FSMPayload* timerPayloads = nullptr;
  float lastUpdateTime = -1.0f;

 private:
  bool validIndex(int16_t index) const { return index >= 0 && index < timerCount; }
  void freeTimers();
};

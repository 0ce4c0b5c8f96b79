// A rider for the state machine tests: the free sled body of sled_parts_support.h with a RiderData and
// its FSMRider (no models), the game clock driven by hand, the respawn and score posts performed at
// once (the simulation seam empty), and the rider events the recorder would get collected.
#pragma once

#include <vector>

#include "engine/base/game_clock.h"
#include "game/sim/fsm_rider.h"
#include "game/sim/rider_data.h"
#include "tests/game/sim/sled_parts_support.h"

namespace rider_testing {

struct RecordedEvent {
  float clock;
  int32_t code;
  int32_t argument;
};

inline std::vector<RecordedEvent> gRecorded;

class RiderMachine : public sled_testing::FreeSled {
 protected:
  RiderData rider_;
  FSMRider* machine_ = nullptr;
  SimHooks savedHooks_ = gSimHooks;

  void SetUp() override {
    FreeSled::SetUp();
    gGameClock = -1.0f;
    gFrameStep = 1.0f / 30.0f;
    gRecorded.clear();
    machine_ = new FSMRider;
    machine_->owner = &racer_;
    rider_.stateMachine = machine_;
    racer_.rider = &rider_;
    gSimHooks.recordRunEvent = [](RunRecorder*, int32_t code, int32_t argument) {
      gRecorded.push_back({gGameClock, code, argument});
    };
  }
  void TearDown() override {
    racer_.rider = nullptr;
    delete machine_;
    gGameClock = 0.0f;
    gSimHooks = savedHooks_;
    FreeSled::TearDown();
  }
  FSMRider& m() { return *machine_; }
  void send(int16_t event, FSMPayload payload = 0) { machine_->SendEvent(event, payload); }
  // Event 0 at clock 0: riding.
  void ride() {
    gGameClock = 0.0f;
    send(0);
  }
  // A state reached through the events that lead there from riding.
  void reach(int16_t state) {
    ride();
    gGameClock = 0.25f;  // events after the start
    if (state == 2 || state == 3 || state == 4 || state == 5) send(1);
    if (state == 3 || state == 4) send(2, 6);
    if (state == 4) send(3);
    if (state == 5) send(4);
    if (state >= 6 && state <= 8) send(6);
    if (state >= 7 && state <= 8) send(9);
    if (state == 8) send(10);
    if (state == 10) send(12);
    if (state == 11) send(13, 2);
    if (state == 12) send(17);
  }
  std::vector<int32_t> codes() const {
    std::vector<int32_t> out;
    for (const auto& e : gRecorded) out.push_back(e.code);
    return out;
  }
};

}  // namespace rider_testing

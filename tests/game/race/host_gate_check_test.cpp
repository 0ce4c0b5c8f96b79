// The host's check of a gate event in a network race: its own racer's gate was processed the moment
// it was crossed (the next gate already moved on), another racer's gate is the one it comes to next.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/errors.h"
#include "game/race/game_event_handlers.h"
#include "game/racer/game_event.h"
#include "game/racer/game_object.h"
#include "game/world/checkpoints.h"
#include "tests/game/world/venue_content_fixture.h"

namespace {

class HostGateCheck : public world_testing::VenueContent {
 protected:
  void TearDown() override {
    delete gCheckPointList;
    gCheckPointList = nullptr;
    gLocalPlayer = nullptr;
    for (GameObject*& e : gRacersBySlot) e = nullptr;
    VenueContent::TearDown();
  }
  GameObject racers[2];
};

TEST_F(HostGateCheck, TheHostAcceptsItsOwnRacersGateAfterProcessingItLocally) {
  loadVenue();
  if (HasFatalFailure()) return;
  delete gCheckPointList;
  gCheckPointList = new CheckPointList(64);
  std::string text = "4000 2000 0 4800 2000 0\n4100 3000 0 4900 3000 0\n4200 4000 0 5000 4000 0\n4300 5000 0 5100 5000 0";
  gCheckPointList->loadText(text.data(), text.size());
  ASSERT_EQ(gCheckPointList->getCount(), 4);
  for (int i = 0; i < 2; ++i) {
    racers[i].slot = static_cast<uint8_t>(i);
    racers[i].nextGate = 3;
    gRacersBySlot[i] = &racers[i];
  }
  gLocalPlayer = &racers[0];  // crossed gate 2, which moved its next gate to 3 before the event went out
  const struct {
    uint8_t target;
    int16_t nextGate;
    int32_t value1;
    bool accepted;
  } cases[] = {
      {0, 3, 2000, true}, {0, 3, 3000, false},  // the local racer: the gate it just passed
      {0, 0, 3000, true},                       // past the last gate: the event names gate 3
      {1, 3, 3000, true}, {1, 3, 2000, false},  // another racer: its next gate
  };
  for (const auto& c : cases) {
    racers[c.target].nextGate = c.nextGate;
    GameEvent e;
    e.kind = 6;
    e.target = c.target;
    e.value1 = c.value1;
    EXPECT_EQ(gameEventHandlers[6].check(&e), c.accepted) << int(c.target) << " " << c.nextGate << " " << c.value1;
  }
}

}  // namespace

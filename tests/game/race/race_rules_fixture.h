// Three racers in slots 0-2 (slot 0 the local racer, the others computer racers) in single play, for
// the game event handler and race limit tests: the event pools, the limits and the HUD's pop-ups,
// standings (the local racer alone) and message lines reset. No engine runs: what the HUD writes into
// its overlay port only raises the engine's error code, which the fixture clears.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/game_clock.h"
#include "game/race/game_event_queue.h"
#include "engine/base/errors.h"
#include "game/race/hud/hud_overlays.h"
#include "game/race/hud/hud_popups.h"
#include "game/race/hud/message_lines.h"
#include "game/race/hud/racer_list.h"
#include "game/race/race_hooks.h"
#include "game/race/race_limits.h"
#include "game/race/race_setup.h"
#include "game/race/race_state.h"
#include "game/race/racer_pool.h"
#include "game/racer/game_object.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hooks.h"

namespace race_rules_testing {

class RaceRulesFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    gRaceHooks = RaceHooks{};
    gNetworkGame = 0;
    gReplayPlaying = 0;
    gRace = RaceContext{};
    gRaceStyle = 0;
    gPlayerList = nullptr;
    for (int i = 2; i >= 0; --i) {
      initRacerObject(&racers[i]);
      racers[i].slot = static_cast<uint8_t>(i);
      racers[i].kind = i == 0 ? kRacerLocal : kRacerComputer;
      insertRacer(&gPlayerList, &racers[i]);
    }
    gLocalPlayer = &racers[0];
    indexRacersBySlot();
    buildRaceOrderList();
    ASSERT_TRUE(initGameEventPools());
    resetGameEvents();
    resetRaceLimitState();
    resetHud();
    gRacerList.racers[0] = &racers[0];
    gRacerList.racerCount = 1;
  }
  void TearDown() override {
    for (GameObject& r : racers) r.rider = nullptr;
    gRaceHooks = RaceHooks{};
    gNetworkGame = 0;
    gPlayerList = nullptr;
    gLocalPlayer = nullptr;
    gRaceOrder = nullptr;
    for (GameObject*& e : gRacersBySlot) e = nullptr;
    gRace = RaceContext{};
    gRaceStyle = 0;
    resetGameEvents();
    resetHud();
  }
  static void resetHud() {
    gHudPopups.init();
    gRacerList.init();
    gMessageLines = MessageLines{};
    gRaceOverPictureName[0] = 0;
    qv_ClearError();
  }
  // The kinds of the pop-ups spawned since the last reset, oldest first.
  static std::vector<int32_t> popupKinds() {
    std::vector<int32_t> out;
    for (const HudPopup* p = gHudPopups.activeList; p != nullptr; p = p->next) out.insert(out.begin(), p->kind);
    return out;
  }
  // The message lines added since the last reset, oldest first.
  static std::vector<std::string> messageLines() {
    std::vector<std::string> out;
    for (int32_t k = 0; k < kMessageLines; ++k) {
      const char* line = gMessageLines.lines[(gMessageLines.newest + 1 + k) % kMessageLines];
      if (line[0] != '\0') out.emplace_back(line);
    }
    return out;
  }
  // The performed events of one kind (any kind for -1), oldest first.
  static std::vector<GameEvent> performedEvents(int kind = -1) {
    std::vector<GameEvent> out;
    for (GameEventNode* n = gGameEventQueue.performed.head; n != nullptr; n = n->next) {
      if (kind < 0 || n->event->kind == kind) out.insert(out.begin(), *n->event);
    }
    return out;
  }
  GameObject racers[3];
};

}  // namespace race_rules_testing

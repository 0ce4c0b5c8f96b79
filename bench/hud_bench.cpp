// The HUD's frame. Its own program: the race benchmarks load the sample venue for a race, and one
// process loads the venue once.
//
// BM_HudFrame8: the HUD of an eight-racer race on the sample venue at 640 x 480 with its gates (every
// slot hidden, the status display with meters, times, map marks and standings, the name tags and
// connection markers), against
// BM_HudPlainSlots8, a plain pass that writes the same final records of the 276 slots directly.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/game_clock.h"
#include "game/race/hud/hud_draw.h"
#include "game/race/hud/hud_overlays.h"
#include "game/race/hud/name_tags.h"
#include "game/race/race_state.h"
#include "game/race/racer_pool.h"
#include "game/race/racer_slots.h"
#include "game/racer/game_object.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "game/world/checkpoints.h"
#include "game/world/level_resources.h"
#include "bench/sample_venue.h"
#include "platform/clock.h"

namespace {

// The sample venue with its gates, eight racers in the race order (records only: the HUD reads their
// progress, not their bodies) and the HUD set up over a 640 x 480 view, the local racer a lap in.
GameObject gHudRacers[8];

bool setUpHud() {
  platform::setManualClock(true);
  gDedicatedHost = 0;
  if (!loadSampleVenue()) return false;
  gRace = RaceContext{};
  gRace.racerCount = 8;
  gPlayerList = nullptr;
  for (int i = 7; i >= 0; --i) {
    initRacerObject(&gHudRacers[i]);
    std::snprintf(gHudRacers[i].name, sizeof gHudRacers[i].name, "Racer %d", i + 1);
    gHudRacers[i].slot = static_cast<uint8_t>(i);
    gHudRacers[i].kind = i == 0 ? kRacerLocal : kRacerComputer;
    insertRacer(&gPlayerList, &gHudRacers[i]);
  }
  gLocalPlayer = &gHudRacers[0];
  indexRacersBySlot();
  buildRaceOrderList();
  setUpLevelResources();
  gCheckPointList = new CheckPointList(64);
  gCheckPointList->loadFile();
  gGameViewPort.width = 640;
  gGameViewPort.height = 480;
  gGameViewPort.rowBytes = 1280;
  gGameSettings.show_meters = 2;
  gGameSettings.show_status = 1;
  gGameSettings.show_map = 1;
  setupRaceHud();
  gLocalPlayer->laps = 1;
  gLocalPlayer->nextGate = 2;
  gLocalPlayer->bestLap = 71.25f;
  gLocalPlayer->lastLapTime = 71.25f;
  gLocalPlayer->lapStartTime = 71.25f;
  gGameClock = 83.45f;
  return gErrorCode == 0;
}

bool hudReady() {
  static const bool ready = setUpHud();
  return ready;
}

void hudFrame() {
  qv_SetCurrentOverlayPort(&gHudOverlayPort);
  hideAllSprites();
  drawSpeedAndTimes();
  updateNametags();
  updateConnectionMarkers();
}

void BM_HudFrame8(benchmark::State& state) {
  if (!hudReady()) {
    state.SkipWithError("the HUD did not set up");
    return;
  }
  for (auto _ : state) hudFrame();
  int visible = 0;
  for (int32_t slot = 0; slot < kHudSlotCount; ++slot) {
    visible += (gHudOverlayPort.overlays[slot].flags & qv_kOverlayVisible) != 0 ? 1 : 0;
  }
  state.counters["visible_slots"] = visible;
}
BENCHMARK(BM_HudFrame8)->Unit(benchmark::kMicrosecond);

void BM_HudPlainSlots8(benchmark::State& state) {
  if (!hudReady()) {
    state.SkipWithError("the HUD did not set up");
    return;
  }
  hudFrame();
  std::vector<qv_Overlay> records(kHudSlotCount);
  for (int32_t slot = 0; slot < kHudSlotCount; ++slot) qv_GetOverlayInfo(slot, &records[static_cast<size_t>(slot)]);
  for (auto _ : state) {
    for (int32_t slot = 0; slot < kHudSlotCount; ++slot) {
      qv_Overlay& o = records[static_cast<size_t>(slot)];
      if ((o.flags & qv_kOverlayInUse) != 0) qv_SetOverlayInfo(slot, &o);
    }
  }
  benchmark::DoNotOptimize(gHudOverlayPort.overlays);
}
BENCHMARK(BM_HudPlainSlots8)->Unit(benchmark::kMicrosecond);
}  // namespace

// The detail presets' values, what ApplyDetailSettings derives from them, when a preset is applied,
// and the fog of the main view port by weather at race start and after a preset.
#include "game/app/detail_presets.h"

#include <gtest/gtest.h>

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/base/memory.h"
#include "engine/scene/renderer_dispatch.h"
#include "engine/testkit/test_back_end.h"
#include "engine/scene/viewport.h"
#include "game/settings/config_file.h"
#include "game/shell/display_modes.h"
#include "game/shell/engine_setup.h"
#include "game/settings/game_settings.h"
#include "game/app/main_loop.h"

namespace {

// The ten quality fields fill row 0 only, in the order they are set here. Their values match no
// other row, so a preset that read the settings, or a custom row that ignored them, would fail.
TEST(DetailPresetTest, EveryPresetGivesItsRow) {
  SetConfigDefaults();
  GameSettings& s = gGameSettings;
  s.quality_view_distance = 2;
  s.quality_popping = 1;
  s.quality_particles = 3;
  s.quality_own_tracks = 0;
  s.quality_other_tracks = 1;
  s.quality_own_sled = 2;
  s.quality_other_sled = 1;
  s.quality_own_rider = 2;
  s.quality_other_rider = 1;
  s.quality_snow_fall = 1;
  const DetailValues expected[] = {
      {2, 1, 3, 0, 1, 2, 1, 2, 1, 1},  // 0: the custom settings
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 1
      {1, 1, 1, 1, 0, 0, 0, 0, 0, 0},  // 2
      {2, 3, 2, 1, 1, 0, 0, 0, 0, 1},  // 3
      {3, 3, 3, 1, 1, 0, 0, 0, 0, 1},  // 4
      {4, 4, 4, 1, 1, 0, 0, 0, 0, 1},  // 5
      {5, 5, 4, 0, 0, 0, 0, 0, 0, 0},  // 6: p - 1, p - 1, 4
      {6, 6, 4, 0, 0, 0, 0, 0, 0, 0},  // 7
  };
  for (int preset = 0; preset < 8; ++preset) {
    SCOPED_TRACE(preset);
    EXPECT_EQ(detailPresetValues(preset), expected[preset]);
  }
}

// The list sits in a function so that the observer lambda, which captures nothing, can reach it.
// It outlives the test, so it must be cleared before use.
std::vector<DetailValues>& applied() {
  static std::vector<DetailValues> values;
  return values;
}

// Three inputs decide whether a preset is applied: a running race, the mark in
// gDetailSettingsChanged and the force argument. The race is required, and then either of the
// other two is enough.
TEST(DetailPresetTest, APresetIsAppliedOnlyInARaceWhenMarkedOrForced) {
  SetConfigDefaults();
  gGameSettings.graphicalQuality = 4;
  applied().clear();
  setDetailSettingsObserver([](const DetailValues& v) { applied().push_back(v); });
  gRaceRunning = 0;
  gDetailSettingsChanged = 1;
  // Both the mark and the force are given here, so only the missing race can hold the preset back.
  ApplyDetailPreset(true);
  EXPECT_TRUE(applied().empty());
  gRaceRunning = 1;
  // Nothing has set the mark again since the refused call, so this also shows that a refusal
  // leaves it standing until a race runs.
  ApplyDetailPreset(false);  // marked dirty
  ASSERT_EQ(applied().size(), 1u);
  EXPECT_EQ(applied()[0], detailPresetValues(4));
  // Applying clears the mark, which is why the next unforced call adds nothing.
  EXPECT_EQ(gDetailSettingsChanged, 0);
  ApplyDetailPreset(false);  // not marked: nothing
  EXPECT_EQ(applied().size(), 1u);
  ApplyDetailPreset(true);  // the race start forces it
  EXPECT_EQ(applied().size(), 2u);
  gDetailSettingsChanged = 1;
  gGameSettings.graphicalQuality = 1;
  ApplyDetailPreset(false);
  ASSERT_EQ(applied().size(), 3u);
  EXPECT_EQ(applied()[2], detailPresetValues(1));
  // The observer is removed and the globals are left at no race and marked, so that later tests do
  // not add to this list.
  setDetailSettingsObserver(nullptr);
  gRaceRunning = 0;
  gDetailSettingsChanged = 1;
}

TEST(DetailPresetTest, WhatTheSettingsChange) {
  // Terrain: far clips 30000 (lowest detail) to 90000 (highest), thresholds 8 (detail 0) and 2 (detail 4).
  const DetailValues preset3 = detailPresetValues(3);
  // After the weather come the far clip at the highest and at the lowest view distance, then the
  // terrain threshold at detail 0 and at detail 4. Swapping either pair would reverse its scale.
  DetailEffects e = detailEffects(preset3, 2, 90000.0f, 30000.0f, 8.0f, 2.0f);
  // View distance 2 of 4 lies halfway: 30000 + 30000 = 60000.
  EXPECT_FLOAT_EQ(e.farClip, 30000.0f + 60000.0f * 2 / 4);
  // The threshold falls as detail rises: detail 3 is one step short of 4, so 2 + 6 / 4 = 3.5.
  EXPECT_FLOAT_EQ(e.terrainThreshold, 2.0f + 6.0f * (4 - 3) / 4);
  EXPECT_TRUE(e.snowFall);
  EXPECT_TRUE(e.showOwnTracks);
  EXPECT_TRUE(e.showOtherTracks);
  // The distance is kept squared: view distance 2 gives 3000 * 3000.
  EXPECT_FLOAT_EQ(e.nearDistanceSquared, 9000000.0f);
  EXPECT_EQ(e.sprayLevel, 2);
  // Snowfall only in weather above 1.
  EXPECT_FALSE(detailEffects(preset3, 1, 90000.0f, 30000.0f, 8.0f, 2.0f).snowFall);
  // Preset 1 hides every track mark and has no snowfall whatever the weather.
  for (int weather = 0; weather < 4; ++weather) {
    e = detailEffects(detailPresetValues(1), weather, 90000.0f, 30000.0f, 8.0f, 2.0f);
    EXPECT_FALSE(e.snowFall);
    EXPECT_FALSE(e.showOwnTracks);
    EXPECT_FALSE(e.showOtherTracks);
    EXPECT_FLOAT_EQ(e.farClip, 30000.0f);
    EXPECT_FLOAT_EQ(e.terrainThreshold, 8.0f);
  }
  // The near distance by view distance (0 and anything above 4 alike).
  const float near[] = {4000000.0f, 6250000.0f, 9000000.0f, 16000000.0f, 25000000.0f, 4000000.0f};
  // These are the squares of 2000, 2500, 3000, 4000, 5000 and again 2000. Presets 6 and 7 have
  // view distances 5 and 6, so they get the shortest near distance despite their high numbers.
  for (int v = 0; v < 6; ++v) {
    DetailValues values{};
    values.viewDistance = v;
    EXPECT_FLOAT_EQ(detailEffects(values, 0, 0, 0, 0, 0).nearDistanceSquared, near[v]) << v;
  }
}

// Every distance scales with the far clip of 100000. Weather 2 ends its fog at 40000 at race start
// but at 60000 after a preset, and its start moves from -16000, in front of which nothing is
// clear, to 6000. Weather 3 sets only the end at race start and neither distance after a preset.
// Weather 6 acts as 2, because 6 & 3 is 2.
TEST(DetailPresetTest, FogByWeatherAtRaceStartAndAfterAPreset) {
  struct Case {
    int weather;
    FogDistances start;
    FogDistances detail;
  } cases[] = {
      {0, {71250, 95000, true, true}, {71250, 95000, true, true}},
      {1, {8000, 80000, true, true}, {8000, 80000, true, true}},
      {2, {-16000, 40000, true, true}, {6000, 60000, true, true}},
      {3, {0, 95000, false, true}, {0, 0, false, false}},
      {6, {-16000, 40000, true, true}, {6000, 60000, true, true}},  // the low two bits count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weather);
    const FogDistances start = raceStartFog(c.weather, 100000.0f);
    EXPECT_EQ(start.startSet, c.start.startSet);
    EXPECT_EQ(start.endSet, c.start.endSet);
    EXPECT_EQ(start.end, c.start.end);
    // A distance is compared only when its flag says it was set; otherwise its value carries no
    // meaning.
    if (c.start.startSet) {
      EXPECT_EQ(start.start, c.start.start);
    }
    const FogDistances detail = detailFog(c.weather, 100000.0f);
    EXPECT_EQ(detail.startSet, c.detail.startSet);
    EXPECT_EQ(detail.endSet, c.detail.endSet);
    if (c.detail.endSet) {
      EXPECT_EQ(detail.end, c.detail.end);
    }
    if (c.detail.startSet) {
      EXPECT_EQ(detail.start, c.detail.start);
    }
  }
}

// The main view port created the way the start-up and each race start create it, on the test back end.
class GameViewPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetConfigDefaults();
    // The number 4 must agree in three places: the back end registered here, the display mode's
    // driver below and the removal in TearDown.
    qv_UseTestBackEnd(4);
    gCurrentDisplayMode = {};
    gCurrentDisplayMode.driver = 4;
    qvu_InitMem(6, 16);
    startEngine();
    ASSERT_EQ(gErrorCode, 0);
    gScreen = {};
    gScreen.width = 800;
    gScreen.height = 600;
    gScreen.depth = 16;
    // A row is 800 pixels of 2 bytes each. The masks give five bits to each colour, so the top bit
    // of a pixel is unused.
    gScreen.rowBytes = 1600;
    gScreen.redMask = 0x7C00;
    gScreen.greenMask = 0x03E0;
    gScreen.blueMask = 0x001F;
    initColorPort();
    InitGameWorld();
    ASSERT_EQ(gErrorCode, 0);
  }
  void TearDown() override {
    // The weather test releases its own view port, so the state is checked to avoid a second
    // release. The port goes before the world it points to, and the back end is removed only after
    // the engine has ended.
    if (gGameViewPort.state == kViewPortCreated) qv_ReleaseViewPort(&gGameViewPort);
    qv_ReleaseWorld(&gGameWorld);
    qv_ExitQARV();
    qv_ExitMem();
    qv_SetBackEndProcs(4, nullptr);
    qv_ClearError();
    resetEngineSetupState();
    resetDisplayState();
  }
};

TEST_F(GameViewPortTest, TheRaceStartFogFollowsTheWeather) {
  gGameSettings.horiz_game_res = 800;
  gGameSettings.vert_game_res = 600;
  for (int weather = 0; weather < 4; ++weather) {
    SCOPED_TRACE(weather);
    gWeather = weather;
    InitGameViewPort();
    ASSERT_EQ(gErrorCode, 0);
    const qv_ViewPort& vp = gGameViewPort;
    EXPECT_EQ(vp.state, kViewPortCreated);
    EXPECT_EQ(vp.width, 800);
    EXPECT_EQ(vp.height, 600);
    EXPECT_EQ(vp.world, &gGameWorld);
    EXPECT_FLOAT_EQ(vp.camera.x, 1000.0f);
    EXPECT_FLOAT_EQ(vp.camera.z, 50.0f);
    EXPECT_EQ(vp.fieldOfView, 16384);
    EXPECT_FLOAT_EQ(vp.hither, 50.0f);
    EXPECT_FLOAT_EQ(vp.yon, 100000.0f);
    EXPECT_EQ(vp.workBufferSize, 204800);
    EXPECT_EQ(vp.fogOn, 1);
    // The far clip passed here must equal the yon checked above, since the fog is derived from it.
    const FogDistances fog = raceStartFog(weather, 100000.0f);
    EXPECT_EQ(vp.fogEnd, fog.end);
    EXPECT_EQ(vp.fogStart, weather == 3 ? -1 : fog.start);  // weather 3 leaves the initial start
    // The global view port is used again for the next weather, so it is released before
    // InitGameViewPort creates it anew.
    qv_ReleaseViewPort(&gGameViewPort);
  }
}

TEST_F(GameViewPortTest, APresetMovesTheFarClipAndTheFog) {
  gWeather = 2;
  InitGameViewPort();
  ASSERT_EQ(gErrorCode, 0);
  // A start other than 0 before the preset makes the change to 0 below visible.
  EXPECT_EQ(gGameViewPort.fogStart, -16000);
  // Without a loaded terrain both far clips are 0: the far clip becomes 0 and the fog follows it.
  ApplyDetailSettings(4, 4, 4, 1, 1, 0, 0, 0, 0, 1);
  EXPECT_FLOAT_EQ(gGameViewPort.yon, 0.0f);
  EXPECT_EQ(gGameViewPort.fogEnd, 0);
  EXPECT_EQ(gGameViewPort.fogStart, 0);
  // The fog stays switched on even though both of its distances have shrunk to 0.
  EXPECT_EQ(gGameViewPort.fogOn, 1);
}

// Angles are stored with 65536 units to a full turn: 90 degrees is 16384 and 180 degrees is 32768.
// The initial 40960 and 57344 are therefore 225 and 315 degrees.
TEST_F(GameViewPortTest, TheLightShinesFromItsAngles) {
  InitGameLight();
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(gGameLight.state, kLightAttached);
  EXPECT_EQ(gGameLight.kind, kLightDirectional);
  EXPECT_EQ(gGameLight.pos.angles[0], 40960);
  EXPECT_EQ(gGameLight.pos.angles[1], 57344);
  EXPECT_EQ(gGameLight.diffuse[0], 240);
  EXPECT_EQ(gGameLight.specular[2], 255);
  SetLightAngles(90.0f, 180.0f);
  EXPECT_EQ(gGameLight.pos.angles[0], 16384);
  EXPECT_EQ(gGameLight.pos.angles[1], 32768);
  // TearDown releases the world but does not touch the light, so the light is detached here first.
  qv_DetachLightSource(&gGameWorld, &gGameLight);
}

}  // namespace

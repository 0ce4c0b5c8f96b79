/*
 * Turns the graphics quality choice into concrete distances and switches for terrain, tracks,
 * snow, spray and fog. ApplyDetailPreset picks the raw values, from the custom settings or the
 * preset table, and ApplyDetailSettings runs them through detailEffects, which only calculates,
 * before pushing the results to the subsystems. ApplyDetailPreset does nothing outside a running
 * race, and within one it acts only on a changed setting or when forced.
 */
#include "game/app/detail_presets.h"

#include "engine/base/game_hooks.h"
#include "engine/base/prefs.h"
#include "engine/opengl/opengl_setup.h"
#include "game/shell/engine_setup.h"
#include "game/settings/game_settings.h"
#include "game/app/main_loop.h"
#include "game/sim/body_step.h"
#include "game/sim/spray_detail.h"
#include "game/world/race_world_systems.h"
#include "game/world/track_marks.h"
#include "game/world/terrain.h"

// The fog setting word the OpenGL mesh formatter reads for backdrop shapes (engine/base/game_hooks.h).
// No setting or page of the game writes it: it stays 0, no fog on those shapes.
int32_t gFogSetting = 0;

namespace {

DetailSettingsObserver gDetailSettingsObserver = nullptr;

// Row 0 belongs to preset 1, because preset 0 stands for the custom settings.
constexpr int32_t kPresetTable[5][6] = {
    // view distance, popping, particles, own tracks, other tracks, snow fall
    {0, 0, 0, 0, 0, 0},
    {1, 1, 1, 1, 0, 0},
    {2, 3, 2, 1, 1, 1},
    {3, 3, 3, 1, 1, 1},
    {4, 4, 4, 1, 1, 1},
};

// Squared distances, which can be compared without a square root: levels 0 to 4 stand for 2000,
// 2500, 3000, 4000 and 5000. Any other level gets the shortest.
float nearDistanceFor(int32_t viewDistance) {
  switch (viewDistance) {
    case 1: return 6250000.0f;
    case 2: return 9000000.0f;
    case 3: return 16000000.0f;
    case 4: return 25000000.0f;
    default: return 4000000.0f;
  }
}

}  // namespace

DetailValues detailPresetValues(int32_t preset) {
  const GameSettings& s = gGameSettings;
  if (preset == 0) {
    return DetailValues{s.quality_view_distance, s.quality_popping, s.quality_particles, s.quality_own_tracks,
                        s.quality_other_tracks, s.quality_own_sled, s.quality_other_sled, s.quality_own_rider,
                        s.quality_other_rider, s.quality_snow_fall};
  }
  if (preset >= 1 && preset <= 5) {
    const int32_t* row = kPresetTable[preset - 1];
    // Snow fall is the table's sixth column but the last value of the record. The four sled and
    // rider values stay 0; detailEffects does not read them, so they reach only the observer.
    return DetailValues{row[0], row[1], row[2], row[3], row[4], 0, 0, 0, 0, row[5]};
  }
  // Preset 6 gives 5 for view distance and popping, one above the table's highest, which takes the
  // interpolations in detailEffects past their level 4 ends.
  return DetailValues{preset - 1, preset - 1, 4, 0, 0, 0, 0, 0, 0, 0};
}

DetailEffects detailEffects(const DetailValues& values, int32_t weather, float farClipHigh, float farClipLow,
                            float threshold0, float threshold4) {
  DetailEffects effects{};
  // Linear between the two ends: popping 4 gives threshold4, 0 gives threshold0, and 3 lies a
  // quarter of the way from threshold4 to threshold0. The cast makes the division a float one.
  effects.terrainThreshold =
      threshold4 + (threshold0 - threshold4) * static_cast<float>(4 - values.popping) / 4.0f;
  effects.snowFall = weather > 1 && values.snowFall != 0;
  effects.showOtherTracks = values.otherTracks != 0;
  effects.showOwnTracks = values.ownTracks != 0;
  // View distance 0 gives farClipLow, 2 the midpoint and 4 farClipHigh.
  effects.farClip = farClipLow + (farClipHigh - farClipLow) * static_cast<float>(values.viewDistance) / 4.0f;
  effects.nearDistanceSquared = nearDistanceFor(values.viewDistance);
  effects.sprayLevel = values.particles;
  return effects;
}

void ApplyDetailPreset(bool force) {
  // Leaves gDetailSettingsChanged set, so a change made outside a race is applied by the first
  // call once one is running. force does not get past this test.
  if (!gRaceRunning) return;
  if (!gDetailSettingsChanged && !force) return;
  gDetailSettingsChanged = 0;
  const DetailValues v = detailPresetValues(gGameSettings.graphicalQuality);
  ApplyDetailSettings(v.viewDistance, v.popping, v.particles, v.ownTracks, v.otherTracks, v.ownSled, v.otherSled,
                      v.ownRider, v.otherRider, v.snowFall);
}

void ApplyDetailSettings(int32_t viewDistance, int32_t popping, int32_t particles, int32_t ownTracks,
                         int32_t otherTracks, int32_t ownSled, int32_t otherSled, int32_t ownRider,
                         int32_t otherRider, int32_t snowFall) {
  const DetailValues values{viewDistance, popping, particles, ownTracks, otherTracks,
                            ownSled,      otherSled, ownRider, otherRider, snowFall};
  // The observer gets the values as passed in, before any subsystem has changed.
  if (gDetailSettingsObserver != nullptr) gDetailSettingsObserver(values);
  const TerrainDetailValues terrain = terrainDetailValues();
  const DetailEffects effects = detailEffects(values, gWeather, terrain.farClipHigh, terrain.farClipLow,
                                              terrain.errorThreshold0, terrain.errorThreshold4);
  setTerrainFieldOfView(effects.terrainThreshold, gCameraFov, 1.0f, gGameSettings.vert_game_res);
  setSnowFallEnabled(effects.snowFall);
  if (effects.showOtherTracks) {
    showTrackMarks(true);
  } else {
    hideTrackMarks(true);
  }
  if (effects.showOwnTracks) {
    showTrackMarks(false);
  } else {
    hideTrackMarks(false);
  }
  setGameViewFarClip(effects.farClip);
  setNearRacerDistanceSquared(effects.nearDistanceSquared);
  gSprayDetail.setLevel(effects.sprayLevel);
  // Kind 1, software, gets no fog. The fog is derived from the far clip set above, so both must
  // change together; OpenGL then sets up its own fog from the view port, after the view's fog has
  // been applied.
  if (qv_AppPrefs.rendererKind != 1) {
    applyGameViewFog(detailFog(gWeather, effects.farClip));
    if (qv_AppPrefs.rendererKind == 4) qv_OGL_SetupFog(&gGameViewPort);
  }
}

// Holds one observer at a time; a null pointer switches it off.
void setDetailSettingsObserver(DetailSettingsObserver observer) { gDetailSettingsObserver = observer; }

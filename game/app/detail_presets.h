// The graphics detail presets: view distance, terrain popping, particles, track marks, snowfall, spray
// and fog while a race runs.
#pragma once

#include <cstdint>

#include "game/frontend/setup_menu.h"  // gDetailSettingsChanged: 1 at start, the graphics page sets it


// The ten values of one preset, in the order ApplyDetailSettings takes them.
struct DetailValues {
  int32_t viewDistance;
  int32_t popping;
  int32_t particles;
  int32_t ownTracks;
  int32_t otherTracks;
  int32_t ownSled;
  int32_t otherSled;
  int32_t ownRider;
  int32_t otherRider;
  int32_t snowFall;
  bool operator==(const DetailValues&) const = default;
};

// The values of preset `preset` (0 custom: the quality_ settings; 1 to 5 the table; above 5: p - 1,
// p - 1, 4 and the rest 0).
DetailValues detailPresetValues(int32_t preset);

// Only while a race runs, and only when the preset was marked dirty or `force`: clears the mark and
// applies the preset graphicalQuality.
void ApplyDetailPreset(bool force);
void ApplyDetailSettings(int32_t viewDistance, int32_t popping, int32_t particles, int32_t ownTracks,
                         int32_t otherTracks, int32_t ownSled, int32_t otherSled, int32_t ownRider,
                         int32_t otherRider, int32_t snowFall);

// What ApplyDetailSettings derives from the values, the weather and the terrain.
struct DetailEffects {
  float terrainThreshold;
  bool snowFall;
  bool showOwnTracks;
  bool showOtherTracks;
  float farClip;
  float nearDistanceSquared;
  int32_t sprayLevel;
};
DetailEffects detailEffects(const DetailValues& values, int32_t weather, float farClipHigh, float farClipLow,
                            float threshold0, float threshold4);

// Test seam: sees the values every ApplyDetailSettings call receives.
using DetailSettingsObserver = void (*)(const DetailValues& values);
void setDetailSettingsObserver(DetailSettingsObserver observer);

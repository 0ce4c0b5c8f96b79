/*
 * Keeps named sled set-ups in a fixed array whose first gTuningPresetCount slots are in use,
 * without gaps. Storing looks the name up first, then overwrites that entry or appends one.
 */
#include "game/settings/tuning_presets.h"

#include <cstdio>
#include <cstring>

TuningPreset gTuningPresets[kTuningPresetCapacity];
int32_t gTuningPresetCount = 0;

namespace {

int32_t withinRange(int32_t value, int32_t count) { return value >= 0 && value < count ? value : 0; }

}  // namespace

int findTuningPreset(const char* name) {
  if (!name) return -1;
  for (int i = 0; i < gTuningPresetCount; ++i) {
    if (std::strcmp(gTuningPresets[i].name, name) == 0) return i;
  }
  return -1;
}

int storeTuningPreset(const char* name, int32_t model, int32_t lugHeight, int32_t studs, int32_t frontCouple,
                      int32_t stabilizerStiffness, int32_t clutch) {
  char cut[kTuningPresetNameSize];
  // Cut before the lookup, so an overlong name matches its stored form instead of adding a
  // duplicate.
  std::snprintf(cut, sizeof cut, "%s", name ? name : "");
  int index = findTuningPreset(cut);
  int result = 1;
  if (index < 0) {
    // Returns -1 when full, but an existing name can still be updated. Otherwise 1 means updated
    // and 0 added.
    if (gTuningPresetCount >= kTuningPresetCapacity) return -1;
    index = gTuningPresetCount++;
    std::memcpy(gTuningPresets[index].name, cut, sizeof cut);
    result = 0;
  }
  TuningPreset& preset = gTuningPresets[index];
  preset.model = withinRange(model, 3);
  preset.lugHeight = withinRange(lugHeight, 3);
  preset.studs = withinRange(studs, 2);
  preset.frontCouple = withinRange(frontCouple, 3);
  preset.stabilizerStiffness = withinRange(stabilizerStiffness, 3);
  preset.clutch = withinRange(clutch, 3);
  return result;
}

void removeTuningPreset(int n) {
  if (n < 0 || n >= gTuningPresetCount) return;
  // Closes the gap and keeps the order, so later indices drop by one: removing 0 from A, B, C
  // leaves B, C.
  for (int i = n; i + 1 < gTuningPresetCount; ++i) gTuningPresets[i] = gTuningPresets[i + 1];
  --gTuningPresetCount;
  gTuningPresets[gTuningPresetCount] = TuningPreset{};
}

void clearTuningPresets() {
  for (auto& preset : gTuningPresets) preset = TuningPreset{};
  gTuningPresetCount = 0;
}

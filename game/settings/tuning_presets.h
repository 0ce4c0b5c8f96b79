// The tuning presets: up to 30 named sets of the six sled tuning options, kept in one global table,
// stored in the configuration file ("tuning_config" lines) and shown by the tuning and championship
// pages. The first three are the factory presets that the configuration defaults create; the
// player's own follow. The index of the chosen preset is the setting "tuning_selection".
#pragma once

#include <cstdint>

constexpr int kTuningPresetCapacity = 30;
constexpr int kTuningPresetNameSize = 64;  // 63 characters and the terminator

struct TuningPreset {
  int32_t model = 0;                // 0..2
  int32_t lugHeight = 0;            // 0..2
  int32_t studs = 0;                // 0..1
  int32_t frontCouple = 0;          // 0..2
  int32_t stabilizerStiffness = 0;  // 0..2
  int32_t clutch = 0;               // 0..2
  char name[kTuningPresetNameSize] = {};
};

extern TuningPreset gTuningPresets[kTuningPresetCapacity];
extern int32_t gTuningPresetCount;

// Index of the preset whose name equals `name` exactly (letter case counts), or -1.
int findTuningPreset(const char* name);

// Stores a preset: a name already in the table (compared after cutting it to 63 characters) has its
// values replaced (result 1), even when the table is full; a new name is added at the end (result 0)
// unless 30 presets exist (result -1, nothing changes). Each value outside its range is stored as 0.
int storeTuningPreset(const char* name, int32_t model, int32_t lugHeight, int32_t studs, int32_t frontCouple,
                      int32_t stabilizerStiffness, int32_t clutch);

// Removes preset n (0..count-1), moving the following ones down; other indices change nothing.
void removeTuningPreset(int n);

// Empties the table.
void clearTuningPresets();

/*
 * Tests the global table of named tuning presets through its store, find and remove functions.
 * Storing returns 0 for a new name, 1 when an existing entry is updated and -1 when the table is
 * full. Entries keep their order, so the tests look them up by index after each change. The table
 * outlives a single test, so the fixture clears it on both sides.
 */
#include "game/settings/tuning_presets.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class TuningPresetsTest : public ::testing::Test {
 protected:
  void SetUp() override { clearTuningPresets(); }
  void TearDown() override { clearTuningPresets(); }
};

TEST_F(TuningPresetsTest, AddsThenReplacesByExactName) {
  EXPECT_EQ(storeTuningPreset("Fast", 2, 1, 0, 2, 1, 2), 0);
  EXPECT_EQ(storeTuningPreset("fast", 0, 0, 0, 0, 0, 0), 0);  // letter case counts
  EXPECT_EQ(storeTuningPreset("Fast", 1, 2, 1, 1, 2, 1), 1);
  EXPECT_EQ(gTuningPresetCount, 2);
  // The update keeps the entry in its place: "Fast" is still at index 0, ahead of "fast".
  ASSERT_EQ(findTuningPreset("Fast"), 0);
  const TuningPreset& p = gTuningPresets[0];
  EXPECT_EQ(p.model, 1);
  EXPECT_EQ(p.lugHeight, 2);
  EXPECT_EQ(p.studs, 1);
  EXPECT_EQ(p.frontCouple, 1);
  EXPECT_EQ(p.stabilizerStiffness, 2);
  EXPECT_EQ(p.clutch, 1);
  EXPECT_EQ(findTuningPreset("Slow"), -1);
  EXPECT_EQ(findTuningPreset(nullptr), -1);
}

TEST_F(TuningPresetsTest, OutOfRangeValuesAreStoredAsZero) {
  struct Case {
    int32_t values[6];
    int32_t stored[6];
  };
  // The third value, studs, goes up to 1 and the other five up to 2. Anything outside becomes 0
  // rather than the nearest limit, so a 3 is stored as 0, not 2, and the valid values beside it
  // are kept.
  const Case cases[] = {
      {{3, 1, 1, 1, 1, 1}, {0, 1, 1, 1, 1, 1}},
      {{2, 3, 2, 3, 3, 3}, {2, 0, 0, 0, 0, 0}},
      {{-1, -2, -1, 2, 2, 2}, {0, 0, 0, 2, 2, 2}},
      {{2, 2, 1, 2, 2, 2}, {2, 2, 1, 2, 2, 2}},
  };
  for (const auto& c : cases) {
    const int32_t* v = c.values;
    // The same name each time makes the later cases update entry 0, so the table does not grow and
    // stale values would show.
    storeTuningPreset("p", v[0], v[1], v[2], v[3], v[4], v[5]);
    const TuningPreset& p = gTuningPresets[0];
    const int32_t got[6] = {p.model, p.lugHeight, p.studs, p.frontCouple, p.stabilizerStiffness, p.clutch};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(got[i], c.stored[i]) << i;
  }
}

TEST_F(TuningPresetsTest, FullTableRefusesNewNamesButStillUpdates) {
  for (int i = 0; i < kTuningPresetCapacity; ++i) {
    ASSERT_EQ(storeTuningPreset(("Preset " + std::to_string(i)).c_str(), 0, 0, 0, 0, 0, 0), 0);
  }
  EXPECT_EQ(storeTuningPreset("One more", 1, 1, 1, 1, 1, 1), -1);
  EXPECT_EQ(gTuningPresetCount, kTuningPresetCapacity);
  EXPECT_EQ(findTuningPreset("One more"), -1);
  // Names were added in number order, so "Preset 29" sits at index 29. This needs a capacity of at
  // least 30.
  EXPECT_EQ(storeTuningPreset("Preset 29", 2, 2, 1, 2, 2, 2), 1);
  EXPECT_EQ(gTuningPresets[29].model, 2);
}

TEST_F(TuningPresetsTest, NamesAreCutTo63AndFoundAgainUnderTheLongName) {
  const std::string longName(70, 'n');
  EXPECT_EQ(storeTuningPreset(longName.c_str(), 1, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(std::string(gTuningPresets[0].name), longName.substr(0, 63));
  // The lookup has to cut the name to 63 characters as well. Comparing all 70 with the stored 63
  // would add a second entry.
  EXPECT_EQ(storeTuningPreset(longName.c_str(), 2, 0, 0, 0, 0, 0), 1);
  EXPECT_EQ(gTuningPresetCount, 1);
  EXPECT_EQ(gTuningPresets[0].model, 2);
}

TEST_F(TuningPresetsTest, RemoveMovesTheRestDown) {
  for (const char* name : {"a", "b", "c"}) storeTuningPreset(name, 0, 0, 0, 0, 0, 0);
  removeTuningPreset(0);
  ASSERT_EQ(gTuningPresetCount, 2);
  EXPECT_STREQ(gTuningPresets[0].name, "b");
  EXPECT_STREQ(gTuningPresets[1].name, "c");
  removeTuningPreset(1);  // the last one: only the count changes
  EXPECT_EQ(gTuningPresetCount, 1);
  EXPECT_STREQ(gTuningPresets[0].name, "b");
  // With one entry left, index 5 and a negative index are both ignored.
  removeTuningPreset(5);
  removeTuningPreset(-1);
  EXPECT_EQ(gTuningPresetCount, 1);
}

}  // namespace

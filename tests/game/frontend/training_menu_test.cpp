// The older training menu's rules (nothing opens the menu): the tuning rows act on the sled tuning at
// once, named tunings are stored under 16 characters but never over a factory name, only player
// tunings are removed, the rating bars follow the ratings, and the set-up's start refuses what it
// cannot race.
#include <gtest/gtest.h>

#include <cstring>

#include "game/frontend/config_terminal.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/training_menu.h"
#include "game/settings/sled_tuning.h"
#include "game/settings/tuning_presets.h"
#include "game/shell/frame_clock.h"
#include "tests/game/frontend/single_race_menus_fixture.h"

namespace {

using TrainingMenu = front_end_test::SingleRaceMenus;

TEST_F(TrainingMenu, TuningRowsActOnTheSledTuningAtOnce) {
  ConfigTerminal terminal(0, 0, 340, 256, 1, 1, 0);
  const int16_t chosen[6] = {2, 1, 1, 0, 2, 1};
  for (int16_t r = 0; r < 6; ++r) {
    auto* row = new ConfigOption("row", r);
    for (int c = 0; c < 3; ++c) row->AddChoice(row->choiceCount, "x");
    row->Select(chosen[r]);
    ASSERT_TRUE(terminal.InsertOption(r, row));
  }
  gTuningTerminal = &terminal;
  applyTrainingTuningRows();
  gTuningTerminal = nullptr;
  const SledTuning& s = gSledTuning;
  EXPECT_EQ(s.getModel(), 2);
  EXPECT_EQ(s.getLugHeight(), 1);
  EXPECT_EQ(s.getStuds(), 1);
  EXPECT_EQ(s.getFrontCouple(), 0);
  EXPECT_EQ(s.getStabilizerStiffness(), 2);
  EXPECT_EQ(s.getClutch(), 1);
}

TEST_F(TrainingMenu, NamedTuningsKeepTheFactoryOnes) {
  const struct {
    const char* name;
    bool stored;
  } cases[] = {{"", false}, {"440 factory", false}, {"600 factory", false}, {"Mine", true},
               {"A name of more than sixteen", true}};
  for (const auto& c : cases) EXPECT_EQ(storeTrainingTuning(c.name), c.stored) << c.name;
  ASSERT_EQ(gTuningPresetCount, 5);
  EXPECT_STREQ(gTuningPresets[4].name, "A name of more t");
  // Only player tunings go: choice 0 is the first after the factory ones.
  EXPECT_FALSE(removeTrainingTuning(-1));
  EXPECT_FALSE(removeTrainingTuning(2));
  EXPECT_TRUE(removeTrainingTuning(0));
  ASSERT_EQ(gTuningPresetCount, 4);
  EXPECT_STREQ(gTuningPresets[3].name, "A name of more t");
}

TEST_F(TrainingMenu, RatingBarsFollowTheRatings) {
  Image bars[3][6] = {
      {{1, 0, 0, 8, 8, 1}, {1, 0, 0, 8, 8, 1}, {1, 0, 0, 8, 8, 1}, {1, 0, 0, 8, 8, 1}, {1, 0, 0, 8, 8, 1}, {1, 0, 0, 8, 8, 1}},
      {{1, 0, 0, 8, 8, 1}, {1, 0, 0, 8, 8, 1}, {1, 0, 0, 8, 8, 1}, {1, 0, 0, 8, 8, 1}, {1, 0, 0, 8, 8, 1}, {1, 0, 0, 8, 8, 1}},
      {{1, 0, 0, 8, 8, 1}, {1, 0, 0, 8, 8, 1}, {1, 0, 0, 8, 8, 1}, {1, 0, 0, 8, 8, 1}, {1, 0, 0, 8, 8, 1}, {1, 0, 0, 8, 8, 1}}};
  for (int c = 0; c < 3; ++c) {
    for (int i = 0; i < 6; ++i) gTuningBars[c][i] = &bars[c][i];
  }
  gSledTuning.setModel(2);
  gSledTuning.computeFactors();
  showTrainingRatings();
  const float ratings[6] = {gSledTuning.getTopSpeed(),  gSledTuning.getAcceleration(), gSledTuning.getSteeringRating(),
                            gSledTuning.getSnowLift(), gSledTuning.getStability(),   gSledTuning.getTraction()};
  for (int i = 0; i < 6; ++i) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(bars[c][i].visible != 0, ratings[i] >= i / 5.0f) << i;
  }
  for (auto& column : gTuningBars) {
    for (Image*& bar : column) bar = nullptr;
  }
}

TEST_F(TrainingMenu, TheStartRefusesWhatCannotBeRaced) {
  gTrainingSetupTerminal = nullptr;  // the settings as they stand
  const struct {
    const char* venue;
    uint8_t ghost;
  } cases[] = {{"Bear Junction", 1}, {"Old Quarry", 0}, {"Bear Junction", 0}};
  for (const auto& c : cases) {
    std::strcpy(gGameSettings.training_venue, c.venue);
    gGameSettings.ghost_mode = c.ghost;
    gMenuActive = 1;
    // No best race is recorded, the unlisted venue is refused, and the listed one has no archive here.
    EXPECT_FALSE(startTrainingFromMenu()) << c.venue << " ghost " << int{c.ghost};
    EXPECT_EQ(gMenuActive, 1);
  }
}

}  // namespace

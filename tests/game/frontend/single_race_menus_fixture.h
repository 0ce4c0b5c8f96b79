// The main and single-play menus built over the front-end fixture: the sample texts, a scratch game
// root, a venue table of three venues (Bear Junction with id 1 and Lake Rush with id 8, which a new
// player may race; Hornberg with id 5, which it may not), the three factory tuning configurations and
// a new player's progress.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>

#include "game/frontend/config_terminal.h"
#include "game/frontend/main_menu.h"
#include "game/frontend/menu.h"
#include "game/frontend/single_play_menu.h"
#include "game/frontend/championship.h"
#include "game/racer/race_params.h"
#include "game/settings/game_settings.h"
#include "game/settings/tuning_presets.h"
#include "game/shell/frame_clock.h"
#include "game/world/level_catalogue.h"
#include "tests/game/frontend/front_end_fixture.h"
#include "tests/game/support/sample_texts.h"

namespace front_end_test {

struct VenueSlot {
  int32_t id;
  const char* name;
};
// Venue 1 is open to a new player, 5 is not.
inline constexpr VenueSlot kVenues[] = {{1, "Bear Junction"}, {5, "Hornberg"}, {8, "Lake Rush"}};

class SingleRaceMenus : public FrontEndFixture {
 protected:
  void SetUp() override {
    FrontEndFixture::SetUp();
    if (HasFatalFailure()) return;
    testing_support::loadSampleTexts();
    useScratchRoot();
    resetLevelCatalogue();
    int32_t n = 0;
    for (const VenueSlot& v : kVenues) {
      gVenueTable[v.id].available = 1;
      std::snprintf(gVenueTable[v.id].name, sizeof gVenueTable[v.id].name, "%s", v.name);
      std::snprintf(gLevelNames[n++], kLevelNameSize, "%s", v.name);
    }
    clearTuningPresets();
    storeTuningPreset("440 factory", 0, 0, 0, 0, 0, 0);
    storeTuningPreset("600 factory", 1, 1, 1, 1, 1, 1);
    storeTuningPreset("800 factory", 2, 2, 0, 2, 2, 2);
    resetUserProgress();
    std::strcpy(gGameSettings.training_venue, "Bear Junction");
    std::strcpy(gGameSettings.player_name, "Skier");
    gGameSettings.training_laplimit = 3;
    gGameSettings.training_maxplayers = 3;
    gGameSettings.training_weather = 0;
    gGameSettings.training_difficulty = 2;
    gGameSettings.ghost_mode = 0;
    gGameSettings.tuning_selection = 1;
    gVenueLocked = gConfigurationLocked = 0;
    gRaceRunning = 0;
    gGameScreen = 1;
    createMenus();
    ASSERT_NE(gMainMenu, nullptr);
    ASSERT_NE(gSinglePlayMenu, nullptr);
  }
  void TearDown() override {
    destroyMenus();
    resetUserProgress();
    resetLevelCatalogue();
    clearTuningPresets();
    FrontEndFixture::TearDown();
  }

  static MenuPage* page() { return singlePlayPage(); }
  static ConfigTerminal* terminal() { return singlePlayTerminal(); }
  static ConfigOption* row(int16_t n) { return terminal()->FindOption(n); }
  static AbstractControl* control(uint16_t key) { return page()->findControl(key); }
  // One frame of the single-play page's refresh.
  static void refresh() { gSinglePlayRaceTabHandler.update(page()); }
  // A frame with the pointer over the page (the handler runs for the hovered control).
  static void hover() { gSinglePlayRaceHandler.handleEvent(page(), kSinglePlayPreview, false, 0); }
  // The player picks choice `choice` of row `n` (as a click on the row does), and the page takes it.
  static void choose(int16_t n, int16_t choice) {
    ConfigTerminal* t = terminal();
    ConfigOption* option = t->FindOption(n);
    ASSERT_NE(option, nullptr);
    option->Select(choice);
    int16_t index = 0;
    for (ConfigOption* r = t->GetOption(0); r != nullptr && r != option; r = r->next) ++index;
    t->selectedRow = index;
    gSinglePlayRaceHandler.handleEvent(page(), kSinglePlayTerminal, true, 160);
  }
};

}  // namespace front_end_test

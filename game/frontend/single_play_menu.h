// The single-play menu (screen 28): the settings of a race against computer riders or a recorded
// ghost (venue, laps, tuning configuration, weather, opponents, difficulty), the venue preview and
// the start and back buttons; also the lock rules that keep venues and configurations the player has
// not yet won out of a race, and the handlers of a score-board page that no menu creates.
#pragma once

#include <cstdint>

#include "game/frontend/menu.h"

class ConfigTerminal;

class SinglePlayMenu : public Menu {
 public:
  SinglePlayMenu();
  // The page's preview image leaves the level selection's list with the page.
  ~SinglePlayMenu() override;
  void build() override;
  // Escape: the in-race menu during a race, else the main menu; the configuration is written.
  void onBack() override;
};

class SinglePlayRaceHandler : public MenuControlHandler {
 public:
  void buildPage(Menu* menu) override;
  void handleEvent(MenuPage* page, uint16_t controlKey, bool pressed, uint8_t key) override;
};

class SinglePlayRaceTabHandler : public MenuTabHandler {
 public:
  void update(MenuPage* page) override;
};

class SinglePlayScoreBoardHandler : public MenuControlHandler {
 public:
  void buildPage(Menu*) override {}
  void handleEvent(MenuPage* page, uint16_t controlKey, bool pressed, uint8_t key) override;
};

class SinglePlayScoreBoardTabHandler : public MenuTabHandler {
 public:
  void update(MenuPage*) override {}
};

extern SinglePlayRaceHandler gSinglePlayRaceHandler;
extern SinglePlayRaceTabHandler gSinglePlayRaceTabHandler;
extern SinglePlayScoreBoardHandler gSinglePlayScoreBoardHandler;
extern SinglePlayScoreBoardTabHandler gSinglePlayScoreBoardTabHandler;

// The page's controls by key.
enum SinglePlayControl : uint16_t {
  kSinglePlayTerminal = 0,
  kSinglePlayPreview = 1,
  kSinglePlayStart = 2,
  kSinglePlayBack = 3,
  kSinglePlayVenueLock = 4,
  kSinglePlayConfigLock = 5,
};
// The terminal's rows.
enum SinglePlayRow : int16_t {
  kRowVenue = 0,
  kRowDuration = 1,
  kRowConfiguration = 2,
  kRowWeather = 3,
  kRowOpponents = 4,
  kRowDifficulty = 5,
};
inline constexpr int16_t kGhostChoice = 8;
inline constexpr int16_t kConfigurationChoices = 30;

// The chosen venue or tuning configuration is not unlocked for this player; the venue list is to be
// rebuilt on the next frame.
extern uint8_t gVenueLocked;
extern uint8_t gConfigurationLocked;
extern uint8_t gVenueListRefresh;

// The venue id of a venue name in the venue table (letter case ignored, 17 characters); 0 when no
// entry has it.
int32_t venueTableIndex(const char* venue);
// Whether tuning configuration c may be raced: c = 1, all tuning unlocked, or c = 0 and c = 2 with their
// sled models unlocked (overrides honoured).
bool configurationUnlocked(int32_t c);
// The two lock flags for training_venue and tuning_selection (clamped to the configurations first).
void updateLockFlags();
// The lock marks follow the flags, and a locked choice hides the start button; `showStart` first
// shows the start button.
void showLockState(bool showStart = true);
// The ghost's recorded best race of the venue for duration choice 0 to 3 (1, 3, 5 or 9 laps) exists.
bool bestRaceFileExists(const char* venue, int16_t durationChoice);
// Sets the sled model and tuning options of configuration c (nothing for a configuration not stored).
void applyTuningConfiguration(int32_t c);

// Leaves the menus for a single race from the training settings: recording on, no replay, network or
// championship, the race parameters set up (two racers for a ghost race) and the race started.
void startTrainingRaceFromMenu(bool ghost);

// The number 1 to 9 at the start of a lap-count text; 3 for any other text (or none).
int32_t lapCountFromText(const char* text);

// The single-play page (null before the menus exist) and its terminal.
MenuPage* singlePlayPage();
ConfigTerminal* singlePlayTerminal();

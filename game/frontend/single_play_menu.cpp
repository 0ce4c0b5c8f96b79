// The single-play menu: its page, the per-frame refresh of the venue list and configuration row,
// the handling of the page's controls, the lock rules and the start of the race.
#include "game/frontend/single_play_menu.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "game/frontend/config_terminal.h"
#include "game/frontend/game_setup_menu.h"
#include "game/frontend/level_selection.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/option_rows.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/championship.h"
#include "game/frontend/venue_names.h"
#include "game/input/keyboard_chars.h"
#include "game/race/race_setup.h"
#include "game/race/race_start.h"
#include "game/race/run_files.h"
#include "game/settings/config_file.h"
#include "game/settings/game_settings.h"
#include "game/settings/menu_string_table.h"
#include "game/settings/sled_tuning.h"
#include "game/settings/startup_flags.h"
#include "game/settings/tuning_presets.h"
#include "game/shell/display_modes.h"
#include "game/shell/engine_setup.h"
#include "game/shell/frame_clock.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hooks.h"
#include "game/world/data_archives.h"
#include "game/world/level_catalogue.h"
#include "game/world/pre_level_info.h"
#include "platform/paths.h"

// Lets the player set up and start a training race, keeping three things in step: the option rows,
// gGameSettings and gTrainingRaceParams. The menu's build creates the page; the tab handler's
// update then fills the venue row and copies values to the race parameters, and the page handler
// takes over a changed row. A changed venue or configuration must be followed by updateLockFlags,
// since the lock marks and the start button are drawn from the two flags it sets. Starting runs a
// chain of checks, and a failed one leaves the menu open.
SinglePlayRaceHandler gSinglePlayRaceHandler;
SinglePlayRaceTabHandler gSinglePlayRaceTabHandler;
SinglePlayScoreBoardHandler gSinglePlayScoreBoardHandler;
SinglePlayScoreBoardTabHandler gSinglePlayScoreBoardTabHandler;
// Result of the last updateLockFlags call, as is gConfigurationLocked. Neither follows the
// settings by itself.
uint8_t gVenueLocked = 0;
uint8_t gConfigurationLocked = 0;
// Set to make the next update rebuild the venue row; update clears it before doing so.
uint8_t gVenueListRefresh = 0;

namespace {

// Venue names that agree in their first 17 characters, ignoring case, count as the same venue.
constexpr size_t kNameCompared = 17;

// The order 1, 3, 5, 9 is shared with durationChoice and with kLapsByChoice in bestRaceFileExists;
// all three must change together.
const char* const kDurationKeys[] = {"TrainingSetup1Laps", "TrainingSetup3Laps", "TrainingSetup5Laps",
                                     "TrainingSetup9Laps"};
const char* const kWeatherKeys[] = {"TrainingSetupWeatherNone", "TrainingSetupWeatherMedium",
                                    "TrainingSetupWeatherRough"};

bool sameVenue(const char* a, const char* b) { return strncasecmp(a, b, kNameCompared) == 0; }

// A table slot counts as free when its name is empty or is the placeholder kEmptyLevelName. The id
// is used unchecked, so callers must stay below kMaxExtLevels.
bool venueEntryUsed(int32_t id) {
  const char* name = gVenueTable[id].name;
  return name[0] != '\0' && std::strcmp(name, kEmptyLevelName) != 0;
}

// Turns a lap count into its place in the duration row: 5 laps give choice 2. A count that is not
// offered falls back to choice 0, one lap.
int16_t durationChoice(int32_t laps) { return laps == 3 ? 1 : laps == 5 ? 2 : laps == 9 ? 3 : 0; }

ConfigOption* row(int16_t n) {
  ConfigTerminal* terminal = singlePlayTerminal();
  return terminal != nullptr ? terminal->FindOption(n) : nullptr;
}

// Gives -1 when the row does not exist, the same value an unselected row holds, so callers need
// one test for both.
int16_t chosen(int16_t n) {
  const ConfigOption* option = row(n);
  return option != nullptr ? option->selected : -1;
}

void setShown(uint16_t key, bool shown) {
  MenuPage* page = singlePlayPage();
  AbstractControl* control = page != nullptr ? page->findControl(key) : nullptr;
  if (control != nullptr) control->visible = shown ? 1 : 0;
}

void addChoice(ConfigOption* option, const char* text) { option->AddChoice(option->choiceCount, text); }

ConfigOption* newRow(ConfigTerminal* terminal, int16_t id, const char* titleKey) {
  return terminal->AppendOption(id, getMenuString(titleKey));
}

void copyName(char* out, size_t size, const char* name) { std::snprintf(out, size, "%s", name); }

// Writes the venue to the settings and to the race parameters, so the two cannot drift apart. The
// argument must not point into either of these buffers, since both are overwritten.
void setTrainingVenue(const char* venue) {
  copyName(gGameSettings.training_venue, sizeof gGameSettings.training_venue, venue);
  // Zeroing first and copying at most one byte less than the buffer keeps the name terminated, and
  // no remains of a longer earlier name stay behind it.
  std::memset(gTrainingRaceParams.venue, 0, sizeof gTrainingRaceParams.venue);
  std::memcpy(gTrainingRaceParams.venue, venue, strnlen(venue, sizeof gTrainingRaceParams.venue - 1));
}

// The preview shows the training venue; the weather row only where the venue allows a choice.
void previewTrainingVenue() {
  // The level selection puts the level folder in front of the name itself.
  selectLevel(0, 0, gGameSettings.training_venue);
  if (ConfigOption* weather = row(kRowWeather)) weather->visible = gPreLevelFlag == 0 ? 1 : 0;
}

// Computer riders are needed for a difficulty to matter, so the row shows for choices 1 to 7. It
// is hidden for none, for the ghost and when nothing is selected.
void showDifficultyFor(int16_t opponents) {
  if (ConfigOption* difficulty = row(kRowDifficulty)) difficulty->visible = opponents >= 1 && opponents <= 7 ? 1 : 0;
}

// The opponents row's choice into the settings: none to seven computer riders, or the ghost, a race of
// two (the player and the best race). The page's first fill takes the choice it shows as a change does:
// a ghost shown there (the last session's choice) must not leave nine racers set with the ghost switch.
void applyOpponentsChoice(int16_t choice) {
  const bool ghost = choice == kGhostChoice;
  gGameSettings.ghost_mode = ghost ? 1 : 0;
  // The player is counted too: three opponents give 4 racers, while the ghost gives 2 whatever its
  // position in the row.
  gGameSettings.training_maxplayers = static_cast<int16_t>(ghost ? 2 : choice + 1);
  gTrainingRaceParams.maxRacers = static_cast<uint8_t>(gGameSettings.training_maxplayers);
  showDifficultyFor(choice);
}

void fillVenueRow() {
  ConfigOption* venues = row(kRowVenue);
  if (venues == nullptr) return;
  clearConfigChoices(venues);
  int16_t match = -1;
  for (int32_t id = 0; id < kMaxExtLevels; ++id) {
    // Free slots are skipped, so a choice's position in the row is not its id in the venue table.
    if (!venueEntryUsed(id)) continue;
    addChoice(venues, venueKeyFromName(gVenueTable[id].name, false));
    // The first matching entry wins. The setting then takes over the table's spelling, because the
    // match ignores case while takeOverRow compares names exactly.
    if (match < 0 && sameVenue(gVenueTable[id].name, gGameSettings.training_venue)) {
      match = static_cast<int16_t>(venues->choiceCount - 1);
      setTrainingVenue(gVenueTable[id].name);
    }
  }
  // A training venue that names no entry selects nothing.
  venues->selected = match;
}

// The configuration row: one choice per stored configuration, named after it.
void refreshConfigurationRow() {
  ConfigOption* configurations = row(kRowConfiguration);
  if (configurations == nullptr) return;
  // The number of presets is brought into the range 0 to kConfigurationChoices before it is used
  // as a loop bound and as the row's length.
  int16_t count = static_cast<int16_t>(gTuningPresetCount < 0 ? 0 : gTuningPresetCount);
  if (count > kConfigurationChoices) count = kConfigurationChoices;
  while (configurations->choiceCount < kConfigurationChoices) addChoice(configurations, "");
  KvString* choice = configurations->choices;
  // Existing choices are renamed in place, walking the list and the preset table together; the
  // null test ends the walk if the list is shorter.
  for (int16_t i = 0; i < count && choice != nullptr; ++i, choice = choice->next) choice->set(gTuningPresets[i].name);
  configurations->choiceCount = count;
  // A selection past the end moves to the last preset: with 3 presets, 5 becomes 2. Without
  // presets the setting becomes 0 and the row shows no selection.
  if (gGameSettings.tuning_selection >= count) gGameSettings.tuning_selection = count > 0 ? count - 1 : 0;
  if (gGameSettings.tuning_selection < 0) gGameSettings.tuning_selection = 0;
  configurations->selected = count > 0 ? static_cast<int16_t>(gGameSettings.tuning_selection) : -1;
}

// Stores the selected row's choice. It may be called when nothing has changed, so the venue case
// compares first and the others simply store the same value again. A negative choice, meaning
// nothing selected, is ignored by each row that stores its position.
void takeOverRow(ConfigTerminal* terminal) {
  ConfigOption* option = terminal->GetOption(terminal->selectedRow);
  if (option == nullptr) return;
  const int16_t choice = option->selected;
  switch (option->rowId) {
    case kRowVenue: {
      if (choice < 0) return;
      const char* venue = venueKeyFromName(option->SelectedText(), true);
      // Stopping here for an unchanged venue avoids loading the preview again at each event.
      if (std::strcmp(venue, gGameSettings.training_venue) == 0) return;
      // The name is copied to a local buffer of the setting's size first, so it no longer depends
      // on where venueKeyFromName keeps its result.
      char name[sizeof gGameSettings.training_venue];
      copyName(name, sizeof name, venue);
      setTrainingVenue(name);
      previewTrainingVenue();
      // Must follow setTrainingVenue, because the venue lock is looked up by the name in the
      // settings.
      updateLockFlags();
      return;
    }
    case kRowDuration: {
      // The lap count comes from the first digit of the shown text and not from the choice's
      // position, so a translated duration text has to begin with its number.
      const int32_t laps = lapCountFromText(option->SelectedText());
      gGameSettings.training_laplimit = static_cast<int16_t>(laps);
      gTrainingRaceParams.laps = static_cast<uint8_t>(laps);
      return;
    }
    case kRowConfiguration:
      if (choice < 0) return;
      // The selection is stored first because updateLockFlags reads it from the settings and may
      // also limit it.
      gGameSettings.tuning_selection = choice;
      updateLockFlags();
      applyTuningConfiguration(choice);
      updateSledChoice();
      return;
    case kRowWeather:
      if (choice < 0) return;
      gGameSettings.training_weather = choice;
      gTrainingRaceParams.weather = static_cast<uint8_t>(choice);
      return;
    case kRowOpponents:
      if (choice < 0) return;
      applyOpponentsChoice(choice);
      return;
    case kRowDifficulty:
      if (choice >= 0) gGameSettings.training_difficulty = choice;
      return;
    default:
      return;
  }
}

// Applies the tuning, then checks the conditions one by one and returns without a message at the
// first that fails: a recorded best race for the ghost, a known level and a valid archive. The
// level folder is set before the archive is validated.
void startRace(MenuPage* page) {
  const int32_t c = gGameSettings.tuning_selection;
  applyTuningConfiguration(c);
  const bool ghost = gGameSettings.ghost_mode != 0;
  if (ghost && !bestRaceFileExists(gGameSettings.training_venue, chosen(kRowDuration))) return;
  if (findLevelName(gGameSettings.training_venue) < 0) return;
  setLevelFolderPath(gGameSettings.training_venue);
  if (!validateLevelArchive(gGameSettings.training_venue, 0, nullptr, false)) return;
  if (AbstractControl* start = page->findControl(kSinglePlayStart)) start->highlight = 0;
  startTrainingRaceFromMenu(ghost);
}

}  // namespace

// Puts the shared game state into training mode before InitNewGame runs: the race is recorded, it
// is not a replay, and it is neither a network nor a championship race.
void startTrainingRaceFromMenu(bool ghost) {
  gSkipMenuDraw = 1;
  gReplayRecording = 1;
  gReplayPlaying = 0;
  gNetworkGame = 0;
  gChampionshipRace = 0;
  gMenuActive = 0;
  setupTrainingRaceParams();
  // Comes after the general set-up so that a ghost race has two racers whatever number the set-up
  // stored.
  if (ghost) gTrainingRaceParams.maxRacers = 2;
  InitNewGame();
}

// Reads one digit only, so "9 laps" gives 9 and "12" gives 1. Null, empty text and text that does
// not begin with 1 to 9 give 3.
int32_t lapCountFromText(const char* text) {
  if (text == nullptr || text[0] < '1' || text[0] > '9') return 3;
  return text[0] - '0';
}

MenuPage* singlePlayPage() { return gSinglePlayMenu != nullptr ? gSinglePlayMenu->findPage(0) : nullptr; }

// The cast gives null for a control of another type, so a missing menu, page or terminal all look
// the same to the caller.
ConfigTerminal* singlePlayTerminal() {
  MenuPage* page = singlePlayPage();
  return page != nullptr ? dynamic_cast<ConfigTerminal*>(page->findControl(kSinglePlayTerminal)) : nullptr;
}

// Returns 0 when no entry matches, so the result can be used as an index without a test but does
// not tell whether the venue was found.
int32_t venueTableIndex(const char* venue) {
  for (int32_t id = 0; id < kMaxExtLevels; ++id) {
    if (venueEntryUsed(id) && sameVenue(gVenueTable[id].name, venue)) return id;
  }
  return 0;
}

// Configuration 1 is open to everyone. The tuning unlock opens all the others; without it, 0 and 2
// open with sled 0 and sled 2, and higher numbers stay closed.
bool configurationUnlocked(int32_t c) {
  const UserChampionshipProgress* p = gChampionshipSet.getUserProgress();
  return c == 1 || p->isTuningUnlocked(true) || (c == 0 && p->isSledUnlocked(0, true)) ||
         (c == 2 && p->isSledUnlocked(2, true));
}

void updateLockFlags() {
  const int32_t count = gTuningPresetCount;
  // The selection is limited before the locks are worked out, so the configuration lock belongs to
  // a preset that exists. With no presets it becomes 0.
  if (gGameSettings.tuning_selection > count - 1) gGameSettings.tuning_selection = count > 0 ? count - 1 : 0;
  const UserChampionshipProgress* p = gChampionshipSet.getUserProgress();
  gVenueLocked = p->isVenueUnlocked(venueTableIndex(gGameSettings.training_venue), true) ? 0 : 1;
  gConfigurationLocked = configurationUnlocked(gGameSettings.tuning_selection) ? 0 : 1;
}

// The start button is hidden last, so a lock wins over showStart. Passing false keeps a button
// hidden that the caller has already hidden for another reason, such as a ghost without a recorded
// race.
void showLockState(bool showStart) {
  if (showStart) setShown(kSinglePlayStart, true);
  setShown(kSinglePlayVenueLock, gVenueLocked != 0);
  setShown(kSinglePlayConfigLock, gConfigurationLocked != 0);
  if (gVenueLocked || gConfigurationLocked) setShown(kSinglePlayStart, false);
}

bool bestRaceFileExists(const char* venue, int16_t durationChoice) {
  constexpr int32_t kLapsByChoice[] = {1, 3, 5, 9};
  // The name is checked before it becomes part of a file path, and the range check protects the
  // table: choice 2 means 5 laps, while -1 from an unselected row gives false.
  if (!isSafeVenueName(venue) || durationChoice < 0 || durationChoice > 3) return false;
  return platform::fileExists(bestRaceFilePath(venue, kLapsByChoice[durationChoice]));
}

void applyTuningConfiguration(int32_t c) {
  // A number without a preset leaves the current tuning as it is.
  if (c < 0 || c >= gTuningPresetCount) return;
  const TuningPreset& preset = gTuningPresets[c];
  gSledTuning.setModel(preset.model);
  gSledTuning.setLugHeight(preset.lugHeight);
  gSledTuning.setStuds(preset.studs);
  gSledTuning.setFrontCouple(preset.frontCouple);
  gSledTuning.setStabilizerStiffness(preset.stabilizerStiffness);
  gSledTuning.setClutch(preset.clutch);
}

// ---- SinglePlayMenu -------------------------------------------------------------------------------------

SinglePlayMenu::SinglePlayMenu() : Menu(1, 235) {}

SinglePlayMenu::~SinglePlayMenu() {
  MenuPage* page = findPage(0);
  // The shared preview pointer is cleared just when it still refers to this menu's picture, so one
  // set by another menu survives. This works here because the page is still there until the base
  // class is destroyed.
  if (page != nullptr && gLevelPreviewImages[0] == page->findControl(kSinglePlayPreview)) gLevelPreviewImages[0] = nullptr;
}

void SinglePlayMenu::build() {
  // The tab has to exist before buildPage adds controls to page 0.
  addTab(0, 216, 217, &gSinglePlayRaceTabHandler, 6);
  selectTab(0);
  gSinglePlayRaceHandler.buildPage(this);
}

void SinglePlayMenu::onBack() { leaveMenu(); }

void SinglePlayRaceHandler::buildPage(Menu* menu) {
  const int32_t W = gScreen.width, VW = gGameViewPort.width, VH = gGameViewPort.height;
  const GameSettings& s = gGameSettings;
  auto* terminal = new (std::nothrow) ConfigTerminal(static_cast<int16_t>(W / 2 - 62), 104, 306, 128, 1, 1, 0);
  if (terminal != nullptr) {
    terminal->active = 1;
    // Left without choices on purpose; the tab handler's update fills it from the venue table
    // while the terminal is not marked as filled.
    newRow(terminal, kRowVenue, "TrainingSetupVenue");
    if (ConfigOption* o = newRow(terminal, kRowDuration, "TrainingSetupDuration")) {
      for (const char* key : kDurationKeys) addChoice(o, getMenuString(key));
      o->Select(durationChoice(s.training_laplimit));
    }
    if (ConfigOption* o = newRow(terminal, kRowConfiguration, "TrainingSetupConfiguration")) {
      // Empty places for the configurations; refreshConfigurationRow puts the preset names in and
      // sets the real count.
      for (int16_t i = 0; i < kConfigurationChoices; ++i) addChoice(o, "");
      o->Select(static_cast<int16_t>(s.tuning_selection));
    }
    if (ConfigOption* o = newRow(terminal, kRowWeather, "TrainingSetupWeather")) {
      for (const char* key : kWeatherKeys) addChoice(o, getMenuString(key));
      o->Select(s.training_weather == 1 || s.training_weather == 2 ? static_cast<int16_t>(s.training_weather) : 0);
    }
    if (ConfigOption* o = newRow(terminal, kRowOpponents, "TrainingSetupAIs")) {
      char key[32];
      for (int i = 0; i <= 7; ++i) {
        std::snprintf(key, sizeof key, "TrainingSetupAIOpp%d", i);
        addChoice(o, getMenuString(key));
      }
      addChoice(o, getMenuString("TrainingSetupAIOptGhost"));
      // The choices before the ghost are numbers of opponents, one less than the stored racer
      // count: 4 players select choice 3.
      o->Select(s.ghost_mode ? kGhostChoice : static_cast<int16_t>(s.training_maxplayers - 1));
    }
    if (ConfigOption* o = newRow(terminal, kRowDifficulty, "TrainingSetupAIDifficulty")) {
      char key[32];
      // The text keys run from 1 to 7 while the choices run from 0 to 6, so a training_difficulty
      // of 0 shows the text of key 1.
      for (int i = 1; i <= 7; ++i) {
        std::snprintf(key, sizeof key, "TrainingSetupAIOpt%d", i);
        addChoice(o, getMenuString(key));
      }
      o->Select(s.training_difficulty);
    }
    menu->addControl(0, kSinglePlayTerminal, terminal, this);
  }
  auto* preview = new (std::nothrow) Image(74, static_cast<int16_t>(W / 2 - 238), 108, 170, 128, 1);
  if (preview != nullptr) {
    menu->addControl(0, kSinglePlayPreview, preview, this);
    // Shared with the level preview code; the menu's destructor takes the pointer back when the
    // picture goes away.
    gLevelPreviewImages[0] = preview;
  }
  // The second picture number is used for two of the button's three picture arguments. A button
  // that cannot be created is left off the page, which setShown tolerates.
  auto addButton = [&](uint16_t key, int32_t first, int32_t second, int32_t x, int32_t y, int16_t w, int16_t h,
                       bool shown) {
    auto* button = new (std::nothrow)
        OverlayButton(first, second, second, static_cast<int16_t>(x), static_cast<int16_t>(y), w, h);
    if (button == nullptr) return;
    button->visible = shown ? 1 : 0;
    menu->addControl(0, key, button, this);
  };
  addButton(kSinglePlayStart, 30, 31, W / 2 + 80, VH - 42, 150, 39, true);
  addButton(kSinglePlayBack, 231, 230, VW / 2 - 234, VH - 42, 150, 39, true);
  // The lock marks stand at the right end of their rows, left of the scroll arrows, level with the
  // row's text (a place after the title's length put them over the title's last letters).
  addButton(kSinglePlayVenueLock, 273, 273, W / 2 + 209, 106, 16, 16, false);
  addButton(kSinglePlayConfigLock, 273, 273, W / 2 + 209, 138, 16, 16, false);
}

void SinglePlayRaceHandler::handleEvent(MenuPage* page, uint16_t controlKey, bool pressed, uint8_t key) {
  // The Left and Right keys step the row under the pointer, as a right and a left click do; the row is
  // taken over below with the ghost and lock checks that follow any change.
  if (controlKey == kSinglePlayTerminal && pressed && (key == kKeyCodeLeft || key == kKeyCodeRight)) {
    if (ConfigTerminal* terminal = singlePlayTerminal()) {
      uint8_t typing = 0, change = 0;
      terminal->HandleKey(key, 0, typing, menuMilliseconds(), change);
    }
  }
  // The button is shown first and then hidden again by whichever condition applies: a ghost
  // without a recorded race, a locked venue or a locked configuration. Without this step it would
  // stay hidden after the condition had passed.
  setShown(kSinglePlayStart, true);
  if (ConfigOption* opponents = row(kRowOpponents); opponents != nullptr && opponents->selected == kGhostChoice) {
    const bool recorded = bestRaceFileExists(gGameSettings.training_venue, chosen(kRowDuration));
    if (!recorded) setShown(kSinglePlayStart, false);
    // The ghost entry's own text tells whether a recording exists for the current venue and
    // duration, so it is rewritten in both cases.
    opponents->SetSelectedText(getMenuString(recorded ? "TrainingSetupAIOptGhost" : "TrainingSetupAIOptGhostNA"));
  }
  // Called with false so that a start button hidden above for a missing ghost recording is not
  // shown again.
  showLockState(false);
  const bool select = pressed && key == kKeyCodeEnter;
  if (controlKey == kSinglePlayBack && select) {
    page->owner->onBack();
    return;
  }
  if (controlKey == kSinglePlayStart && select) {
    startRace(page);
    return;
  }
  if (controlKey == kSinglePlayTerminal) {
    if (ConfigTerminal* terminal = singlePlayTerminal()) takeOverRow(terminal);
  }
}

void SinglePlayRaceTabHandler::update(MenuPage*) {
  ConfigTerminal* terminal = singlePlayTerminal();
  if (terminal == nullptr) return;
  // Runs on the first update of a new terminal and whenever a refresh is requested. The venue row
  // is filled before the preview, because filling may replace the stored name with the table's
  // spelling.
  if (!terminal->filled || gVenueListRefresh) {
    gVenueListRefresh = 0;
    fillVenueRow();
    previewTrainingVenue();
    terminal->filled = 1;
    applyOpponentsChoice(chosen(kRowOpponents));
  }
  // Repeated at each update, so presets that were added, renamed or removed show up without a
  // refresh request.
  refreshConfigurationRow();
  gTrainingRaceParams.laps = static_cast<uint8_t>(gGameSettings.training_laplimit);
  gTrainingRaceParams.weather = static_cast<uint8_t>(gGameSettings.training_weather);
  gTrainingRaceParams.maxRacers = static_cast<uint8_t>(chosen(kRowOpponents) + 1);
}

// Enter on control 1 leaves the board; everything else is ignored, including events without a page
// or an owning menu.
void SinglePlayScoreBoardHandler::handleEvent(MenuPage* page, uint16_t controlKey, bool pressed, uint8_t key) {
  if (controlKey == 1 && pressed && key == kKeyCodeEnter && page != nullptr && page->owner != nullptr) {
    page->owner->onBack();
  }
}

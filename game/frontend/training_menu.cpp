// The older training menu: its sub-pages, the tuning rows acting on the sled tuning, the named
// tunings and the set-up page's start.
#include "game/frontend/training_menu.h"

#include <cstring>
#include <memory>
#include <new>

#include "game/frontend/config_terminal.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/older_page_frame.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/single_play_menu.h"
#include "game/frontend/text_controls.h"
#include "game/frontend/venue_names.h"
#include "game/race/race_setup.h"
#include "game/race/race_start.h"
#include "game/racer/race_params.h"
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

// Runs one page of the menu per call of runTrainingMenu, chosen by gTrainingMenuPage: 1 the tabs,
// 2 the tuning, 3 and 4 pages with only a back button, 5 the set-up. Each page lists its controls
// in an array, passes it to the shared input routine and acts on gTrainingMenuRow, which is an
// index into that array, so the order of an array and the row numbers tested below it must change
// together. The tuning page works on gSledTuning and the presets; the set-up page writes
// gGameSettings and starts the race from them.
int16_t gTrainingMenuPage = 1;
int16_t gTrainingMenuRow = -1;

namespace {

constexpr size_t kTuningNameLength = 16;
// The first three presets are fixed: their names cannot be stored again from this menu, and the
// removable choices are counted from the preset after them.
constexpr int32_t kFactoryPresets = 3;

// The menu's own tab buttons (the other controls are the shared widgets).
struct TrainingControls {
  std::unique_ptr<ImageButton> tabs[4];  // tuning, two further pages, set-up
  std::unique_ptr<ImageButton> start;
};
TrainingControls* gControls = nullptr;

// Does nothing once the controls exist, so the positions keep the screen size of the first call
// until releaseTrainingMenu has run. Allocation may fail and leave null pointers, which tab() and
// setupPage pass on as null entries.
void makeControls() {
  if (gControls != nullptr) return;
  gControls = new (std::nothrow) TrainingControls;
  if (gControls == nullptr) return;
  const int32_t W = gScreen.width;
  for (int i = 0; i < 4; ++i) {
    // Tabs start 86 pixels apart: at a width of 640 they stand at x = 150, 236, 322 and 408. The
    // remainder by 3 gives the fourth tab the same first two arguments as the first.
    gControls->tabs[i].reset(new (std::nothrow) ImageButton(40 + 2 * (i % 3), 41 + 2 * (i % 3),
                                                            static_cast<int16_t>(W / 2 - 170 + 86 * i), 97, 84, 24, 0));
  }
  gControls->start.reset(new (std::nothrow) ImageButton(30, 31, static_cast<int16_t>(W / 2 + 80),
                                                        static_cast<int16_t>(gGameViewPort.height - 42), 150, 39, 1));
}

bool draws() { return controlsDraw() && !gSkipMenuDraw; }

ImageButton* tab(int i) { return gControls != nullptr ? gControls->tabs[i].get() : nullptr; }

// The old page is left before the number changes, since it is that page's controls that are handed
// over. The new page first runs on the next call of runTrainingMenu.
void goToPage(int16_t page, AbstractControl* const* controls, int16_t count) {
  leaveOlderPage(controls, count, &gTrainingMenuRow);
  playMenuSound(89);
  gTrainingMenuPage = page;
}

void backToMainMenu(AbstractControl* const* controls, int16_t count) {
  leaveOlderPage(controls, count, &gTrainingMenuRow);
  playMenuSound(89);
  gGameScreen = 1;
  gGameSubPage = 1;
  gGameRow = -1;
}

// Gives -1 for a missing terminal or row as well as for no selection, so callers test for a
// negative value before using the choice.
int16_t rowChoice(ConfigTerminal* terminal, int16_t n) {
  const ConfigOption* row = terminal != nullptr ? terminal->GetOption(n) : nullptr;
  return row != nullptr ? row->selected : -1;
}

void tabsPage() {
  AbstractControl* controls[] = {tab(0), tab(1), tab(2), tab(3), gPageBackButton};
  constexpr int16_t n = 5;
  const OlderPageInput in = runOlderPageInput(controls, n, &gTrainingMenuRow, -1, false);
  if (in.escape() || (in.select() && gTrainingMenuRow == 4)) {
    backToMainMenu(controls, n);
  } else if (in.select() && gTrainingMenuRow >= 0 && gTrainingMenuRow <= 3) {
    // Tab rows 0 to 3 lead to pages 2 to 5, so the set-up tab, row 3, opens page 5.
    goToPage(static_cast<int16_t>(gTrainingMenuRow + 2), controls, n);
  }
  if (draws()) redrawOlderPage(controls, n);
}

void trainingTuningPage() {
  AbstractControl* controls[] = {gTuningTerminal, gTuningConfigNameEntry, gTuningButtons[0], gTuningButtons[1],
                                 gTuningConfigTerminal, gPageBackButton};
  constexpr int16_t n = 6;
  const OlderPageInput in = runOlderPageInput(controls, n, &gTrainingMenuRow, -1, true);
  if (in.escape() || (in.select() && gTrainingMenuRow == 5)) {
    goToPage(1, controls, n);
    return;
  }
  // The rows overwrite the sled tuning only while the tuning terminal is the current row; on the
  // other controls gSledTuning keeps its values.
  if (gTrainingMenuRow == 0) applyTrainingTuningRows();
  if (in.select() && gTrainingMenuRow == 2 && gTuningConfigNameEntry != nullptr) {
    if (storeTrainingTuning(gTuningConfigNameEntry->Text())) playMenuSound(6);
  } else if (in.select() && gTrainingMenuRow == 3) {
    // With nothing selected rowChoice gives -1, which removeTrainingTuning refuses, so no sound is
    // played.
    if (removeTrainingTuning(rowChoice(gTuningConfigTerminal, 0))) playMenuSound(6);
  }
  // Runs after the rows are applied and before the redraw, so that the bars' visible flags match
  // this frame's tuning.
  showTrainingRatings();
  if (!draws()) return;
  redrawOlderPage(controls, n);
  if (gTuningDescriptionList != nullptr) gTuningDescriptionList->Redraw();
  const int32_t model = gSledTuning.getModel();
  if (model >= 0 && model < 3 && gTuningModelPictures[model] != nullptr) gTuningModelPictures[model]->Redraw();
  for (auto& column : gTuningBars) {
    for (Image* bar : column) {
      if (bar != nullptr) bar->Redraw();
    }
  }
}

void plainTabPage() {
  AbstractControl* controls[] = {gPageBackButton};
  const OlderPageInput in = runOlderPageInput(controls, 1, &gTrainingMenuRow, -1, false);
  // The back button is the only control, so a select needs no test of the row.
  if (in.escape() || in.select()) goToPage(1, controls, 1);
  if (draws()) redrawOlderPage(controls, 1);
}

void setupPage() {
  AbstractControl* controls[] = {gTrainingSetupTerminal, gControls != nullptr ? gControls->start.get() : nullptr,
                                 gPageBackButton};
  constexpr int16_t n = 3;
  const OlderPageInput in = runOlderPageInput(controls, n, &gTrainingMenuRow, -1, false);
  if (in.escape() || (in.select() && gTrainingMenuRow == 2)) {
    goToPage(1, controls, n);
    return;
  }
  // A refused start falls through and the page stays up; a successful one returns before drawing,
  // because the menus have been left for the race.
  if (in.select() && gTrainingMenuRow == 1 && startTrainingFromMenu()) {
    leaveOlderPage(controls, n, &gTrainingMenuRow);
    return;
  }
  if (draws()) redrawOlderPage(controls, n);
}

// The set-up rows into the training settings.
void takeSetupRows() {
  ConfigTerminal* t = gTrainingSetupTerminal;
  if (t == nullptr) return;
  const ConfigOption* venue = t->GetOption(0);
  if (venue != nullptr && venue->selected >= 0) {
    std::snprintf(gGameSettings.training_venue, sizeof gGameSettings.training_venue, "%s",
                  venueKeyFromName(venue->SelectedText(), true));
  }
  const ConfigOption* laps = t->GetOption(1);
  if (laps != nullptr && laps->selected >= 0) {
    gGameSettings.training_laplimit = static_cast<int16_t>(lapCountFromText(laps->SelectedText()));
  }
  const int16_t tuning = rowChoice(t, 2);
  if (tuning >= 0 && tuning < gTuningPresetCount) gGameSettings.tuning_selection = tuning;
  const int16_t riders = rowChoice(t, 3);
  if (riders >= 0) {
    // The ghost choice, 8, means a race of two. Any other choice is one less than the number of
    // racers, so choice 0 gives 1 and choice 7 gives 8.
    gGameSettings.ghost_mode = riders == kGhostChoice ? 1 : 0;
    gGameSettings.training_maxplayers = static_cast<int16_t>(riders == kGhostChoice ? 2 : riders + 1);
  }
  const int16_t difficulty = rowChoice(t, 4);
  if (difficulty >= 0) gGameSettings.training_difficulty = difficulty;
}

}  // namespace

void applyTrainingTuningRows() {
  ConfigTerminal* t = gTuningTerminal;
  if (t == nullptr) return;
  const int16_t v[6] = {rowChoice(t, 0), rowChoice(t, 1), rowChoice(t, 2),
                        rowChoice(t, 3), rowChoice(t, 4), rowChoice(t, 5)};
  if (v[0] >= 0) gSledTuning.setModel(v[0]);
  if (v[1] >= 0) gSledTuning.setLugHeight(v[1]);
  if (v[2] >= 0) gSledTuning.setStuds(v[2]);
  if (v[3] >= 0) gSledTuning.setFrontCouple(v[3]);
  if (v[4] >= 0) gSledTuning.setStabilizerStiffness(v[4]);
  if (v[5] >= 0) gSledTuning.setClutch(v[5]);
  // The factors are computed once, after all six parts are set, so they never mix old and new
  // parts.
  gSledTuning.computeFactors();
}

void showTrainingRatings() {
  const float ratings[6] = {gSledTuning.getTopSpeed(),  gSledTuning.getAcceleration(),
                            gSledTuning.getSteeringRating(), gSledTuning.getSnowLift(),
                            gSledTuning.getStability(), gSledTuning.getTraction()};
  for (int i = 0; i < 6; ++i) {
    if (gTuningRatingPictures[i] != nullptr) gTuningRatingPictures[i]->visible = 1;
    for (auto& column : gTuningBars) {
      if (column[i] != nullptr) column[i]->visible = ratings[i] >= static_cast<float>(i) / 5.0f ? 1 : 0;
    }
  }
}

bool storeTrainingTuning(const char* name) {
  if (name == nullptr || name[0] == '\0') return false;
  char cut[kTuningNameLength + 1] = {};
  // The zero-filled buffer has one byte more than the 16 copied, so the name is always terminated.
  // Cutting comes before the comparison so that a longer name whose first 16 characters match a
  // fixed preset's name is refused too.
  std::memcpy(cut, name, strnlen(name, kTuningNameLength));
  for (int32_t i = 0; i < kFactoryPresets && i < gTuningPresetCount; ++i) {
    if (std::strcmp(gTuningPresets[i].name, cut) == 0) return false;
  }
  const SledTuning& s = gSledTuning;
  return storeTuningPreset(cut, s.getModel(), s.getLugHeight(), s.getStuds(), s.getFrontCouple(),
                           s.getStabilizerStiffness(), s.getClutch()) >= 0;
}

bool removeTrainingTuning(int32_t choice) {
  const int32_t preset = kFactoryPresets + choice;
  // Choice 0 is preset 3; with five presets choices 0 and 1 are valid and 2 is refused. The test
  // for a negative choice protects the fixed presets, since -1 would otherwise reach preset 2.
  if (choice < 0 || preset >= gTuningPresetCount) return false;
  removeTuningPreset(preset);
  return true;
}

// Takes the rows into the settings first, so they stay changed even when a later check refuses the
// start. The checks run before the tuning is applied and the race begun; true means the race was
// started.
bool startTrainingFromMenu() {
  takeSetupRows();
  const GameSettings& s = gGameSettings;
  // bestRaceFileExists takes the position of the lap count among 1, 3, 5 and 9, so 5 laps become
  // 2. The result matters only for a ghost race, which needs a recorded best race.
  const int16_t laps = static_cast<int16_t>(s.training_laplimit == 1 ? 0 : s.training_laplimit == 3 ? 1
                                            : s.training_laplimit == 5 ? 2 : s.training_laplimit == 9 ? 3 : -1);
  if (s.ghost_mode != 0 && !bestRaceFileExists(s.training_venue, laps)) return false;
  if (findLevelName(s.training_venue) < 0) return false;
  setLevelFolderPath(s.training_venue);
  if (!validateLevelArchive(s.training_venue, 0, nullptr, false)) return false;
  applyTuningConfiguration(s.tuning_selection);
  startTrainingRaceFromMenu(s.ghost_mode != 0);
  return true;
}

void runTrainingMenu() {
  makeControls();
  switch (gTrainingMenuPage) {
    case 2: trainingTuningPage(); break;
    case 3:
    case 4: plainTabPage(); break;
    case 5: setupPage(); break;
    // Any other page number is put back to 1, so a stray value ends at the tabs.
    default: gTrainingMenuPage = 1; tabsPage(); break;
  }
  if (draws()) queueFrontEndPicture(52, gGameViewPort.width / 2 - 128, 73);
}

// Deleting the struct frees its buttons through their unique_ptrs. The null pointer makes the next
// runTrainingMenu build them anew, and the reset page and row make it open at the tabs with
// nothing selected.
void releaseTrainingMenu() {
  delete gControls;
  gControls = nullptr;
  gTrainingMenuPage = 1;
  gTrainingMenuRow = -1;
}

// The game set-up menu's tuning page: sled model and five tuning options applied at once to the sled
// tuning, the six handling ratings as bars, and the named tuning configurations with save and delete.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "game/frontend/config_terminal.h"
#include "game/frontend/game_setup_menu.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/option_rows.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/text_controls.h"
#include "game/input/keyboard_chars.h"
#include "game/settings/game_settings.h"
#include "game/settings/menu_string_table.h"
#include "game/settings/sled_model_number.h"
#include "game/settings/sled_tuning.h"
#include "game/settings/tuning_presets.h"
#include "game/shell/display_modes.h"
#include "game/shell/engine_setup.h"

// The page's rows hold the choices, and readTuningRows copies them into gSledTuning and
// gSledModelNumber, so whatever the rows show becomes the sled's tuning. buildPage creates the
// controls and loads the stored configuration; it has to run before update, which places the
// rating covers from the base point set there. handleEvent passes keys to the controls and carries
// out the load, save, delete and back actions. update brings the configuration row, buttons, bars
// and pictures into line with the presets, the settings and the sled. Both share
// gTuningConfigEdited and gGameSettings.tuning_selection, which must agree with the row or update
// loads the stored configuration again.
GameSetupTuningHandler gGameSetupTuningHandler;
GameSetupTuningTabHandler gGameSetupTuningTabHandler;
// Nonzero while the rows or the name may differ from the stored configuration. It makes saving
// possible and deleting impossible, and it stops update from copying the rows into the sled.
uint8_t gTuningConfigEdited = 0;

namespace {

constexpr int16_t kConfigNameMaxLength = 17;
constexpr int kTuningRowCount = 6;
constexpr int kRatingCount = 6;

// The count is needed because a row may use fewer than three choices: the studs row has two, which
// leaves its third pointer null.
struct TuningRowText {
  const char* title;
  const char* choices[3];
  int count;
};
// The position here is the row id, and the setter table in readTuningRows and the value array in
// applyConfiguration follow the same order; a row moved in one must move in all three. The
// choice's index itself is what reaches the sled, so studs "On" is 0 and "Off" is 1.
const TuningRowText kTuningRowTexts[kTuningRowCount] = {
    {"TrainingTuningModel", {"TrainingTuningM440", "TrainingTuningM600", "TrainingTuningM800"}, 3},
    {"TrainingTuningLug", {"TrainingTuning1Inch", "TrainingTuning1_5Inch", "TrainingTuning2Inch"}, 3},
    {"TrainingTuningStuds", {"TrainingTuningOn", "TrainingTuningOff"}, 2},
    {"TrainingTuningCouple", {"TrainingTuning2Inch", "TrainingTuning5Inch", "TrainingTuning10Inch"}, 3},
    {"TrainingTuningStabilizer", {"TrainingTuningSoft", "TrainingTuningMedium", "TrainingTuningHard"}, 3},
    {"TrainingTuningClutch", {"TrainingTuningPack1", "TrainingTuningPack2", "TrainingTuningPack3"}, 3},
};
// The order matches the ratings array in update and the bar pictures built from kBarFront0,
// kBarCover0 and kBarBack0.
const char* const kRatingKeys[kRatingCount] = {"TrainingTuningTopSpeed", "TrainingTuningAcceleration",
                                               "TrainingTuningSteering", "TrainingTuningSnowLift",
                                               "TrainingTuningStability", "TrainingTuningTraction"};

// The page's base point, fixed when it is built.
int32_t gBaseX = 0;
int32_t gBaseY = 165;

ConfigTerminal* tuningRows(MenuPage* page) { return pageControl<ConfigTerminal>(page, kTuningRows); }
ConfigTerminal* configRow(MenuPage* page) { return pageControl<ConfigTerminal>(page, kConfigRow); }
EditControl* configName(MenuPage* page) { return pageControl<EditControl>(page, kConfigName); }

// Returns -1 when the terminal or its row is missing, so callers need only test for a negative
// index.
int16_t chosenConfiguration(MenuPage* page) {
  ConfigTerminal* terminal = configRow(page);
  const ConfigOption* row = terminal != nullptr ? terminal->GetOption(0) : nullptr;
  return row != nullptr ? row->selected : -1;
}

// SetDepth takes the float's bit pattern in an integer, so the bits are copied and not converted:
// -50.0f is passed as 0xC2480000. A plain cast would give a different number.
void setImageDepth(Image* image, float depth) {
  uint32_t raw = 0;
  std::memcpy(&raw, &depth, sizeof raw);
  if (image != nullptr) image->SetDepth(raw);
}

// One of the localized default configuration names (a field width's padding does not count).
bool isDefaultName(const char* name) {
  // Both sides are trimmed before the comparison, so padding on either one cannot hide a match.
  const std::string shown = withoutTrailingBlanks(name);
  for (const char* key : {"TuningDflt440", "TuningDflt600", "TuningDflt800"}) {
    if (withoutTrailingBlanks(getMenuString(key)) == shown) return true;
  }
  return false;
}

// Both button tests depend on this: an empty name, a default name or a missing edit control allows
// neither saving nor deleting.
bool ownName(MenuPage* page) {
  const EditControl* name = configName(page);
  return name != nullptr && name->Text()[0] != '\0' && !isDefaultName(name->Text());
}

// Rows 0 to 5 into the sled tuning.
void readTuningRows(MenuPage* page) {
  ConfigTerminal* terminal = tuningRows(page);
  if (terminal == nullptr) return;
  // Indexed by row id, so the order must stay that of kTuningRowTexts.
  void (SledTuning::*const setters[kTuningRowCount])(int32_t) = {
      &SledTuning::setModel,        &SledTuning::setLugHeight,          &SledTuning::setStuds,
      &SledTuning::setFrontCouple,  &SledTuning::setStabilizerStiffness, &SledTuning::setClutch};
  for (int16_t n = 0; n < kTuningRowCount; ++n) {
    const ConfigOption* row = terminal->FindOption(n);
    // A row that is missing or has nothing selected leaves the sled's earlier value in place.
    if (row != nullptr && row->selected >= 0) (gSledTuning.*setters[n])(row->selected);
  }
  // The model choice counts from 0 and the model number from 1: the second choice, index 1, gives
  // number 2.
  gSledModelNumber = gSledTuning.getModel() + 1;
}

// Loads preset n into the name field and the rows, then lets readTuningRows carry the rows to the
// sled. An index outside the table changes nothing, which is why callers may pass 0 when no
// presets exist.
void applyConfiguration(MenuPage* page, int32_t n) {
  if (n < 0 || n >= gTuningPresetCount) return;
  const TuningPreset& preset = gTuningPresets[n];
  if (EditControl* name = configName(page)) name->SetText(preset.name);
  // Listed by row id, like kTuningRowTexts.
  const int32_t values[kTuningRowCount] = {preset.model,       preset.lugHeight,           preset.studs,
                                           preset.frontCouple, preset.stabilizerStiffness, preset.clutch};
  if (ConfigTerminal* terminal = tuningRows(page)) {
    for (int16_t r = 0; r < kTuningRowCount; ++r) selectClamped(terminal->FindOption(r), values[r]);
    terminal->needsRedraw = 1;
  }
  // Must follow the selections above, because the sled takes its values from the rows and not from
  // the preset directly.
  readTuningRows(page);
}

void setConfigChoices(MenuPage* page, int32_t count, int32_t selected) {
  ConfigTerminal* terminal = configRow(page);
  ConfigOption* row = terminal != nullptr ? terminal->GetOption(0) : nullptr;
  if (row == nullptr) return;
  // buildPage appends kTuningPresetCapacity blank choices once, and this only sets how many of
  // them count, so it must not exceed that number.
  row->choiceCount = static_cast<int16_t>(count < 0 ? 0 : count > kTuningPresetCapacity ? kTuningPresetCapacity : count);
  // Cleared first so that an index from the old count cannot remain if selectClamped selects
  // nothing.
  row->selected = -1;
  selectClamped(row, selected);
  terminal->needsRedraw = 1;
}

// Stores the sled's current tuning under the name in the edit field. The values come from
// gSledTuning, which handleEvent has refreshed from the rows before it calls this.
void saveConfiguration(MenuPage* page) {
  gTuningConfigEdited = 0;
  const EditControl* name = configName(page);
  if (name == nullptr) return;
  const SledTuning& t = gSledTuning;
  const int result = storeTuningPreset(name->Text(), t.getModel(), t.getLugHeight(), t.getStuds(), t.getFrontCouple(),
                                       t.getStabilizerStiffness(), t.getClutch());
  if (result != 0) return;
  // The row and the setting get the same index, the last one, so the next update sees no
  // difference and does not load a configuration over the rows.
  setConfigChoices(page, gTuningPresetCount, gTuningPresetCount - 1);
  gGameSettings.tuning_selection = gTuningPresetCount - 1;
}

void deleteConfiguration(MenuPage* page) {
  gTuningConfigEdited = 0;
  // Read before the removal, while the index still matches the table.
  const int16_t removed = chosenConfiguration(page);
  if (removed < 0) return;
  removeTuningPreset(removed);
  // The entry before the removed one becomes the choice: removing 3 selects 2, while removing 0
  // selects the new entry 0.
  const int32_t next = removed > 0 ? removed - 1 : 0;
  setConfigChoices(page, gTuningPresetCount, next);
  gGameSettings.tuning_selection = next;
  applyConfiguration(page, next);
}

// Shows the picture whose offset equals the row, so row 3 shows kExplanation0 + 3 and hides the
// rest. Row 0, the model, has no explanation, and -1 hides them all.
void showExplanation(MenuPage* page, int16_t row) {
  for (int16_t i = 0; i < kTuningRowCount; ++i) {
    if (AbstractControl* image = page->findControl(static_cast<uint16_t>(kExplanation0 + i))) {
      image->visible = (row >= 1 && row <= 5 && i == row) ? 1 : 0;
    }
  }
}

}  // namespace

// Gives the part of the bar to hide: a rating of 1 gives 0, a rating of 0 the whole length, and
// 0.25 three quarters of it, with the fraction cut off.
int32_t ratingCoverLength(float rating) {
  return static_cast<int32_t>(static_cast<float>(kRatingBarLength) - static_cast<float>(kRatingBarLength) * rating);
}

// Saving and deleting test the edited mark in opposite ways, so at most one of the two buttons is
// usable at a time.
bool tuningSaveUsable() { return gTuningConfigEdited != 0 && ownName(tuningPage()); }
bool tuningDeleteUsable() { return gTuningConfigEdited == 0 && ownName(tuningPage()); }

void GameSetupTuningHandler::buildPage(Menu* menu) {
  const int32_t W = gScreen.width;
  // Centres a 440-wide layout: a 640-wide screen gives 100.
  gBaseX = W / 2 - 220;
  gBaseY = 165;
  const int32_t X = gBaseX, Y = gBaseY;
  // A control that could not be allocated is skipped here, which is why the code that uses
  // controls later tests for null.
  auto add = [&](uint16_t key, AbstractControl* control) {
    if (control != nullptr) menu->addControl(kTuningTab, key, control, this);
  };
  auto s16 = [](int32_t v) { return static_cast<int16_t>(v); };
  // The two lists stay inside their frames (pictures 116 and 106, 256 x 128 at (X - 17, Y - 15) and
  // (X + 248, Y - 15)): the software renderer fills a text port's whole area with its black ground.
  if (auto* names = new (std::nothrow) ScrollTextTerminal(s16(X + 116), s16(Y), 120, 104, 0, 0, 0, 0, 0, 0)) {
    // A blank string follows each name, spreading the six names over twelve entries beside bars
    // set 16 apart.
    for (const char* key : kRatingKeys) {
      names->AddString(getMenuString(key));
      names->AddString(" ");
    }
    add(kRatingNames, names);
  }
  if (auto* rows = new (std::nothrow) ConfigTerminal(s16(X + 253), s16(Y - 1), 250, 96, 0, 0, 0)) {
    rows->active = 1;
    for (int16_t n = 0; n < kTuningRowCount; ++n) {
      ConfigOption* row = appendOptionRow(rows, n, kTuningRowTexts[n].title);
      appendLocalizedChoices(row, kTuningRowTexts[n].choices, kTuningRowTexts[n].count);
      // A starting choice for every row; it stays in force when there is no preset for
      // applyConfiguration to load.
      if (row != nullptr) row->Select(0);
    }
    add(kTuningRows, rows);
  }
  if (auto* config = new (std::nothrow) ConfigTerminal(s16(X - 6), s16(Y - 40), 284, 16, 0, 0, 0)) {
    config->active = 1;
    ConfigOption* row = appendOptionRow(config, 0, "TuningConfig");
    // The choices stay blank because the name is shown by the edit control, which lies over the
    // right part of this row.
    for (int i = 0; i < kTuningPresetCapacity; ++i) appendChoice(row, "");
    add(kConfigRow, config);
  }
  auto image = [&](uint16_t key, int32_t number, int32_t x, int32_t y, int16_t w, int16_t h, float depth, bool shown) {
    auto* picture = new (std::nothrow) Image(number, s16(x), s16(y), w, h, 1);
    if (picture == nullptr) return;
    // A depth of 0 means that the picture keeps the depth it was constructed with.
    if (depth != 0.0f) setImageDepth(picture, depth);
    picture->visible = shown ? 1 : 0;
    add(key, picture);
  };
  // The three model pictures share one place; update leaves visible only the one for the sled's
  // model.
  for (int i = 0; i < 3; ++i) image(static_cast<uint16_t>(kModelPicture0 + i), 113 + i, X + 30, Y + 93, 256, 128, -50.0f, true);
  for (int i = 0; i < 6; ++i) image(static_cast<uint16_t>(kExplanation0 + i), 107 + i, X + 27, Y + 105, 128, 128, 0.0f, false);
  for (int i = 0; i < kRatingCount; ++i) {
    image(static_cast<uint16_t>(kBarFront0 + i), 88 + i, X - 8, Y + 16 * i + 1, 128, 128, -10.0f, true);
    // The cover's depth lies between those of the front and back pictures at the same place. It is
    // the only one of the three that update moves and resizes.
    image(static_cast<uint16_t>(kBarCover0 + i), 100 + i, X - 8, Y + 16 * i + 1, 128, 128, -50.0f, true);
    image(static_cast<uint16_t>(kBarBack0 + i), 94 + i, X - 8, Y + 16 * i + 1, 128, 128, -95.0f, true);
  }
  if (auto* remove = new (std::nothrow) OverlayButton(120, 121, 122, s16(X + 280), s16(Y - 43), 84, 24)) {
    // State 1 marks the button unusable; update sets 0 once the action is possible.
    remove->state = 1;
    add(kDeleteButton, remove);
  }
  if (auto* save = new (std::nothrow) OverlayButton(117, 118, 119, s16(X + 360), s16(Y - 43), 84, 24)) {
    save->state = 1;
    add(kSaveButton, save);
  }
  image(32, 116, X - 17, Y - 15, 256, 128, 0.0f, true);
  image(33, 106, X + 248, Y - 15, 256, 128, 0.0f, true);
  if (auto* name = new (std::nothrow) EditControl(s16(X + 118), s16(Y - 39), 156, 16, 0)) {
    name->editFocus = 0;
    add(kConfigName, name);
  }
  addPageBackButton(menu, kTuningTab, kTuningBack, this);
  gTuningConfigEdited = 0;
  MenuPage* page = menu->findPage(kTuningTab);
  // The page is built at start-up: the configuration the player chose last time is the sled's tuning
  // from then on, and the file keeps its values.
  const int32_t last = gTuningPresetCount - 1;
  // std::clamp needs an upper bound not below the lower one, so an empty table is handled apart. A
  // stored selection of 7 with four presets becomes 3.
  const int32_t chosen = last >= 0 ? std::clamp(gGameSettings.tuning_selection, 0, last) : 0;
  setConfigChoices(page, gTuningPresetCount, chosen);
  applyConfiguration(page, chosen);
}

// Runs in a fixed order: rows to sled, key to the control, key to the name, then the action for
// Enter. The edited mark set in the earlier steps decides which action is possible.
void GameSetupTuningHandler::handleEvent(MenuPage* page, uint16_t controlKey, bool pressed, uint8_t key) {
  // While the edited mark is set, update skips this copy, so a row stepped further down reaches
  // the sled on the next call.
  readTuningRows(page);
  const bool select = pressed && key == kKeyCodeEnter;
  EditControl* name = configName(page);
  AbstractControl* control = page->findControl(controlKey);
  const uint32_t now = menuMilliseconds();
  // The name field is left out because it gets the key below with its length limit; otherwise it
  // would handle the same key twice.
  if (control != nullptr && pressed && control != name) {
    uint8_t typing = 0, change = 0;
    control->HandleKey(key, 0, typing, now, change);
    // A tuning row stepped by the arrow keys is a change as much as one stepped by a click.
    if (change && controlKey == kTuningRows) gTuningConfigEdited = 1;
  }
  if (name != nullptr) name->editFocus = controlKey == kConfigRow ? 1 : 0;
  // Has to come before the switch: Enter on the unchanged configuration row saves only if
  // tuningSaveUsable already sees the mark.
  if (select && (controlKey == kConfigName || controlKey == kConfigRow)) gTuningConfigEdited = 1;
  // The name is handed the key whichever control the event is for, after editFocus has been set
  // for this event.
  if (pressed && name != nullptr) {
    uint8_t typing = 0, change = 0;
    name->HandleKey(key, kConfigNameMaxLength, typing, now, change);
    if (change) gTuningConfigEdited = 1;
  }
  if (controlKey == kTuningRows) {
    ConfigTerminal* rows = tuningRows(page);
    showExplanation(page, rows != nullptr ? rows->selectedRow : -1);
  }
  if (select) {
    switch (controlKey) {
      case kTuningRows: gTuningConfigEdited = 1; break;
      case kConfigRow: {
        const int16_t chosen = chosenConfiguration(page);
        // Enter on the configuration already in use saves it under the name shown; a different
        // choice is loaded instead and replaces the current rows.
        if (chosen == gGameSettings.tuning_selection) {
          if (tuningSaveUsable()) saveConfiguration(page);
          else if (tuningDeleteUsable()) gTuningConfigEdited = 0;
        } else if (chosen >= 0) {
          gTuningConfigEdited = 0;
          applyConfiguration(page, chosen);
          gGameSettings.tuning_selection = chosen;
        }
        break;
      }
      case kDeleteButton:
        if (tuningDeleteUsable()) deleteConfiguration(page);
        break;
      case kSaveButton:
        if (tuningSaveUsable()) saveConfiguration(page);
        break;
      // Returns at once, so the page is not touched after onBack.
      case kTuningBack: page->owner->onBack(); return;
      default: break;
    }
  }
  updateSledChoice();
}

void GameSetupTuningTabHandler::update(MenuPage* page) {
  if (page == nullptr) return;
  EditControl* name = configName(page);
  // Focus is dropped here and given back by handleEvent while the configuration row is the current
  // control.
  if (name != nullptr) name->editFocus = 0;
  ConfigTerminal* config = configRow(page);
  ConfigOption* configChoice = config != nullptr ? config->GetOption(0) : nullptr;
  // Configurations stored or removed elsewhere (the single-play page, a configuration file) show at
  // once, and a selection past the end follows the count: a row that can never select it would apply
  // the configuration again every frame and undo every change.
  const int32_t count = gTuningPresetCount;
  if (configChoice != nullptr && configChoice->choiceCount != count) setConfigChoices(page, count, configChoice->selected);
  if (gGameSettings.tuning_selection >= count) gGameSettings.tuning_selection = count > 0 ? count - 1 : 0;
  if (gGameSettings.tuning_selection < 0) gGameSettings.tuning_selection = 0;
  // The stored selection wins: a row that differs from it is set back and that preset is loaded,
  // which also overwrites the tuning rows.
  if (configChoice != nullptr && count > 0 && configChoice->selected != gGameSettings.tuning_selection) {
    selectClamped(configChoice, gGameSettings.tuning_selection);
    applyConfiguration(page, gGameSettings.tuning_selection);
  }
  if (!gTuningConfigEdited) readTuningRows(page);
  if (auto* save = pageControl<OverlayButton>(page, kSaveButton)) save->state = tuningSaveUsable() ? 0 : 1;
  if (auto* remove = pageControl<OverlayButton>(page, kDeleteButton)) remove->state = tuningDeleteUsable() ? 0 : 1;
  const SledTuning& t = gSledTuning;
  // Keep this in the order of kRatingKeys, since the index also picks the bar's cover.
  const float ratings[kRatingCount] = {t.getTopSpeed(),  t.getAcceleration(), t.getSteeringRating(),
                                       t.getSnowLift(),  t.getStability(),    t.getTraction()};
  for (int i = 0; i < kRatingCount; ++i) {
    auto* cover = pageControl<Image>(page, static_cast<uint16_t>(kBarCover0 + i));
    if (cover == nullptr) continue;
    const int32_t d = ratingCoverLength(ratings[i]);
    // The cover's right edge stays at gBaseX + 110 whatever its width: with d = 30 it runs from
    // +80 to +110. A better rating therefore uncovers the bar from the left.
    cover->Move(static_cast<int16_t>(gBaseX - d + 110), static_cast<int16_t>(gBaseY + 16 * i + 3));
    cover->width = static_cast<int16_t>(d);
    cover->SetWidth(d);
  }
  // Hidden on each update, so an explanation stays visible only as long as handleEvent shows it
  // again.
  showExplanation(page, -1);
  const int32_t model = gSledTuning.getModel();
  for (int i = 0; i < 3; ++i) {
    if (AbstractControl* picture = page->findControl(static_cast<uint16_t>(kModelPicture0 + i))) {
      picture->visible = i == model ? 1 : 0;
    }
  }
  updateSledChoice();
}

// The championship's next-race page (screen 10): the race's venue with its preview, laps, weather,
// sled set-up and round, its description, start and retire with the retire dialog; and what the
// race reads of the season (the computer riders from the standings, the sled of the race).
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "game/frontend/champ_menus.h"
#include "game/frontend/championship.h"
#include "game/frontend/config_terminal.h"
#include "game/frontend/dialogs.h"
#include "game/frontend/level_selection.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/single_play_menu.h"
#include "game/frontend/text_controls.h"
#include "game/frontend/venue_names.h"
#include "game/input/keyboard_chars.h"
#include "game/race/race_setup.h"
#include "game/race/race_start.h"
#include "game/settings/game_settings.h"
#include "game/settings/menu_string_table.h"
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

// Shows the current race of the championship and starts it. fillChampNextPage copies the race's
// venue, laps, weather and rider count into gTrainingRaceParams and selects the matching rows;
// startRace adds the remaining parameters and calls InitNewGame, so the page must be filled before
// a race starts. Leaving goes through the retire dialog, whose yes handler returns to screen 9.
// The last two functions answer the race's questions from the same current championship.
ChampNextHandler gChampNextHandler;
ChampNextTabHandler gChampNextTabHandler;

namespace {

// The order matters: fillChampNextPage maps 1, 3, 5 and 9 laps to choices 0 to 3.
const char* const kDurationKeys[] = {"TrainingSetup1Laps", "TrainingSetup3Laps", "TrainingSetup5Laps",
                                     "TrainingSetup9Laps"};
// The race's conditions value is used directly as the index here, and its sled value as the index
// into kTuningKeys, so neither list can be reordered on its own.
const char* const kWeatherKeys[] = {"TrainingSetupWeatherNone", "TrainingSetupWeatherMedium",
                                    "TrainingSetupWeatherRough"};
const char* const kTuningKeys[] = {"TuningDflt440", "TuningDflt600", "TuningDflt800"};

ConfigTerminal* terminal() { return dynamic_cast<ConfigTerminal*>(champControl(gChampNextMenu, kChampNextTerminal)); }

ConfigOption* row(int16_t id) {
  ConfigTerminal* t = terminal();
  return t != nullptr ? t->FindOption(id) : nullptr;
}

ConfigOption* newRow(ConfigTerminal* t, int16_t id, const char* titleKey) {
  return t->AppendOption(id, getMenuString(titleKey));
}

void addChoices(ConfigOption* option, const char* const* keys, int count) {
  // Accepting null lets buildPage pass the result of newRow straight in.
  if (option == nullptr) return;
  for (int i = 0; i < count; ++i) option->AddChoice(option->choiceCount, getMenuString(keys[i]));
}

bool usedLevelName(const char* name) { return name[0] != '\0' && std::strcmp(name, kEmptyLevelName) != 0; }

// The venue row: every scanned level shown by its display name (added once), the race's venue chosen.
void chooseVenue(const char* venue) {
  ConfigOption* venues = row(kChampRowVenue);
  if (venues == nullptr) return;
  // The choices are added on the first call and kept, since choiceCount is no longer zero after
  // that.
  if (venues->choiceCount == 0) {
    for (const auto& name : gLevelNames) {
      if (usedLevelName(name)) venues->AddChoice(venues->choiceCount, venueKeyFromName(name, false));
    }
  }
  // Counts used names only, as the loop that added the choices does. With the names A, unused, B,
  // the venue B is choice 1, not 2.
  int16_t choice = 0;
  for (const auto& name : gLevelNames) {
    if (!usedLevelName(name)) continue;
    // The match ignores case, and the level list's own spelling is what goes into the race
    // parameters. The buffer is zeroed first and one byte is held back, so the name stays
    // terminated. Without a match, the selection and the parameters keep their earlier values.
    if (strncasecmp(name, venue, kLevelNameSize) == 0) {
      venues->Select(choice);
      std::memset(gTrainingRaceParams.venue, 0, sizeof gTrainingRaceParams.venue);
      std::memcpy(gTrainingRaceParams.venue, name, strnlen(name, sizeof gTrainingRaceParams.venue - 1));
      return;
    }
    ++choice;
  }
}

// The level selection with this page's preview (the single-play page keeps its own).
void previewVenue(const char* venue) {
  Image* previous = gLevelPreviewImages[0];
  gLevelPreviewImages[0] = dynamic_cast<Image*>(champControl(gChampNextMenu, kChampNextPreview));
  const std::string path = std::string("LEVELS\\") + venue;
  selectLevel(0, 0, path.c_str());
  gLevelPreviewImages[0] = previous;
  if (ConfigOption* weather = row(kChampRowWeather)) weather->enabled = gPreLevelFlag == 0 ? 1 : 0;
}

void closeRetireDialog(AbstractDialog*) { closeCurrentDialog(); }

// Nothing of the season is erased here. The refreshed main page looks at the saved slot again and
// offers Continue accordingly.
void retire(AbstractDialog*) {
  gGameScreen = 9;
  refreshChampMainPage();
  gGameSubPage = 0;
  gGameRow = 0;
  closeCurrentDialog();
}

void startRace(MenuPage* page) {
  const ChampionshipRace* race = gChampionshipSet.getUserProgress()->getCurrentChampionship()->getCurrentRace();
  // The checks from here to the archive validation return before the menu is left, so a race that
  // cannot be started keeps the player on this page.
  if (race == nullptr || race->circuit < 0 || race->circuit >= kMaxExtLevels) return;
  const char* venue = gVenueTable[race->circuit].name;
  if (findLevelName(venue) < 0) return;
  setLevelFolderPath(venue);
  if (!validateLevelArchive(venue, 0, nullptr, false)) return;
  gGameRow = 0;
  if (AbstractControl* start = page->findControl(kChampNextStart)) start->highlight = 0;
  playMenuSound(89);
  gSkipMenuDraw = 1;
  // Marks a local race with neither replay nor network play, and leaves the menu. The ghost
  // setting is switched off as well.
  gSinglePlayerRace = 1;
  gReplayPlaying = 0;
  gNetworkGame = 0;
  gMenuActive = 0;
  gGameSettings.ghost_mode = 0;
  // Only the parameters this page does not show are reset here; venue, laps, weather and player
  // count stay as fillChampNextPage set them.
  RaceParams& p = gTrainingRaceParams;
  p.timeLimit = 0;
  p.scoreLimitChoice = 0;
  p.teamMode = 0;
  std::memset(p.unused21, 0, sizeof p.unused21);
  p.raceStyle = 0;
  p.finishTimeoutChoice = 0;
  p.isSet = 1;
  // Comes last, once the flags and parameters for the new race are written.
  InitNewGame();
}

}  // namespace

ChampNext::~ChampNext() {
  // The shared preview slot must not keep pointing at an image that goes away with this menu. This
  // runs ahead of the base class destructor, while the control can still be looked up; another
  // page's image in the slot is left alone.
  if (gLevelPreviewImages[0] != nullptr && gLevelPreviewImages[0] == champControl(this, kChampNextPreview)) {
    gLevelPreviewImages[0] = nullptr;
  }
}

void ChampNext::build() {
  addTab(0, 222, 223, &gChampNextTabHandler, 7);
  selectTab(0);
  gChampNextHandler.buildPage(this);
}

void ChampNext::onBack() {
  // The screen does not change yet: only the dialog's yes handler goes back to the main page.
  ShowChampRetireDialog();
  gGameSubPage = 0;
  gGameRow = 0;
  playMenuSound(89);
}

void ChampNextHandler::buildPage(Menu* menu) {
  const int32_t W = gScreen.width, VW = gGameViewPort.width, VH = gGameViewPort.height;
  // Five rows of 16: two pixels more than 80 keep the last row's text off the bottom frame line, with
  // the gap the rows above keep to their dividing lines.
  auto* t = new (std::nothrow) ConfigTerminal(static_cast<int16_t>(W / 2 - 62), 104, 306, 82, 1, 1, 0);
  if (t != nullptr) {
    // The rows are for display: the season decides their values, and fillChampNextPage selects
    // them.
    t->active = 0;
    newRow(t, kChampRowVenue, "TrainingSetupVenue");
    addChoices(newRow(t, kChampRowDuration, "TrainingSetupDuration"), kDurationKeys, 4);
    addChoices(newRow(t, kChampRowWeather, "TrainingSetupWeather"), kWeatherKeys, 3);
    addChoices(newRow(t, kChampRowTuning, "TuningConfigSetting"), kTuningKeys, 3);
    // The round row gets one blank choice, whose text fillChampNextPage replaces for the race at
    // hand.
    if (ConfigOption* round = newRow(t, kChampRowRound, "ChampRound")) round->AddChoice(0, "");
    menu->addControl(0, kChampNextTerminal, t, this);
  }
  if (auto* preview = new (std::nothrow) Image(74, static_cast<int16_t>(W / 2 - 238), 108, 170, 128, 1)) {
    menu->addControl(0, kChampNextPreview, preview, this);
  }
  addChampList(menu, this, kChampNextDescription, W / 2 - 238, 266, 476, 150);
  addChampButton(menu, this, 5, 267, 267, 267, VW / 2 - 238, 234, 256, 32, true);
  addChampButton(menu, this, 6, 268, 268, 268, VW / 2 + 18, 234, 256, 32, true);
  // Retire and start sit where the main page has back and start; the middle place stays empty.
  addChampButton(menu, this, kChampNextRetire, 257, 258, 259, VW / 2 - 235, VH - 42, 150, 39, false);
  addChampButton(menu, this, kChampNextStart, 30, 31, 30, VW / 2 + 85, VH - 42, 150, 39, false);
}

void fillChampNextPage() {
  gChampionshipRace = 1;
  const ChampionshipProgress* c = gChampionshipSet.getUserProgress()->getCurrentChampionship();
  const ChampionshipDefinition* d = c->getDefinition();
  const ChampionshipRace* race = c->getCurrentRace();
  // With no race to show, the rows and the race parameters keep their earlier contents.
  if (d == nullptr || race == nullptr) return;
  // One is added for the player: a season with 5 riders gives a race of 6.
  gTrainingRaceParams.playerCount = static_cast<uint8_t>(d->riderCount() + 1);
  // The race's sled set-up.
  applyTuningConfiguration(race->sled);
  if (ConfigOption* tuning = row(kChampRowTuning)) tuning->Select(static_cast<int16_t>(race->sled));
  if (auto* description = dynamic_cast<ScrollTextTerminal*>(champControl(gChampNextMenu, kChampNextDescription))) {
    description->Clear();
    for (int32_t i = 0; i < race->textCount; ++i) description->AddString(race->text[i]);
    description->firstVisible = 0;
  }
  // A circuit outside the table gives an empty name. It matches no used level, so chooseVenue then
  // changes nothing.
  const char* venue = race->circuit >= 0 && race->circuit < kMaxExtLevels ? gVenueTable[race->circuit].name : "";
  chooseVenue(venue);
  previewVenue(venue);
  gTrainingRaceParams.laps = static_cast<uint8_t>(race->laps);
  if (ConfigOption* duration = row(kChampRowDuration)) {
    // Turns the lap count into a choice number: 5 laps select choice 2. Counts other than 3, 5 and
    // 9 select choice 0.
    duration->Select(race->laps == 3 ? 1 : race->laps == 5 ? 2 : race->laps == 9 ? 3 : 0);
  }
  gTrainingRaceParams.weather = static_cast<uint8_t>(race->conditions);
  if (ConfigOption* weather = row(kChampRowWeather)) weather->Select(static_cast<int16_t>(race->conditions));
  if (ConfigOption* round = row(kChampRowRound)) {
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", c->getRaceIndex() + 1, d->raceCount());
    // The choice is selected before its text is set, because the text goes to the selected one.
    // The third of eight races reads 3/8.
    round->Select(0);
    round->SetSelectedText(text);
  }
}

void ChampNextHandler::handleEvent(MenuPage* page, uint16_t controlKey, bool pressed, uint8_t key) {
  // Only a press of Enter acts, and only on the two buttons; other controls and keys are ignored.
  if (!pressed || key != kKeyCodeEnter) return;
  if (controlKey == kChampNextRetire) {
    ShowChampRetireDialog();
    playMenuSound(89);
  } else if (controlKey == kChampNextStart) {
    startRace(page);
  }
}

void openChampDialog(int16_t kind, DialogHandler yes, DialogHandler no, const char* textKey) {
  // An open dialog is closed before gCurrentDialog is overwritten. The buttons and the text list
  // are shared between dialogs, which is why the list is cleared before its new lines go in.
  closeCurrentDialog();
  gCurrentDialog = new YesNoDialog(kind, dialogX(), dialogY(), 7, 9, gDialogYesButton, gDialogNoButton, gDialogTextList);
  gCurrentDialog->setFirstHandler(yes);
  gCurrentDialog->setSecondHandler(no);
  if (gDialogTextList == nullptr) return;
  gDialogTextList->Move(-1, static_cast<int16_t>(gScreen.height / 2 - 64));
  gDialogTextList->Clear();
  for (int i = 1; i <= 3; ++i) {
    // The three lines come from numbered strings: ChampDialogRetire gives ChampDialogRetire1 to
    // ChampDialogRetire3.
    const std::string key = textKey + std::to_string(i);
    gDialogTextList->AddString(getMenuString(key.c_str()));
  }
}

void ShowChampRetireDialog() { openChampDialog(kDialogChampRetire, retire, closeRetireDialog, "ChampDialogRetire"); }

void champRetireDialogFrame() { yesNoDialogFrame(); }

bool championshipRiderForRace(int32_t key, char* name, int32_t size, int32_t* level) {
  const ChampionshipProgress* c = gChampionshipSet.getUserProgress()->getCurrentChampionship();
  const ChampionshipStandings* s = c->getStandings();
  // Empty standings or no room for a name give false, with both outputs untouched.
  if (s->count() == 0 || name == nullptr || size <= 0) return false;
  const ChampionshipStandings::Row* rider = s->findRider(key);
  // The name is cut to 16 characters, or to size - 1 if that is less, and is terminated either
  // way.
  std::snprintf(name, static_cast<size_t>(size), "%.16s", rider->name);
  const int32_t race = c->getRaceIndex();
  // The level is that of the current race. When the race index is out of range the caller's value
  // stays, yet the result is still true, so the caller should set a default first.
  if (level != nullptr && race >= 0 && race < kChampionshipRaces) *level = rider->raceValues[race];
  return true;
}

int32_t championshipRaceSledModel() {
  const ChampionshipRace* race = gChampionshipSet.getUserProgress()->getCurrentChampionship()->getCurrentRace();
  const int32_t preset = race != nullptr ? race->sled : 0;
  // A preset within the table gives its model; one outside it is returned unchanged as the model
  // number. Without a current race, preset 0 is used.
  return preset >= 0 && preset < gTuningPresetCount ? gTuningPresets[preset].model : preset;
}

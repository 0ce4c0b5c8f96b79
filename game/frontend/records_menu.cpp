// The records menu: its two pages, the venue and lap-count rows, the lists refilled from the venue's
// highscore file every frame, and the back button.
#include "game/frontend/records_menu.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "game/frontend/config_terminal.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/single_play_menu.h"
#include "game/frontend/text_controls.h"
#include "game/frontend/venue_names.h"
#include "game/input/keyboard_chars.h"
#include "game/race/highscore_files.h"
#include "game/racer/race_params.h"
#include "game/settings/config_file.h"
#include "game/settings/game_settings.h"
#include "game/settings/menu_string_table.h"
#include "game/settings/startup_flags.h"
#include "game/shell/display_modes.h"
#include "game/shell/engine_setup.h"
#include "game/world/data_archives.h"
#include "game/world/level_catalogue.h"

// Shows the best lap times and the best race times of a venue on two pages of one menu. Choosing a
// venue on either page selects it on the other too, and the race page adds a lap count that its
// handler keeps. The tab handlers fill the venue row on their first update and then reread the
// records on each one, while the page handlers react to the controls. Both routes end in fillList,
// which remembers what was last shown so that constant refilling does not disturb scrolling. The
// tabs and pages must be built before any of this finds its controls.
RecordsLapTimeHandler gRecordsLapTimeHandler;
RecordsRaceTimeHandler gRecordsRaceTimeHandler;
RecordsLapTimeTabHandler gRecordsLapTimeTabHandler;
RecordsRaceTimeTabHandler gRecordsRaceTimeTabHandler;

namespace {

constexpr int16_t kLapTab = 0;
constexpr int16_t kRaceTab = 1;
constexpr int16_t kVenueRow = 0;
constexpr int16_t kDurationRow = 1;

// The order must match the indices that durationChoice returns.
const char* const kDurationKeys[] = {"TrainingSetup1Laps", "TrainingSetup3Laps", "TrainingSetup5Laps",
                                     "TrainingSetup9Laps"};

// 3, 5 and 9 laps give choices 1, 2 and 3; 1 lap and any count without a choice of its own give 0.
int16_t durationChoice(int32_t laps) { return laps == 3 ? 1 : laps == 5 ? 2 : laps == 9 ? 3 : 0; }

// What the list last showed, so that a refill of the same list keeps its scroll position.
struct Shown {
  std::string venue;
  int32_t laps = -1;
  // False until the first fill, so that a fresh list is not taken for one already shown.
  bool any = false;
};
// Each page has its own record, so refilling one list does not reset the scroll position of the
// other.
Shown gShownLaps;
Shown gShownRaces;

void copyText(char* out, size_t size, const char* text) { std::snprintf(out, size, "%s", text != nullptr ? text : ""); }

// Replaces the list's lines and the rider's own line. The venue is compared as text and must not
// be null; the callers pass their handler's own buffer, which cannot be.
void fillList(MenuPage* page, Shown& shown, const std::string& text, const std::string& own, const char* venue,
              int32_t laps) {
  ScrollTextTerminal* list = recordsList(page);
  if (list != nullptr) {
    const bool same = shown.any && shown.venue == venue && shown.laps == laps;
    // Position and selection are saved before the list is emptied, to be put back below if the
    // venue and lap count are unchanged.
    const int16_t first = list->firstVisible;
    const int16_t selected = list->selected;
    list->Clear();
    // Each line is cut at its newline, and a final newline adds no empty line: "a\nb\n" gives two
    // lines, a and b.
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      list->AddString(text.substr(at, end - at).c_str());
      at = end + 1;
    }
    if (same) {
      // The furthest the list may scroll: 30 lines with 20 visible give 10, and a list that fits
      // gives 0. The saved position is limited to this because the refilled list may be shorter.
      const int16_t last = static_cast<int16_t>(list->lineCount > list->visibleCount ? list->lineCount - list->visibleCount : 0);
      list->firstVisible = first < last ? first : last;
      // A selection beyond the new end is dropped, not moved to another line.
      list->selected = selected < list->lineCount ? selected : -1;
    } else {
      list->firstVisible = 0;
      list->selected = -1;
    }
    list->needsRedraw = 1;
  }
  shown.venue = venue;
  shown.laps = laps;
  shown.any = true;
  if (EditControl* line = recordsOwnLine(page)) {
    line->SetText(own.c_str());
    line->editFocus = 0;
  }
}

// Finds a row by its id, not by its position in the terminal.
ConfigOption* row(MenuPage* page, int16_t n) {
  ConfigTerminal* terminal = recordsTerminal(page);
  return terminal != nullptr ? terminal->FindOption(n) : nullptr;
}

// The chosen venue's name; null when none is chosen.
const char* chosenVenue(MenuPage* page) {
  const ConfigOption* venues = row(page, kVenueRow);
  if (venues == nullptr || venues->selected < 0) return nullptr;
  // The row holds display texts made with the flag false, so the selected text is turned back with
  // the flag true before it is used as a venue name.
  return venueKeyFromName(venues->SelectedText(), true);
}

// The terminal's highlighted row's id; -1 for none.
int16_t highlightedRow(MenuPage* page) {
  // selectedRow is a position, so the row is fetched by position and its id returned, which the
  // handlers compare with the row constants.
  ConfigTerminal* terminal = recordsTerminal(page);
  const ConfigOption* option = terminal != nullptr ? terminal->GetOption(terminal->selectedRow) : nullptr;
  return option != nullptr ? option->rowId : -1;
}

void selectVenueChoice(MenuPage* page, int16_t choice) {
  if (ConfigOption* venues = row(page, kVenueRow)) venues->Select(choice);
}

// The venue row filled from the level table once; every frame the list refilled for the chosen venue.
const char* refreshVenueRow(MenuPage* page) {
  ConfigTerminal* terminal = recordsTerminal(page);
  ConfigOption* venues = row(page, kVenueRow);
  if (terminal == nullptr || venues == nullptr) return nullptr;
  // The flag belongs to the terminal, so each page fills its own venue row once.
  if (!terminal->filled) {
    while (venues->choices != nullptr) {
      // The next link is read before the delete, because it lies inside the choice being freed.
      KvString* next = venues->choices->next;
      delete venues->choices;
      venues->choices = next;
    }
    venues->choiceCount = 0;
    venues->selected = -1;
    const GameSettings& s = gGameSettings;
    for (const char* name : gLevelNames) {
      // Unused slots of the level table are skipped, so a choice's index can differ from its
      // level's index in the table.
      if (name[0] == '\0' || std::strcmp(name, kEmptyLevelName) == 0) continue;
      venues->AddChoice(venues->choiceCount, venueKeyFromName(name, false));
      // The stored training venue is matched without regard to case, and only while nothing is
      // selected. The choice was just appended, so its index is choiceCount - 1.
      if (venues->selected < 0 && strncasecmp(name, s.training_venue, kLevelNameSize) == 0) {
        venues->Select(static_cast<int16_t>(venues->choiceCount - 1));
      }
    }
    // A stored venue that is not in the level table leaves the race parameters and the level
    // folder alone.
    if (findLevelName(s.training_venue) >= 0) {
      // The field is zeroed and at most its size less one is copied, so the name stays terminated
      // and nothing of a longer old name remains.
      std::memset(gTrainingRaceParams.venue, 0, sizeof gTrainingRaceParams.venue);
      std::memcpy(gTrainingRaceParams.venue, s.training_venue,
                  strnlen(s.training_venue, sizeof gTrainingRaceParams.venue - 1));
      setLevelFolderPath(s.training_venue);
    }
    terminal->filled = 1;
  }
  return chosenVenue(page);
}

// Gives null while there is no records menu, which the control lookups below accept.
MenuPage* pageOf(int16_t tab) { return gRecordsMenu != nullptr ? gRecordsMenu->findPage(tab) : nullptr; }

void buildRecordsPage(Menu* menu, int16_t tab, MenuControlHandler* handler, bool racePage) {
  const int32_t W = gScreen.width, H = gScreen.height, VW = gGameViewPort.width, VH = gGameViewPort.height;
  auto* terminal = new (std::nothrow) ConfigTerminal(static_cast<int16_t>(W / 2 - 153), 115, 306, 32, 1, 1, 0);
  if (terminal != nullptr) {
    terminal->active = 1;
    auto* venues = new (std::nothrow) ConfigOption(getMenuString("TrainingSetupVenue"), kVenueRow);
    // A row that the terminal does not take is still owned here and is deleted.
    if (venues != nullptr && !terminal->InsertOption(0, venues)) delete venues;
    if (racePage) {
      auto* duration = new (std::nothrow) ConfigOption(getMenuString("TrainingSetupDuration"), kDurationRow);
      if (duration != nullptr) {
        for (const char* key : kDurationKeys) duration->AddChoice(duration->choiceCount, getMenuString(key));
        // Selects the stored lap limit, from which the race handler's own count starts too.
        duration->Select(durationChoice(gGameSettings.training_laplimit));
        if (!terminal->InsertOption(terminal->rowCount, duration)) delete duration;
      }
    }
    menu->addControl(tab, kRecordsTerminal, terminal, handler);
  }
  // The list's height: a whole number of 8-pixel steps, and an odd one.
  int32_t height = H - 262;
  height -= height % 8;
  // For a screen height of 600, 338 is cut to 336, which is 42 steps, so one more is taken off to
  // leave 328, or 41 steps. A height of 480 gives 216, already an odd 27 steps.
  if ((height / 8) % 2 == 0) height -= 8;
  auto* list = new (std::nothrow) ScrollTextTerminal(static_cast<int16_t>(W / 2 - 221), 176, 441,
                                                     static_cast<int16_t>(height), 1, 1, 0, 1, 0, 1);
  if (list != nullptr) menu->addControl(tab, kRecordsList, list, handler);
  auto caption = [&](uint16_t key, int32_t picture, int32_t x, int32_t y) {
    auto* button = new (std::nothrow)
        OverlayButton(picture, picture, picture, static_cast<int16_t>(x), static_cast<int16_t>(y), 256, 32);
    if (button == nullptr) return;
    // State 3 holds the first picture, so a caption does not change under the pointer. Captions
    // are added like buttons, but the page handlers ignore their keys.
    button->state = 3;
    menu->addControl(tab, key, button, handler);
  };
  caption(kRecordsCaptionA, racePage ? 245 : 241, VW / 2 - 221, 160);
  caption(kRecordsCaptionB, racePage ? 246 : 242, VW / 2 + 35, 160);
  caption(kRecordsCaptionC, 243, VW / 2 - 221, VH - 90);
  caption(kRecordsCaptionD, 244, VW / 2 + 35, VH - 90);
  auto* own = new (std::nothrow) EditControl(static_cast<int16_t>(VW / 2 - 217), static_cast<int16_t>(VH - 75), 416, 32, 0);
  if (own != nullptr) {
    own->editFocus = 0;
    // A line of blanks stands here until the first fill sets the rider's own line.
    own->SetText(std::string(kHighscoreBlankLine, ' ').c_str());
    menu->addControl(tab, kRecordsOwnLine, own, handler);
  }
  auto* back = new (std::nothrow)
      OverlayButton(231, 230, 230, static_cast<int16_t>(VW / 2 - 234), static_cast<int16_t>(VH - 42), 150, 39);
  if (back != nullptr) menu->addControl(tab, kRecordsBack, back, handler);
}

bool backPressed(uint16_t controlKey, bool pressed, uint8_t key) {
  return controlKey == kRecordsBack && pressed && key == kKeyCodeEnter;
}

}  // namespace

// ---- the pages ------------------------------------------------------------------------------------------

MenuPage* recordsLapTimePage() { return pageOf(kLapTab); }
MenuPage* recordsRaceTimePage() { return pageOf(kRaceTab); }

// A missing page, a missing control and a control of another class all give null, so callers need
// only one test.
ConfigTerminal* recordsTerminal(MenuPage* page) {
  return page != nullptr ? dynamic_cast<ConfigTerminal*>(page->findControl(kRecordsTerminal)) : nullptr;
}
ScrollTextTerminal* recordsList(MenuPage* page) {
  return page != nullptr ? dynamic_cast<ScrollTextTerminal*>(page->findControl(kRecordsList)) : nullptr;
}
EditControl* recordsOwnLine(MenuPage* page) {
  return page != nullptr ? dynamic_cast<EditControl*>(page->findControl(kRecordsOwnLine)) : nullptr;
}

void showLapRecords(MenuPage* page, const char* venue, const char* rider) {
  // The names are copied into the handler first, and both the file read and the fill use those
  // copies. A null venue becomes an empty name.
  copyText(gRecordsLapTimeHandler.venue, sizeof gRecordsLapTimeHandler.venue, venue);
  copyText(gRecordsLapTimeHandler.rider, sizeof gRecordsLapTimeHandler.rider, rider);
  const RecordsPageHandler& h = gRecordsLapTimeHandler;
  std::string text, own;
  ReadTopLapTimesList(h.rider, h.venue, kRecordsListLines, &text, &own);
  // Lap records have no lap count, so a constant 0 is passed and only a change of venue sends the
  // list back to the top.
  fillList(page, gShownLaps, text, own, h.venue, 0);
}

void showRaceRecords(MenuPage* page, const char* venue, int32_t laps, const char* rider) {
  copyText(gRecordsRaceTimeHandler.venue, sizeof gRecordsRaceTimeHandler.venue, venue);
  copyText(gRecordsRaceTimeHandler.rider, sizeof gRecordsRaceTimeHandler.rider, rider);
  const RecordsPageHandler& h = gRecordsRaceTimeHandler;
  std::string text, own;
  ReadTopRaceTimesList(h.rider, h.venue, laps, kRecordsListLines, &text, &own);
  fillList(page, gShownRaces, text, own, h.venue, laps);
}

// Refills both lists, whichever page is showing. A page without a chosen venue falls back to the
// stored training venue.
void refreshRecordsPages() {
  const char* lapVenue = chosenVenue(recordsLapTimePage());
  showLapRecords(recordsLapTimePage(), lapVenue != nullptr ? lapVenue : gGameSettings.training_venue,
                 gGameSettings.player_name);
  const char* raceVenue = chosenVenue(recordsRaceTimePage());
  showRaceRecords(recordsRaceTimePage(), raceVenue != nullptr ? raceVenue : gGameSettings.training_venue,
                  gRecordsRaceTimeHandler.laps, gGameSettings.player_name);
}

// ---- RecordsMenu --------------------------------------------------------------------------------------------

RecordsMenu::RecordsMenu() : Menu(2, 240) {}

void RecordsMenu::build() {
  // Forgets what an earlier menu showed, so the new lists start at the top with nothing selected.
  gShownLaps = Shown{};
  gShownRaces = Shown{};
  addTab(kLapTab, 220, 221, &gRecordsLapTimeTabHandler, 8);
  addTab(kRaceTab, 222, 223, &gRecordsRaceTimeTabHandler, 8);
  selectTab(kLapTab);
  gRecordsLapTimeHandler.buildPage(this);
  gRecordsRaceTimeHandler.buildPage(this);
}

// Goes back to the main menu in every case, without the in-race branch that leaveMenu has.
void RecordsMenu::onBack() {
  gGameScreen = 1;
  gGameSubPage = gGameRow = 5;
  writeConfigFile();
  playMenuSound(89);
}

void RecordsLapTimeHandler::buildPage(Menu* menu) { buildRecordsPage(menu, kLapTab, this, false); }

void RecordsRaceTimeHandler::buildPage(Menu* menu) {
  laps = gGameSettings.training_laplimit;
  buildRecordsPage(menu, kRaceTab, this, true);
}

void RecordsLapTimeHandler::handleEvent(MenuPage* page, uint16_t controlKey, bool pressed, uint8_t key) {
  if (backPressed(controlKey, pressed, key)) {
    page->owner->onBack();
    return;
  }
  // Only a press on the venue row counts here; the per-frame update does the rest.
  if (controlKey != kRecordsTerminal || !pressed || highlightedRow(page) != kVenueRow) return;
  const ConfigOption* venues = row(page, kVenueRow);
  if (venues == nullptr || venues->selected < 0) return;
  // The index can be passed across because both rows are filled from the same level table in the
  // same order.
  selectVenueChoice(recordsRaceTimePage(), venues->selected);
  showLapRecords(page, chosenVenue(page), gGameSettings.player_name);
}

void RecordsRaceTimeHandler::handleEvent(MenuPage* page, uint16_t controlKey, bool pressed, uint8_t key) {
  if (backPressed(controlKey, pressed, key)) {
    page->owner->onBack();
    return;
  }
  if (controlKey != kRecordsTerminal) return;
  const int16_t highlighted = highlightedRow(page);
  if (highlighted == kVenueRow) {
    const ConfigOption* venues = row(page, kVenueRow);
    if (venues == nullptr || venues->selected < 0) return;
    if (pressed) showRaceRecords(page, chosenVenue(page), laps, gGameSettings.player_name);
    // The other page follows even without a press, while the list above is refilled at once only
    // on a press.
    selectVenueChoice(recordsLapTimePage(), venues->selected);
  } else if (highlighted == kDurationRow) {
    const ConfigOption* duration = row(page, kDurationRow);
    if (duration == nullptr || duration->selected < 0) return;
    // The count is taken over without a press too, and the tab handler's next update reads it from
    // here.
    laps = lapCountFromText(duration->SelectedText());
    if (pressed) showRaceRecords(page, chosenVenue(page), laps, gGameSettings.player_name);
  }
}

void RecordsLapTimeTabHandler::update(MenuPage* page) {
  // Without a chosen venue the list keeps what it last showed.
  if (const char* venue = refreshVenueRow(page)) showLapRecords(page, venue, gGameSettings.player_name);
}

void RecordsRaceTimeTabHandler::update(MenuPage* page) {
  if (const char* venue = refreshVenueRow(page)) {
    showRaceRecords(page, venue, gRecordsRaceTimeHandler.laps, gGameSettings.player_name);
  }
}

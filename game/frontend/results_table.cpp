/*
 * Runs the results screen one frame at a time. While gResultsFilled is 0, a frame first builds the
 * text, one resultsLine per position in the racer list; later frames only take input and draw, so
 * the lines stay as they were at the first frame. Leaving clears the flag and the row, which makes
 * the next visit build the text anew. returnToMenu is a separate way out of a race or replay: it
 * picks the next screen from the replay and championship flags and leaves the table's own state
 * alone.
 */
#include "game/frontend/results_table.h"

#include <cstdio>

#include "game/audio/music_player.h"
#include "game/audio/sound.h"
#include "game/frontend/champ_menus.h"
#include "game/frontend/saved_games_menu.h"
#include "game/frontend/menu_input.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/menu_widgets.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/text_controls.h"
#include "game/input/keyboard_chars.h"
#include "game/race/hud/racer_list.h"
#include "game/race/replay_file.h"
#include "game/race/race_setup.h"
#include "game/race/race_time_text.h"
#include "game/race/team_setup.h"
#include "game/race/teams.h"
#include "game/racer/game_object.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "game/shell/display_modes.h"
#include "game/shell/engine_setup.h"
#include "game/shell/frame_clock.h"
#include "game/sim/rider_state.h"
#include "game/sim/sim_hooks.h"

const ControlColor gSlotColours[kSlotColourCount] = {
    {0, 71, 218}, {0, 255, 0}, {255, 0, 0}, {255, 255, 0}, {196, 196, 196}, {255, 0, 255}, {255, 139, 10}, {0, 0, 0},
};

uint8_t gResultsFilled = 0;
int16_t gResultsRow = -1;

namespace {

constexpr int16_t kResultsInputControls = 3;  // back, the results text, save

std::string timeText(float seconds) {
  // kNoBestLap is a marker compared exactly, so a time without a value must be that very constant
  // and not a computed one.
  if (seconds == kNoBestLap) return "-";
  return FormatRaceTime(seconds);
}

void leaveResults() {
  playMenuSound(89);
  gGameScreen = 28;
  setupFreeForAll();
  gGameSubPage = 1;
  gGameRow = -1;
  // Without this the next visit would show the lines of the race just left.
  gResultsFilled = 0;
  gResultsRow = -1;
  for (AbstractControl* control : gResultsControls) {
    if (control != nullptr) control->highlight = 0;
  }
}

// The save button: the race in the replay buffers under a new saved-game name.
void saveResults() {
  playMenuSound(89);
  char name[256] = {};
  MakeSavedGameName(gReplayStore.venue, name, sizeof name);
  int32_t code = 0;
  // The flag is set only when the write succeeds, so after a failed write the save button stays
  // and the player can try again.
  if (writeReplayFile(name, &code)) gReplaySaved = 1;
}

}  // namespace

// A racer counts as finished in rider state 10, and only then is lastGateTime taken as its race
// time. An unfinished racer shows "-" there but keeps a best lap other than 0. With gRaceStyle 1
// both time columns therefore read the same: a finish at 75 seconds prints that time twice, no
// finish prints "-" twice.
std::string resultsLine(int32_t position, GameObject* racer) {
  const bool finished = riderInState10(racer);
  if (gRaceStyle == 1) racer->bestLap = finished ? racer->lastGateTime : 0.0f;
  std::string raceTime = "-", bestLap = "-";
  if (finished) {
    raceTime = timeText(racer->lastGateTime);
    bestLap = timeText(racer->bestLap);
  } else if (racer->bestLap != 0.0f) {
    bestLap = timeText(racer->bestLap);
  }
  char line[128];
  // The precisions cut as well as pad: a name takes exactly 16 characters and each time 8, so the
  // columns line up. With a one-digit position and lap count and a score of up to seven characters
  // the line is 55 characters long, well inside the buffer.
  std::snprintf(line, sizeof line, "  %d  %-16.16s   %d   %8.8s   %8.8s %7d", position, racer->name, racer->laps,
                raceTime.c_str(), bestLap.c_str(), riderStuntScore(racer));
  return line;
}

void fillResultsTable() {
  if (gResultsText == nullptr) return;
  gResultsText->Clear();
  // The race end has already put the race's team manager aside for the next race's.
  const TeamManager* race = gPreviousTeamManager != nullptr ? gPreviousTeamManager : gTeamManager;
  // With neither manager there are no members and the list is left empty.
  const int32_t members = race != nullptr ? race->memberCount() : 0;
  for (int32_t position = 1; position <= members; ++position) {
    GameObject* racer = gRacerList.racerAt(position);
    if (racer == nullptr) continue;
    // The remainder keeps the index inside the eight colours: slot 9 would take colour 1.
    gResultsText->AddString(resultsLine(position, racer).c_str(), &gSlotColours[racer->slot % kSlotColourCount]);
  }
}

void showResultsTable() {
  if (!gResultsFilled) {
    fillResultsTable();
    gResultsFilled = 1;
  }
  // The race can be saved once, and not a ghost race nor one with a race cheat on.
  if (gResultsSaveButton != nullptr) {
    const bool cheat = gCheatFlyHigh != 0 || gCheatSuperboost != 0 || gCheatGravity != 0;
    // The conditional operator binds last, so one true condition is enough to hide the button. It
    // is worked out every frame, so the button goes on the frame after a save.
    gResultsSaveButton->visible = gReplaySaved != 0 || gGameSettings.ghost_mode != 0 || cheat ? 0 : 1;
  }
  const uint32_t now = menuMilliseconds();
  uint8_t key = 0;
  bool pressed = menuKeyRead(&key);
  setMenuInputMode(pressed);
  if (!pressed) key = 0;
  handleMenuItems(gResultsControls, kResultsInputControls, gMenuPointer.x, gMenuPointer.y, now, gMenuKeyboardMode,
                  false, false, -1, &gResultsRow, false);
  // The row was handed over by address just above and may have changed, so it is checked again
  // before it indexes the controls.
  if (gResultsRow >= 0 && gResultsRow < kResultsInputControls && gResultsControls[gResultsRow] != nullptr) {
    AbstractControl* control = gResultsControls[gResultsRow];
    if (pressed) {
      uint8_t typing = 0, change = 0;
      control->HandleKey(key, 0, typing, now, change);
    }
    uint8_t changeA = 0, changeB = 0;
    if (control->HandleMouse(gMenuMouseState, gMenuPointer.x, gMenuPointer.y, now, changeA, changeB,
                             gMenuKeyboardMode) != 0) {
      pressed = true;
      key = kKeyCodeEnter;
    }
  }
  if (pressed && ((key == kKeyCodeEnter && gResultsRow == 0) || key == kKeyCodeEscape)) {
    leaveResults();
  } else if (pressed && key == kKeyCodeEnter && gResultsRow == 2) {
    saveResults();
  }

  // Input is handled before this return, so the screen still reacts on frames that draw nothing.
  if (!controlsDraw() || gSkipMenuDraw) return;
  queueFrontEndPicture(57, gGameViewPort.width / 2 - 128, 73);
  for (int16_t i = 0; i < kResultsInputControls; ++i) {
    if (gResultsControls[i] != nullptr) gResultsControls[i]->Redraw();
  }
  queueFrontEndPicture(94, gScreen.width / 2 - 230, 108);
  queueFrontEndPicture(95, gScreen.width / 2 + 26, 108);
}

void returnToMenu() {
  // The replay flag is tested first, so it decides when both flags are set.
  if (gReplayPlaying) {
    gGameScreen = 4;
    gGameSubPage = 1;
    gGameRow = -1;
    listSavedGames();
  } else if (gChampionshipRace) {
    gGameScreen = 9;
    gGameSubPage = 0;
    refreshChampMainPage();
  } else {
    gGameScreen = 28;
    gGameSubPage = 1;
  }
  setupFreeForAll();
  stopAllSounds();
  gMenuActive = 1;
  ignoreHeldKey();
  gRaceRunning = 0;
  selectMusic(kMusicBackToMenus, 0.2f);
}

// Unlike leaveResults this plays no sound and does not change the screen.
void resetResultsTable() {
  gResultsFilled = 0;
  gResultsRow = -1;
}

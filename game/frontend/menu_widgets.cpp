/*
 * Builds the controls of the front end's dialogs and pages once, groups them into per-page arrays,
 * and moves the highlighted row through such an array from mouse and key input. createMenuWidgets
 * computes positions from the screen, view port and margin sizes of that moment; the build steps
 * run in a fixed order because later ones put controls of earlier ones into their pages. gOwned
 * holds the controls made through own() for deletion, while the named globals and page arrays
 * merely point at them, and one control may stand in several arrays. The row handlers work on an
 * array, its count and the caller's row, with -1 for no row. Lobby tab changes also pass the row
 * on through gLastTabPageRow and gCarriedTabRow.
 */
#include "game/frontend/menu_widgets.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/game_hooks.h"
#include "engine/draw2d/overlay_port.h"
#include "game/frontend/config_terminal.h"
#include "game/frontend/dialogs.h"
#include "game/frontend/saved_games_menu.h"
#include "game/frontend/menu_state.h"
#include "game/frontend/picture_controls.h"
#include "game/frontend/text_controls.h"
#include "game/net/chat_room_controls.h"
#include "game/settings/game_settings.h"
#include "game/settings/menu_string_table.h"
#include "game/settings/sled_tuning.h"
#include "game/settings/startup_flags.h"
#include "game/settings/tuning_presets.h"
#include "game/shell/display_modes.h"
#include "game/shell/engine_setup.h"

// Makes createMenuWidgets and destroyMenuWidgets safe to repeat: a second create would otherwise
// overwrite the pointers, and a second destroy has nothing to do.
uint8_t gMenuWidgetsBuilt = 0;

ImageButton* gDialogOkButton = nullptr;
ImageButton* gDialogCancelButton = nullptr;
ImageButton* gDialogYesButton = nullptr;
ImageButton* gDialogNoButton = nullptr;
EditControl* gLoginNameEntry = nullptr;
PasswordControl* gLoginPasswordEntry = nullptr;
PasswordControl* gServerPasswordEntry = nullptr;
ScrollTextTerminal* gDialogTextList = nullptr;

ImageButton* gQuitButton = nullptr;
ImageButton* gQuitBackButton = nullptr;
Image* gCreditsPicture = nullptr;
ImageButton* gInRaceMenuRows[3] = {};
ImageButton* gPageBackButton = nullptr;
ImageButton* gSavedGamesTabs[3] = {};
ScrollTextTerminal* gSavedGamesList = nullptr;
ScrollTextTerminal* gSavedGameInfo = nullptr;
ImageButton* gLoadPlayButton = nullptr;
ImageButton* gDeleteButton = nullptr;
ScrollTextTerminal* gResultsText = nullptr;
ImageButton* gResultsSaveButton = nullptr;
Image* gResultsCaption = nullptr;

// The page arrays borrow their pointers. A control's index is its row number for the handlers
// below, so reordering an array changes which row a click or key reports. Do not delete through
// these arrays: gPageBackButton, for one, stands in many of them.
AbstractControl* gQuitPageControls[kQuitPageControls] = {};
AbstractControl* gInRaceMenuControls[kInRaceMenuControls] = {};
AbstractControl* gSavedGamesPage1[3] = {};
AbstractControl* gSavedGamesPage2[6] = {};
AbstractControl* gSavedGamesPage3[5] = {};
AbstractControl* gResultsControls[4] = {};

ConfigTerminal* gTuningPresetTerminal = nullptr;
ConfigTerminal* gSessionOptionsTerminal = nullptr;
ConfigTerminal* gHostSettingsTerminal = nullptr;
ConfigTerminal* gTrainingSetupTerminal = nullptr;
ConfigTerminal* gTuningTerminal = nullptr;
ConfigTerminal* gTuningConfigTerminal = nullptr;
ConfigTerminal* gJoinSortTerminal = nullptr;
ScrollTextTerminal* gTuningDescriptionList = nullptr;
EditControl* gTuningConfigNameEntry = nullptr;
OverlayButton* gTuningButtons[2] = {};
Image* gTuningModelPictures[3] = {};
Image* gTuningRatingPictures[6] = {};
// Indexed by column, then by line from the top; the picture numbers and widths differ by column.
Image* gTuningBars[3][6] = {};
// Read when the join page's sort row is built, and not reset by destroyMenuWidgets, so a rebuilt
// row starts with the order held here.
int16_t gJoinSortOrder = 0;

ImageButton* gHostPageRows[6] = {};
ImageButton* gLobbyTabButtons[6] = {};
Image* gLobbyTabPictures[6] = {};
AbstractControl* gLobbyTabPageControls[kLobbyTabPages][kLobbyTabPageControls] = {};
ScrollTextTerminal* gLobbyChatList = nullptr;
EditControl* gLobbyChatEntry = nullptr;
ScrollTextTerminal* gLobbyPlayerList = nullptr;
ScrollTextTerminal* gLobbyServerList = nullptr;
ScrollTextTerminal* gHostInfoLine = nullptr;
Image* gNetworkPictures[4] = {};
AbstractControl* gHostPageControls[7] = {};
AbstractControl* gJoinPageControls[4] = {};
AbstractControl* gWaitingRoomControls[kWaitingRoomControls] = {};
ScrollTextTerminal* gWaitingRoomList = nullptr;
AbstractControl* gServerListControls[3] = {};
AbstractControl* gLanPageControls[kLanPageControls] = {};
AbstractControl* gInternetPageControls[kInternetPageControls] = {};
AbstractControl* gAddressPageControls[kAddressPageControls] = {};
AbstractControl* gHostSettingsPageControls[kHostSettingsPageControls] = {};
AbstractControl* gHostSparePageControls[2][kHostSparePageControls] = {};
AbstractControl* gJoinSwitchPageControls[2][kJoinSwitchPageControls] = {};
AbstractControl* gTransitPageControls[1] = {};
ScrollTextTerminal* gLanServerList = nullptr;
ScrollTextTerminal* gInternetServerList = nullptr;
ScrollTextTerminal* gJoinStatusLine = nullptr;
ScrollTextTerminal* gJoinHeaderLine = nullptr;
ConfigTerminal* gLanOptionsTerminal = nullptr;
EditControl* gJoinAddressEntry = nullptr;
EditControl* gHostNameEntry = nullptr;
ScrollTextTerminal* gHostPageText = nullptr;
Image* gJoinStatusPictures[4] = {};

// The row handleTabPageItems stored last, or -1 while a dialog is open. carryTabSelection uses it
// to know which control of the old page is still lit.
int16_t gLastTabPageRow = -1;
// A row handed over by a tab change. The next handleTabPageItems call without an open dialog takes
// it once and sets this back to -1.
int16_t gCarriedTabRow = -1;
char gMenuTextBuffer[256] = {};

int16_t hostNetworkSpeedChoice() {
  // Host type 1 gets choice 2, "LAN", whatever speed is stored. For other types the stored speed
  // is clamped to the row's three choices, so -1 becomes 0 and 5 becomes 2.
  return gGameSettings.host_type == 1 ? int16_t{2} : std::clamp<int16_t>(gGameSettings.network_speed, 0, 2);
}

namespace {

// Every control made here, in the order made (the teardown deletes them all once).
constexpr int kMaxOwned = 220;
AbstractControl* gOwned[kMaxOwned] = {};
int gOwnedCount = 0;

template <typename T>
T* own(T* control) {
  // The callers allocate with nothrow new, so a failed allocation arrives here as null and ends
  // the program before any caller touches the pointer.
  if (control == nullptr) FatalClientError("Out of memory");
  if (gOwnedCount < kMaxOwned) gOwned[gOwnedCount++] = control;
  return control;
}

// Layout sums are done in 32 bits and narrowed here, because the controls take 16-bit coordinates
// and sizes.
int16_t s16(int32_t v) { return static_cast<int16_t>(v); }

// Texts handed to the controls pass this hook, which does nothing.
const char* traced(const char* text) { return text; }

// One option row: its title key, its choice keys (or texts), the choice selected, enabled or not.
ConfigOption* optionRow(ConfigTerminal* terminal, int16_t position, const char* titleKey,
                        std::initializer_list<const char*> choiceKeys, int16_t selected, bool enabled = true,
                        bool localized = true) {
  auto* row = new (std::nothrow) ConfigOption(traced(getMenuString(titleKey)), position);
  if (row == nullptr) FatalClientError("Out of memory");
  int16_t n = 0;
  // Choices are numbered in list order from 0, so `selected` is an index into the list and the
  // order of keys must match the setting's values. With `localized` false the list holds the texts
  // themselves, as for the digits "0" to "7".
  for (const char* key : choiceKeys) {
    row->AddChoice(n, traced(localized ? getMenuString(key) : key));
    ++n;
  }
  // A negative selection leaves the row without a Select call; the venue rows pass -1 because they
  // get no choices here.
  if (selected >= 0) row->Select(selected);
  row->enabled = enabled ? 1 : 0;
  terminal->InsertOption(position, row);
  return row;
}

// A row of `count` copies of one choice text.
ConfigOption* repeatedRow(ConfigTerminal* terminal, int16_t position, const char* titleKey, const char* text,
                          int16_t count, int16_t selected) {
  auto* row = new (std::nothrow) ConfigOption(traced(getMenuString(titleKey)), position);
  if (row == nullptr) FatalClientError("Out of memory");
  // The count, not the text, matters to callers: each choice exists as a numbered slot with the
  // same caption.
  for (int16_t i = 0; i < count; ++i) row->AddChoice(i, traced(text));
  row->Select(selected);
  terminal->InsertOption(position, row);
  return row;
}

ConfigOption* numbersRow(ConfigTerminal* terminal, int16_t position, const char* titleKey, int first, int last,
                         int16_t selected) {
  auto* row = new (std::nothrow) ConfigOption(traced(getMenuString(titleKey)), position);
  if (row == nullptr) FatalClientError("Out of memory");
  for (int i = first; i <= last; ++i) {
    char text[8];
    std::snprintf(text, sizeof text, "%d", i);
    // Choice numbers start at 0 whatever the first number is. For the range 1 to 8, selecting 7
    // therefore shows "8", while for 0 to 15 the index and the number agree.
    row->AddChoice(static_cast<int16_t>(i - first), traced(text));
  }
  row->Select(selected);
  terminal->InsertOption(position, row);
  return row;
}

ConfigTerminal* terminal(int32_t x, int32_t y, int32_t w, int32_t h) {
  auto* t = own(new (std::nothrow) ConfigTerminal(s16(x), s16(y), s16(w), s16(h), 1, 1, 0));
  // own() has already ended the program on a null result, so the pointer can be used at once.
  t->active = 1;
  return t;
}

ScrollTextTerminal* textList(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t selectable = 0) {
  return own(new (std::nothrow) ScrollTextTerminal(s16(x), s16(y), s16(w), s16(h), 1, 1, 0, 0, 0, selectable));
}

ImageButton* button(int32_t normal, int32_t high, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t overlay) {
  return own(new (std::nothrow) ImageButton(normal, high, s16(x), s16(y), s16(w), s16(h), overlay));
}

Image* picture(int32_t number, int32_t x, int32_t y, int32_t w, int32_t h) {
  return own(new (std::nothrow) Image(number, s16(x), s16(y), s16(w), s16(h), 1));
}

// Translates a lap count into the index of the list 1, 3, 5, 9 used by the duration rows. Any
// count outside that list falls to index 1, three laps.
int16_t lapChoice(int32_t laps) { return laps == 1 ? 0 : laps == 5 ? 2 : laps == 9 ? 3 : 1; }

// The dialog controls are placed around the screen centre. At 640 x 480 the OK button stands at
// (126, 308) and Cancel at (386, 308). They are made without the overlay flag that most page
// buttons carry.
void buildDialogControls(int32_t W, int32_t H) {
  gDialogOkButton = button(65, 66, W / 2 - 194, H / 2 + 68, 90, 32, 0);
  gDialogCancelButton = button(67, 68, W / 2 + 66, H / 2 + 68, 90, 32, 0);
  gDialogYesButton = button(73, 74, W / 2 - 158, H / 2 + 68, 130, 39, 0);
  gDialogNoButton = button(75, 76, W / 2 + 30, H / 2 + 68, 130, 39, 0);
  gLoginNameEntry = own(new (std::nothrow) EditControl(s16(W / 2 - 32), s16(H / 2 - 64), 144, 16, 1));
  gLoginPasswordEntry = own(new (std::nothrow) PasswordControl(s16(W / 2 - 32), s16(H / 2 - 32), 144, 16, 1));
  // Same place and size as the login password field, but a separate control, so the two dialogs do
  // not share an entry.
  gServerPasswordEntry = own(new (std::nothrow) PasswordControl(s16(W / 2 - 32), s16(H / 2 - 32), 144, 16, 1));
  // The dialogs' text: no frame and no scroll arrows (the longest text fits), so that nothing of it
  // reaches past the dialog's right edge, which its width (to W / 2 + 236) would.
  gDialogTextList =
      own(new (std::nothrow) ScrollTextTerminal(s16(W / 2 - 188), s16(H / 2 - 24), 424, 96, 0, 0, 0, 0, 0, 0));
  // The entry fields take keys only while their row is highlighted.
  gLoginNameEntry->editFocus = gLoginPasswordEntry->editFocus = gServerPasswordEntry->editFocus = 0;
}

// Horizontal positions count from the screen's middle, but the bottom buttons hang 42 pixels above
// the view port's lower edge, and the back button also takes its x from the view port. This step
// must come before the network, join and host pages, which all put gPageBackButton into their
// arrays.
void buildPageControls(int32_t W, int32_t H, int32_t VW, int32_t VH, int32_t T) {
  gQuitButton = button(32, 33, W / 2 - 221, VH - 42, 150, 39, 1);
  gQuitBackButton = button(36, 37, W / 2 + 71, VH - 42, 128, 32, 1);
  gCreditsPicture = picture(54, W / 2 - 128, H - 240, 256, 256);
  const float depth = -30.0f;
  uint32_t rawDepth = 0;
  // SetDepth takes the float's raw bits in an integer. Copying the bytes keeps the pattern,
  // 0xC1F00000 for -30, where a plain conversion would change the value; memcpy also avoids
  // reading a float through an integer pointer.
  std::memcpy(&rawDepth, &depth, sizeof rawDepth);
  gCreditsPicture->SetDepth(rawDepth);
  const int32_t rows[3][2] = {{24, 25}, {15, 21}, {38, 22}};
  // The rows touch: each is 32 high and the step is 32, giving y values of T + 110, T + 142 and T
  // + 174.
  for (int i = 0; i < 3; ++i) gInRaceMenuRows[i] = button(rows[i][0], rows[i][1], W / 2 - 128, T + 110 + 32 * i, 256, 32, 1);
  gPageBackButton = button(28, 29, VW / 2 - 234, VH - 42, 150, 39, 1);
  const int32_t tabX[3] = {W / 2 - 128, W / 2 - 42, W / 2 + 44};
  // Normal and highlighted picture are the same number (40, 42 and 44), so highlighting a tab does
  // not change its picture.
  for (int i = 0; i < 3; ++i) gSavedGamesTabs[i] = button(40 + 2 * i, 40 + 2 * i, tabX[i], 97, 84, 24, 0);
  gSavedGamesList = textList(W / 2 - 238, 140, 476, 128, 1);
  listSavedGames();
  gSavedGameInfo = textList(W / 2 - 128, 140, 256, 128);
  gLoadPlayButton = button(123, 124, W / 2 + 110, 276, 128, 32, 1);
  gDeleteButton = button(126, 127, W / 2 - 18, 276, 128, 32, 1);
  // The list comes from another factory, yet passes through own() so that it gets the same null
  // check and is deleted with the rest.
  gResultsText = own(newResultRowsList(s16(W / 2 - 230), 128, 460, 128));
  gResultsSaveButton = button(129, 130, W / 2 + 110, 276, 128, 32, 1);
  gResultsCaption = picture(57, W / 2 - 128, H / 2 - 32, 256, 32);

  gQuitPageControls[0] = gQuitButton;
  gQuitPageControls[1] = gQuitBackButton;
  gQuitPageControls[2] = gCreditsPicture;
  for (int i = 0; i < 3; ++i) gInRaceMenuControls[i] = gInRaceMenuRows[i];
  // Each saved-games page leaves out its own tab and lists the two others first, so rows 0 and 1
  // are tabs and row 2 is the back button on each of the three pages.
  AbstractControl* page1[] = {gSavedGamesTabs[1], gSavedGamesTabs[2], gPageBackButton};
  AbstractControl* page2[] = {gSavedGamesTabs[0], gSavedGamesTabs[2], gPageBackButton,
                              gSavedGamesList,    gLoadPlayButton,    gDeleteButton};
  AbstractControl* page3[] = {gSavedGamesTabs[0], gSavedGamesTabs[1], gPageBackButton, gSavedGameInfo,
                              gLoadPlayButton};
  // The copy length comes from the local array. A control added to one of these lists needs a
  // larger global array as well, or the copy would run past its end.
  std::memcpy(gSavedGamesPage1, page1, sizeof page1);
  std::memcpy(gSavedGamesPage2, page2, sizeof page2);
  std::memcpy(gSavedGamesPage3, page3, sizeof page3);
  // The first and third tabs stay in the page arrays, which keeps the row numbers of the controls
  // after them, but they start hidden.
  gSavedGamesTabs[0]->visible = 0;
  gSavedGamesTabs[2]->visible = 0;
  gResultsControls[0] = gPageBackButton;
  gResultsControls[1] = gResultsText;
  gResultsControls[2] = gResultsSaveButton;
  gResultsControls[3] = gResultsCaption;
}

// Builds the option tables and fills in the current settings. It runs before the network and host
// pages because their arrays take gSessionOptionsTerminal, gJoinSortTerminal and
// gHostSettingsTerminal from here.
void buildTerminals(int32_t W) {
  // The chat room's settings and tuning rows (its layout: game/net/chat_room_controls.cpp). The
  // settings show six rows of 16: four pixels more than 94 keep the sixth row's text off the bottom
  // frame line and the tuning row's black border below it; the tuning row, one row of 16 high, ends
  // with its border above the next-circuit line (y 288).
  gTuningPresetTerminal = terminal(W / 2 - 123, 269, 361, 16);
  // Thirty numbered choices with one shared text.
  repeatedRow(gTuningPresetTerminal, 0, "TuningConfigSetting", "hohoho ", 30, 0);

  const auto laps = {"TrainingSetup1Laps", "TrainingSetup3Laps", "TrainingSetup5Laps", "TrainingSetup9Laps"};
  const auto styles = {"TrainingSetupStyleRacing", "TrainingSetupStyleStunts"};
  const auto timeOuts = {"HostTimeOut1", "HostTimeOut2", "HostTimeOut3", "HostTimeOut4", "HostTimeOut5", "HostTimeOut6"};
  const auto stuntModes = {"HostStuntMode1", "HostStuntMode2"};
  const auto timeLimits = {"HostTimeLimit1", "HostTimeLimit2", "HostTimeLimit3", "HostTimeLimit4"};
  const auto scoreLimits = {"HostScoreLimit0", "HostScoreLimit1", "HostScoreLimit2", "HostScoreLimit3",
                            "HostScoreLimit4"};
  const auto weathers = {"TrainingSetupWeatherNone", "TrainingSetupWeatherMedium", "TrainingSetupWeatherRough"};

  // A row's position is the key under which it is inserted and later fetched, as GetOption(3) does
  // below. Rows 5 and 6 carry the same title but hold different limits, time and score. Both start
  // disabled, as do the time-out and stunt-mode rows, while the style row starts on racing.
  ConfigTerminal* t = gSessionOptionsTerminal = terminal(W / 2 - 123, 168, 361, 98);
  optionRow(t, 0, "TrainingSetupVenue", {}, -1);
  optionRow(t, 1, "TrainingSetupStyle", styles, 0);
  optionRow(t, 2, "TrainingSetupDuration", laps, 0);
  optionRow(t, 3, "HostTimeOut", timeOuts, 0, false);
  optionRow(t, 4, "HostStuntMode", stuntModes, 0, false);
  optionRow(t, 5, "HostLimit", timeLimits, 0, false);
  optionRow(t, 6, "HostLimit", scoreLimits, 0, false);
  optionRow(t, 7, "TrainingSetupWeather", weathers, 0);
  numbersRow(t, 8, "HostMaxPlayers", 1, 8, 7);

  // Nine rows of 16 show at a time: four pixels more than 142 keep the ninth row's text off the bottom
  // frame line, with the gap the rows above keep to their dividing lines (the page's text stands at 253).
  t = gHostSettingsTerminal = terminal(W / 2 - 62, 103, 306, 146);
  // The host name row holds a single blank text, passed as it stands instead of being looked up as
  // a key.
  optionRow(t, 0, "HostHostname", {" "}, 0, true, false);
  optionRow(t, 1, "TrainingSetupVenue", {}, -1);
  optionRow(t, 2, "TrainingSetupStyle", styles, 0);
  optionRow(t, 3, "TrainingSetupDuration", laps, 0);
  // Disabled here: it shows the time-out that hosting takes from the settings.
  const int16_t setTimeOut = gGameSettings.host_timeout;
  // A stored value outside the six choices falls back to the first, so Select gets an index that
  // exists.
  const int16_t timeOut = setTimeOut >= 0 && setTimeOut <= 5 ? setTimeOut : int16_t{0};
  optionRow(t, 4, "HostTimeOut", timeOuts, timeOut, false);
  optionRow(t, 5, "HostStuntMode", stuntModes, 0, false);
  optionRow(t, 6, "HostLimit", timeLimits, 0, false);
  // The score limit that hosting a score contest takes from the settings (stepped, the row skips "No
  // score limit": a score contest has a limit, and the time contest is the one without).
  const int16_t setScoreLimit = gGameSettings.host_scorelimit;
  optionRow(t, 7, "HostLimit", scoreLimits, setScoreLimit >= 0 && setScoreLimit <= 4 ? setScoreLimit : int16_t{0},
            false);
  optionRow(t, 8, "TrainingSetupWeather", weathers, 0);
  // The setting counts players from 1 and the row's choices from 0: a maximum of 8 selects index
  // 7.
  numbersRow(t, 9, "HostMaxPlayers", 1, 8, static_cast<int16_t>(gGameSettings.host_maxplayers - 1));
  // The host type chosen last time, as hosting will use it.
  optionRow(t, 10, "HostHostType", {"HostInternetGame", "HostLANGame"}, gGameSettings.host_type == 1 ? 1 : 0);
  // For host type 1 the row is disabled, because hostNetworkSpeedChoice fixes the speed at "LAN"
  // and the stored speed has no effect.
  optionRow(t, 11, "HostNetworkSpeed", {"Modem", "ISDN", "LAN"}, hostNetworkSpeedChoice(), gGameSettings.host_type != 1);

  t = gTrainingSetupTerminal = terminal(W / 2 - 62, 140, 306, 128);
  optionRow(t, 0, "TrainingSetupVenue", {}, -1);
  optionRow(t, 1, "TrainingSetupDuration", laps, lapChoice(gGameSettings.training_laplimit));
  repeatedRow(t, 2, "TuningConfigSetting", "", 30, 0);
  const bool ghost = gGameSettings.ghost_mode != 0;
  // training_maxplayers counts the player too, so 8 stands for seven computer riders. A result
  // outside 0 to 7 becomes 0, which also disables the difficulty row below.
  int16_t riders = static_cast<int16_t>(gGameSettings.training_maxplayers - 1);
  if (riders < 0 || riders > 7) riders = 0;
  optionRow(t, 3, "TrainingSetupAIs", {"0", "1", "2", "3", "4", "5", "6", "7"}, ghost ? 0 : riders, true, false);
  // The ghost is choice 8, directly after the digits 0 to 7. It is added separately because its
  // caption comes from the string table while the digits are literal texts. In ghost mode the row
  // is first built on 0 and then moved to 8.
  t->GetOption(3)->AddChoice(8, traced(getMenuString("TrainingSetupAIOptGhost")));
  if (ghost) t->GetOption(3)->Select(8);
  optionRow(t, 4, "TrainingSetupAIDifficulty",
            {"TrainingSetupAIOpt1", "TrainingSetupAIOpt2", "TrainingSetupAIOpt3", "TrainingSetupAIOpt4",
             "TrainingSetupAIOpt5", "TrainingSetupAIOpt6", "TrainingSetupAIOpt7"},
            gGameSettings.training_difficulty, !ghost && riders != 0);

  // The tuning rows start from the values gSledTuning reports, used directly as choice indexes.
  // The order of the keys in each list therefore has to follow the numbering of the matching
  // getter.
  t = gTuningTerminal = terminal(W / 2 + 33, 164, 340, 256);
  optionRow(t, 0, "TrainingTuningModel", {"TrainingTuningM440", "TrainingTuningM600", "TrainingTuningM800"},
            s16(gSledTuning.getModel()));
  optionRow(t, 1, "TrainingTuningLug", {"TrainingTuning1Inch", "TrainingTuning1_5Inch", "TrainingTuning2Inch"},
            s16(gSledTuning.getLugHeight()));
  optionRow(t, 2, "TrainingTuningStuds", {"TrainingTuningOn", "TrainingTuningOff"}, s16(gSledTuning.getStuds()));
  optionRow(t, 3, "TrainingTuningCouple", {"TrainingTuning2Inch", "TrainingTuning5Inch", "TrainingTuning10Inch"},
            s16(gSledTuning.getFrontCouple()));
  optionRow(t, 4, "TrainingTuningStabilizer", {"TrainingTuningSoft", "TrainingTuningMedium", "TrainingTuningHard"},
            s16(gSledTuning.getStabilizerStiffness()));
  optionRow(t, 5, "TrainingTuningClutch", {"TrainingTuningPack1", "TrainingTuningPack2", "TrainingTuningPack3"},
            s16(gSledTuning.getClutch()));

  gTuningConfigTerminal = terminal(W / 2 - 226, 125, 276, 16);
  ConfigOption* configs = repeatedRow(gTuningConfigTerminal, 0, "Configuration", "", 30, 0);
  // All 30 slots exist, but the row is cut to the presets after the first three, and to at least
  // one choice. With 10 presets 7 choices remain; with 3 presets 1 remains. Raising the count
  // later within 30 needs no new choices.
  configs->choiceCount = static_cast<int16_t>(gTuningPresetCount - 3 < 1 ? 1 : gTuningPresetCount - 3);

  // One row high: the join page's decoration pictures stand below its row.
  gJoinSortTerminal = terminal(W / 2 - 142, 124, 256, 20);
  optionRow(gJoinSortTerminal, 0, "JoinSortBy", {"JoinSortByPing", "JoinSortByName", "JoinSortByWait"},
            gJoinSortOrder >= 0 && gJoinSortOrder <= 2 ? gJoinSortOrder : 0);
}

void buildTuningPage(int32_t W) {
  gTuningDescriptionList = textList(W / 2 - 104, 165, 300, 128);
  const char* descriptions[] = {"TrainingTuningTopSpeed", "TrainingTuningAcceleration", "TrainingTuningSteering",
                                "TrainingTuningSnowLift", "TrainingTuningStability"};
  // Five texts are each followed by an empty line and the sixth is added after the loop without
  // one, which makes eleven entries.
  for (const char* key : descriptions) {
    gTuningDescriptionList->AddString(traced(getMenuString(key)));
    gTuningDescriptionList->AddString(traced(""));
  }
  gTuningDescriptionList->AddString(traced(getMenuString("TrainingTuningTraction")));
  gTuningConfigNameEntry = own(new (std::nothrow) EditControl(s16(W / 2 - 102), 126, 148, 16, 1));
  // Index 3 is the first preset after the three left out of the configuration row, and it exists
  // only from a count of 4. Below that the field starts empty.
  gTuningConfigNameEntry->SetText(gTuningPresetCount >= 4 ? gTuningPresets[3].name : "");
  gTuningButtons[0] = own(new (std::nothrow) OverlayButton(117, 118, 119, s16(W / 2 - 226), 420, 128, 32));
  gTuningButtons[1] = own(new (std::nothrow) OverlayButton(120, 121, 122, s16(W / 2 - 90), 420, 128, 32));
  for (int i = 0; i < 3; ++i) {
    // The three model pictures share one place, one number per model from 113 to 115. They are
    // made at 256 x 128 and then set to 400 x 188.
    gTuningModelPictures[i] = picture(113 + i, W / 2 - 300, 140, 256, 128);
    gTuningModelPictures[i]->SetHeight(188);
    gTuningModelPictures[i]->SetWidth(400);
  }
  for (int i = 0; i < 6; ++i) {
    gTuningRatingPictures[i] = picture(107 + i, W / 2 - 300, 140, 128, 128);
    gTuningRatingPictures[i]->SetHeight(163);
    gTuningRatingPictures[i]->SetWidth(400);
  }
  // First picture number and width of each bar column. The second column takes numbers 100 to 105
  // and the third 94 to 99, so the numbers do not rise from left to right.
  const int32_t firstBar[3] = {88, 100, 94};
  const int32_t barWidth[3] = {128, 64, 128};
  for (int column = 0; column < 3; ++column) {
    for (int i = 0; i < 6; ++i) {
      gTuningBars[column][i] =
          picture(firstBar[column] + i, W / 2 - 104 + 130 * column, 170 + 16 * i, barWidth[column], 10);
    }
  }
}

// Builds the host, lobby, join list and waiting room controls. It needs the back button, the
// session options and the sort row from the earlier steps, and makes gNetworkPictures, from which
// buildJoinAndHostPages takes one.
void buildNetworkControls(int32_t W, int32_t H, int32_t T) {
  for (int i = 0; i < 6; ++i) gHostPageRows[i] = button(11 + i, 17 + i, W / 2 - 155, T + 110 + 39 * i, 310, 39, 1);
  // Button picture and current-tab picture of each lobby tab. partnerPicture holds the same pairs,
  // and the two tables must change together, or carryTabSelection no longer finds the tab on the
  // new page.
  const int32_t tabs[6][2] = {{60, 61}, {62, 63}, {64, 65}, {69, 70}, {71, 72}, {86, 87}};
  for (int i = 0; i < 6; ++i) {
    // Tabs are 84 wide and 90 apart, leaving a gap of 6. Highlighting keeps the picture, since
    // both states use the same number.
    gLobbyTabButtons[i] = button(tabs[i][0], tabs[i][0], W / 2 - 296 + 90 * i, 69, 84, 24, 1);
    gLobbyTabPictures[i] = picture(tabs[i][1], W / 2 - 296 + 90 * i, 73, 84, 24);
  }
  // 49 columns, the width chat lines are wrapped to, and clear of the chat room's short player list
  // beside it (from W/2 + 125); on a taller screen it takes the rows the chat room's panel has below
  // (chatRoomExtraRows).
  const int32_t below = chatRoomExtraRows();
  gLobbyChatList = textList(W / 2 - 296, 300, 417, 96 + below);
  // Below the chat list's last pixel row, above the host line (from y 410 at 640 x 480).
  gLobbyChatEntry = own(new (std::nothrow) EditControl(s16(W / 2 - 296), s16(396 + below), 592, 14, 1));
  gLobbyPlayerList = textList(W / 2 - 296, 110, 280, 176, 1);
  gLobbyServerList = textList(W / 2 - 296, 110, 592, 176, 1);
  gHostInfoLine = textList(W / 2 - 296, 410 + below, 592, 16);
  const int32_t pictures[4] = {46, 56, 57, 58};
  for (int i = 0; i < 4; ++i) gNetworkPictures[i] = picture(pictures[i], W / 2 - 128, H / 2 - 32, 256, 32);
  // Each lobby tab page: the tab row (the current tab as its picture), the back button and the page's
  // lists.
  for (int page = 0; page < kLobbyTabPages; ++page) {
    AbstractControl** controls = gLobbyTabPageControls[page];
    for (int i = 0; i < 6; ++i) {
      // Tab i keeps index i on each page; only the kind of control differs. On page 2, slot 2
      // holds the picture and the other five slots hold buttons, so a row number means the same
      // tab on every lobby page.
      controls[i] = i == page ? static_cast<AbstractControl*>(gLobbyTabPictures[i]) : gLobbyTabButtons[i];
    }
    controls[6] = gPageBackButton;
    // The server list and the player list start at the same corner, so a page gets one of them:
    // page 0 the servers, the other pages the players.
    controls[7] = page == 0 ? static_cast<AbstractControl*>(gLobbyServerList) : gLobbyPlayerList;
    controls[8] = gLobbyChatList;
    controls[9] = gHostInfoLine;
    controls[10] = gSessionOptionsTerminal;
  }
  for (int i = 0; i < 6; ++i) gHostPageControls[i] = gHostPageRows[i];
  gHostPageControls[6] = gPageBackButton;
  gJoinPageControls[0] = gLobbyServerList;
  gJoinPageControls[1] = gJoinSortTerminal;
  gJoinPageControls[2] = gPageBackButton;
  gJoinPageControls[3] = gNetworkPictures[0];
  gWaitingRoomList = textList(W / 2 - 296, 110, 592, 288);
  gWaitingRoomControls[0] = gPageBackButton;
  gWaitingRoomControls[1] = gWaitingRoomList;
  gServerListControls[0] = gLobbyServerList;
  gServerListControls[1] = gHostInfoLine;
  gServerListControls[2] = gPageBackButton;
}

TextButton* textButton(const char* key, int32_t x, int32_t y, int32_t w) {
  return own(new (std::nothrow) TextButton(traced(getMenuString(key)), s16(x), s16(y), s16(w), 16));
}

void buildJoinAndHostPages(int32_t W, int32_t H) {
  // The tabs and buttons are text buttons; the current tab does not answer a click.
  TextButton* lanTab = textButton("JoinTabLan", W / 2 - 296, 124, 70);
  TextButton* internetTab = textButton("JoinTabInternet", W / 2 - 220, 124, 70);
  TextButton* lanTabHere = textButton("JoinTabLan", W / 2 - 296, 124, 70);
  TextButton* internetTabHere = textButton("JoinTabInternet", W / 2 - 220, 124, 70);
  lanTabHere->clickable = internetTabHere->clickable = 0;
  TextButton* addressTab = textButton("JoinTabAddress", W / 2 - 296, 148, 70);
  // The caption of the list on show is lit; the others are buttons.
  lanTabHere->caption = internetTabHere->caption = TextButton::kShownCaption;
  lanTab->caption = internetTab->caption = addressTab->caption = TextButton::kOtherCaption;
  TextButton* join = textButton("JoinJoin", W / 2 + 130, 124, 150);
  TextButton* refresh = textButton("JoinRefresh", W / 2 + 130, 172, 150);
  TextButton* stop = textButton("JoinStop", W / 2 + 130, 190, 150);
  // Takes the place of the join button; the address page lists this one and not the other.
  TextButton* send = textButton("JoinSend", W / 2 + 130, 124, 150);
  // Host: a plate at the bottom right, as the single-play page's start, where a player looks for it.
  ImageButton* host = button(kHostButtonPicture, kHostButtonHighlightPicture, W / 2 + 80, H - 42, 150, 39, 0);
  TextButton* settings = textButton("HostSettingsTab", W / 2 - 296, 124, 150);
  gLanServerList = textList(W / 2 - 296, 226, 592, 136, 1);
  gInternetServerList = textList(W / 2 - 296, 226, 592, 136, 1);
  gJoinHeaderLine = textList(W / 2 - 296, 206, 592, 16);
  gJoinStatusLine = textList(W / 2 - 296, 366, 592, 16);
  // In the right column under Join, clear of the row of the join page's two column captions (the
  // decoration pictures at W/2 - 238 and W/2 + 18, 88 wide, at y 148) and of the list's header line
  // (y 206): three rows show, the fourth scrolls in.
  gLanOptionsTerminal = terminal(W / 2 + 130, 144, 150, 52);
  optionRow(gLanOptionsTerminal, 0, "JoinSortBy", {"JoinSortByPing", "JoinSortByName", "JoinSortByWait"}, 0);
  // The longest wait runs from 0 to 15, so here the choice index equals the number shown.
  numbersRow(gLanOptionsTerminal, 1, "JoinMaxWait", 0, 15, 0);
  optionRow(gLanOptionsTerminal, 2, "TrainingSetupStyle", {"TrainingSetupStyleRacing", "TrainingSetupStyleStunts"}, 0);
  numbersRow(gLanOptionsTerminal, 3, "HostMaxPlayers", 1, 8, 7);
  gJoinAddressEntry = own(new (std::nothrow) EditControl(s16(W / 2 - 142), 124, 256, 16, 1));
  gHostNameEntry = own(new (std::nothrow) EditControl(s16(W / 2 - 62), 80, 200, 16, 1));
  // Starts hidden, although the host settings page lists it from the beginning.
  gHostNameEntry->visible = 0;
  gHostPageText = textList(W / 2 - 62, 253, 306, 64);
  ScrollTextTerminal* addressHelp = textList(W / 2 - 296, 148, 400, 48);
  const int32_t statusPictures[4] = {kJoinReadyPicture, kJoinMeasuringPicture, kJoinReadyPicture, kJoinMeasuringPicture};
  // The four status pictures lie on one spot and start hidden and unclickable. Ready and measuring
  // alternate, so indexes 0 and 2 show the same picture, as do 1 and 3.
  for (int i = 0; i < 4; ++i) {
    gJoinStatusPictures[i] = own(new (std::nothrow) Image(statusPictures[i], s16(W / 2 + 130), 100, 128, 16, 0));
    gJoinStatusPictures[i]->clickable = 0;
    gJoinStatusPictures[i]->visible = 0;
  }
  Image* hostPicture = own(new (std::nothrow) Image(kHostPagePicture, s16(W / 2 - 296), 103, 128, 16, 0));
  hostPicture->clickable = 0;
  // Borrowed from the network controls, so buildNetworkControls must have run; otherwise the
  // transit page would receive a null pointer.
  Image* waitPicture = gNetworkPictures[1];

  // The page lists give the arrays their row order. Several of these controls, such as join,
  // refresh and send, have no global of their own and are reached through their page arrays alone;
  // gOwned still deletes them. The array bounds are the same constants as the globals', so the
  // copies below fit exactly.
  AbstractControl* lan[kLanPageControls] = {internetTab, lanTabHere, gLanServerList, gPageBackButton,
                                            join, gJoinStatusLine, gLanOptionsTerminal, gJoinHeaderLine};
  AbstractControl* internet[kInternetPageControls] = {
      lanTab, internetTabHere, gInternetServerList, gPageBackButton, join, gJoinStatusLine, refresh,
      gJoinSortTerminal, gJoinStatusPictures[0], gJoinStatusPictures[1], gJoinStatusPictures[2], stop,
      gJoinStatusPictures[3]};
  AbstractControl* address[kAddressPageControls] = {lanTab, internetTab, gPageBackButton, addressHelp, gJoinStatusLine,
                                                    send};
  AbstractControl* hostPage[kHostSettingsPageControls] = {gPageBackButton, host, gHostSettingsTerminal, gHostPageText,
                                                         gHostNameEntry, hostPicture};
  std::memcpy(gLanPageControls, lan, sizeof lan);
  std::memcpy(gInternetPageControls, internet, sizeof internet);
  std::memcpy(gAddressPageControls, address, sizeof address);
  std::memcpy(gHostSettingsPageControls, hostPage, sizeof hostPage);
  // Both spare host pages hold the same three controls, and the two join switch pages below
  // likewise share their four.
  for (auto& page : gHostSparePageControls) {
    page[0] = settings;
    page[1] = gPageBackButton;
    page[2] = host;
  }
  for (auto& page : gJoinSwitchPageControls) {
    page[0] = lanTab;
    page[1] = internetTab;
    page[2] = addressTab;
    page[3] = gPageBackButton;
  }
  gTransitPageControls[0] = waitPicture;
}

// The partner picture of a lobby tab button.
int32_t partnerPicture(const AbstractControl* control) {
  // A null entry or a control that is not an ImageButton gives null here and -1 as the result, as
  // does a button outside the table. carryTabSelection reads a negative number as "no tab" and
  // skips its search.
  const auto* b = dynamic_cast<const ImageButton*>(control);
  if (b == nullptr) return -1;
  const int32_t pairs[6][2] = {{60, 61}, {62, 63}, {64, 65}, {69, 70}, {71, 72}, {86, 87}};
  for (const auto& pair : pairs) {
    if (b->normalPicture == pair[0]) return pair[1];
  }
  return -1;
}

void setHighlight(AbstractControl* const* controls, int16_t count, int16_t row, uint8_t on) {
  // The bounds test lets callers pass -1 or a row that a shorter page does not have; such a row is
  // ignored instead of reading outside the array.
  if (row >= 0 && row < count && controls[row] != nullptr) controls[row]->highlight = on;
}

// The first control under the pointer, -1 for none.
int16_t firstHit(AbstractControl* const* controls, int16_t count, int16_t px, int16_t py, uint8_t keyboardMode) {
  // Array order decides when controls overlap: the lowest index that reports a hit wins. Null
  // slots are passed over.
  for (int16_t i = 0; i < count; ++i) {
    if (controls[i] != nullptr && controls[i]->HitTest(px, py, keyboardMode)) return i;
  }
  return -1;
}

// The next or previous row with wrap (from none: the first, or the last).
int16_t steppedRow(int16_t row, int16_t count, bool next) {
  // With four rows, next goes from 3 to 0 and previous from 0 to 3. From -1, next gives 0 and
  // previous gives 3. The step does not ask whether a row is visible or null.
  if (next) return static_cast<int16_t>(row + 1 >= count || row < -1 ? 0 : row + 1);
  return static_cast<int16_t>(row <= 0 ? count - 1 : row - 1);
}

// Moves the highlight from the old row to the new one and stores it.
void changeRow(AbstractControl* const* controls, int16_t count, int16_t* row, int16_t now) {
  // An unchanged row returns before its highlight is touched, which is why the handlers light a
  // kept row themselves. Otherwise the old row goes dark before the new one is lit.
  if (now == *row) return;
  setHighlight(controls, count, *row, 0);
  setHighlight(controls, count, now, 1);
  *row = now;
}

}  // namespace

// The order is a dependency chain: page controls supply the back button, terminals the option
// tables, and network controls the lists and pictures that the join and host pages collect. The
// built flag is set last, after every step has run.
void createMenuWidgets() {
  if (gMenuWidgetsBuilt) return;
  const int32_t W = gScreen.width, H = gScreen.height;
  const int32_t VW = gGameViewPort.width, VH = gGameViewPort.height, T = gViewSize.verticalMargin;
  buildDialogControls(W, H);
  buildPageControls(W, H, VW, VH, T);
  buildTerminals(W);
  buildTuningPage(W);
  buildNetworkControls(W, H, T);
  createChatRoomControls();
  buildJoinAndHostPages(W, H);
  gMenuWidgetsBuilt = 1;
}

// Deletes the chat room's controls first, then each owned control once through gOwned. The globals
// and page arrays only borrowed them, so they are set to null afterwards; a handler that still
// gets such an array skips the empty slots.
void destroyMenuWidgets() {
  if (!gMenuWidgetsBuilt) return;
  destroyChatRoomControls();
  for (int i = 0; i < gOwnedCount; ++i) {
    delete gOwned[i];
    gOwned[i] = nullptr;
  }
  // Starting again from zero lets a later createMenuWidgets fill the ownership table from its
  // beginning.
  gOwnedCount = 0;
  gDialogOkButton = gDialogCancelButton = gDialogYesButton = gDialogNoButton = nullptr;
  gLoginNameEntry = nullptr;
  gLoginPasswordEntry = gServerPasswordEntry = nullptr;
  gDialogTextList = nullptr;
  gQuitButton = gQuitBackButton = nullptr;
  gCreditsPicture = nullptr;
  gPageBackButton = gLoadPlayButton = gDeleteButton = gResultsSaveButton = nullptr;
  gSavedGamesList = gSavedGameInfo = gResultsText = nullptr;
  gResultsCaption = nullptr;
  for (auto* p : {&gTuningPresetTerminal, &gSessionOptionsTerminal, &gHostSettingsTerminal, &gTrainingSetupTerminal,
                  &gTuningTerminal, &gTuningConfigTerminal, &gJoinSortTerminal}) {
    *p = nullptr;
  }
  gTuningDescriptionList = gLobbyChatList = gLobbyPlayerList = gLobbyServerList = gHostInfoLine = nullptr;
  gWaitingRoomList = nullptr;
  gTuningConfigNameEntry = gLobbyChatEntry = nullptr;
  std::memset(gInRaceMenuRows, 0, sizeof gInRaceMenuRows);
  std::memset(gSavedGamesTabs, 0, sizeof gSavedGamesTabs);
  std::memset(gQuitPageControls, 0, sizeof gQuitPageControls);
  std::memset(gInRaceMenuControls, 0, sizeof gInRaceMenuControls);
  std::memset(gSavedGamesPage1, 0, sizeof gSavedGamesPage1);
  std::memset(gSavedGamesPage2, 0, sizeof gSavedGamesPage2);
  std::memset(gSavedGamesPage3, 0, sizeof gSavedGamesPage3);
  std::memset(gResultsControls, 0, sizeof gResultsControls);
  std::memset(gTuningButtons, 0, sizeof gTuningButtons);
  std::memset(gTuningModelPictures, 0, sizeof gTuningModelPictures);
  std::memset(gTuningRatingPictures, 0, sizeof gTuningRatingPictures);
  std::memset(gTuningBars, 0, sizeof gTuningBars);
  std::memset(gHostPageRows, 0, sizeof gHostPageRows);
  std::memset(gLobbyTabButtons, 0, sizeof gLobbyTabButtons);
  std::memset(gLobbyTabPictures, 0, sizeof gLobbyTabPictures);
  std::memset(gLobbyTabPageControls, 0, sizeof gLobbyTabPageControls);
  std::memset(gNetworkPictures, 0, sizeof gNetworkPictures);
  std::memset(gHostPageControls, 0, sizeof gHostPageControls);
  std::memset(gJoinPageControls, 0, sizeof gJoinPageControls);
  std::memset(gWaitingRoomControls, 0, sizeof gWaitingRoomControls);
  std::memset(gServerListControls, 0, sizeof gServerListControls);
  std::memset(gLanPageControls, 0, sizeof gLanPageControls);
  std::memset(gInternetPageControls, 0, sizeof gInternetPageControls);
  std::memset(gAddressPageControls, 0, sizeof gAddressPageControls);
  std::memset(gHostSettingsPageControls, 0, sizeof gHostSettingsPageControls);
  std::memset(gHostSparePageControls, 0, sizeof gHostSparePageControls);
  std::memset(gJoinSwitchPageControls, 0, sizeof gJoinSwitchPageControls);
  std::memset(gTransitPageControls, 0, sizeof gTransitPageControls);
  std::memset(gJoinStatusPictures, 0, sizeof gJoinStatusPictures);
  gLanServerList = gInternetServerList = gJoinStatusLine = gJoinHeaderLine = gHostPageText = nullptr;
  gLanOptionsTerminal = nullptr;
  gJoinAddressEntry = gHostNameEntry = nullptr;
  gMenuWidgetsBuilt = 0;
}

// Picks the highlighted row of an ordinary page. A forced row comes first, then a key step, then
// the control under the pointer. When nothing is hit, `keep` decides between holding the old row
// and dropping to -1.
void handleMenuItems(AbstractControl* const* controls, int16_t count, int16_t px, int16_t py, uint32_t,
                     uint8_t keyboardMode, bool next, bool previous, int16_t forcedRow, int16_t* row, bool keep) {
  if (row == nullptr) return;
  // An open dialog takes the input, so the page behind it reports no row. The controls' highlight
  // flags are left as they are.
  if (gCurrentDialog != nullptr) {
    *row = -1;
    return;
  }
  // Every negative value counts as "not forced", so the test below needs to compare with -1 alone.
  if (forcedRow < -1) forcedRow = -1;
  if (count < 0 || controls == nullptr) return;
  const int16_t old = *row;
  int16_t now = old;
  if (forcedRow != -1) {
    now = forcedRow;
  } else if (keyboardMode && (next || previous)) {
    now = steppedRow(old, count, next);
  } else {
    // Also reached in keyboard mode when neither next nor previous is set; the mode is passed on
    // so that each control's HitTest can take account of it.
    const int16_t hit = firstHit(controls, count, px, py, keyboardMode);
    if (hit >= 0) {
      now = hit;
    } else if (keep) {
      // The row stays the same, so changeRow will return early; the light is switched on here in
      // case something else turned it off.
      setHighlight(controls, count, old, 1);
    } else {
      now = -1;
    }
  }
  changeRow(controls, count, row, now);
}

// The lobby tabs' version of handleMenuItems. It differs in two ways: keyboard mode does not test
// the pointer at all, and a miss with the mouse keeps the old row, so a tab page does not lose its
// selection when the pointer leaves the controls.
void handleTabPageItems(int16_t px, int16_t py, uint32_t, uint8_t keyboardMode, bool next, bool previous,
                        int16_t forcedRow, int16_t* row, AbstractControl* const* controls, int16_t count) {
  if (row == nullptr) return;
  if (gCurrentDialog != nullptr) {
    *row = -1;
    gLastTabPageRow = -1;
    return;
  }
  // Taken before the row is read, so that steps and highlight changes in this call start from the
  // tab the page change selected. Clearing it keeps later calls from jumping back to that tab.
  if (gCarriedTabRow != -1) {
    *row = gCarriedTabRow;
    gCarriedTabRow = -1;
  }
  if (forcedRow < -1) forcedRow = -1;
  if (count < 0 || controls == nullptr) return;
  const int16_t old = *row;
  int16_t now = old;
  if (forcedRow != -1) {
    now = forcedRow;
  } else if (keyboardMode) {
    // Without a step the row simply stays, whatever lies under the pointer.
    if (next || previous) now = steppedRow(old, count, next);
  } else {
    const int16_t hit = firstHit(controls, count, px, py, keyboardMode);
    if (hit >= 0) {
      now = hit;
    } else {
      setHighlight(controls, count, old, 1);
    }
  }
  changeRow(controls, count, row, now);
  // Remembered even when unchanged, so that carryTabSelection can darken the right control if the
  // page is switched next.
  gLastTabPageRow = *row;
}

// Keeps the selection on the same tab when the lobby page changes. If row 2 of the old page is the
// button with picture 64, its partner is 65, and the new page's Image with number 65 gives the new
// row. A row that is no tab button, or has no partner on the new page, ends at row 0.
void carryTabSelection(int16_t* row, AbstractControl* const* oldControls, AbstractControl* const* newControls,
                       int16_t oldCount, int16_t newCount) {
  if (row == nullptr) return;
  int16_t carried = 0;
  if (oldCount > 0 && newCount > 0 && oldControls != nullptr && newControls != nullptr && *row >= 0 &&
      *row < oldCount) {
    const int32_t partner = partnerPicture(oldControls[*row]);
    // A partner of -1 stops the loop before its first pass, which leaves the carried row at 0.
    for (int16_t j = 0; partner >= 0 && j < newCount; ++j) {
      const auto* image = dynamic_cast<const Image*>(newControls[j]);
      if (image != nullptr && image->number == partner) {
        carried = j;
        break;
      }
    }
  }
  // The old page's light is cleared by the remembered row and not by *row, which the caller may
  // have changed since the last handler call.
  if (oldControls != nullptr) setHighlight(oldControls, oldCount, gLastTabPageRow, 0);
  if (newControls != nullptr) setHighlight(newControls, newCount, carried, 1);
  *row = carried;
  // Stored as well as returned, because the next handleTabPageItems call may come with a row
  // variable that still holds the old page's value.
  gCarriedTabRow = carried;
}

// Keeps gGameSubPage within 1 to n. With n = 5, a step up from 1 to 0 becomes 5, a step down from
// 5 to 6 becomes 1, and 3 stays. An n of 0 leaves the row alone.
void wrapMenuRow(int16_t n) {
  if (n == 0) return;
  if (gGameSubPage <= 0) {
    gGameSubPage = n;
  } else if (gGameSubPage > n) {
    gGameSubPage = 1;
  }
}

namespace {
void placeCursorAt(int16_t n, float x) {
  // The row is wrapped before the port is tested, so the selection stays in range even when there
  // is no cursor to draw.
  wrapMenuRow(n);
  if (n == 0 || gMenuOverlayPort.state != 34) return;
  // The engine calls below act on the current port, so the caller's port is remembered and put
  // back at the end.
  qv_OverlayPort* current = gCurOverlayPort;
  qv_SetCurrentOverlayPort(&gMenuOverlayPort);
  qv_Overlay cursor;
  // Reads the overlay's whole record, changes visibility and position, and writes it back, so that
  // its other fields stay as they were.
  qv_GetOverlayInfo(23, &cursor);
  cursor.flags |= qv_kOverlayVisible;
  cursor.x = x;
  // Rows count from 1 and are 16 high: with no margin, row 1 lies at y 112 and row 5 at y 176.
  cursor.y = static_cast<float>(gViewSize.verticalMargin + 96 + 16 * gGameSubPage);
  qv_SetOverlayInfo(23, &cursor);
  // Drops an error left by the overlay calls, so that a later check of the error state does not
  // end the program over the cursor.
  qv_ClearError();
  if (current != nullptr) qv_SetCurrentOverlayPort(current);
}
}  // namespace

// At a screen width of 640 this cursor stands at x 176, and the right-hand one below at x 384.
void placeRowCursor(int16_t n) { placeCursorAt(n, static_cast<float>(gScreen.width / 2 - 144)); }
void placeRowCursorRight(int16_t n) { placeCursorAt(n, static_cast<float>(gScreen.width / 2 + 64)); }

void resetEntryRowAndText() {
  gGameRow = 4;
  // Clears the whole buffer, not just its first character, so no rest of an earlier, longer text
  // stays behind a new one.
  std::memset(gMenuTextBuffer, 0, sizeof gMenuTextBuffer);
}

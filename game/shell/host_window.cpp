/*
 * Builds the dedicated host's controls from the saved settings, reads them back into the settings
 * and a session race, and runs the commands behind the buttons and lists. For Host, End Host and
 * Exit, runHostCommand only raises request flags for other code to act on. Each command also
 * raises the activity flag, on which rereadHostWindowSettings calls startDedicatedHost to store
 * the controls again. Most lists hold localized texts, so a choice is recognized by its text
 * through the same key tables that filled them. createDedicatedHostControls must come first, since
 * an absent control reads as empty or unchecked.
 */
#include "game/shell/host_window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "engine/base/game_hooks.h"
#include "game/settings/config_file.h"
#include "game/settings/game_settings.h"
#include "game/settings/menu_string_table.h"
#include "game/settings/race_lap_count.h"
#include "game/settings/startup_flags.h"
#include "game/shell/host_controls.h"
#include "game/shell/host_requests.h"
#include "game/shell/map_cycle.h"
#include "game/shell/shell_hooks.h"

namespace {

// Where the running command came from; outside runHostCommand it stays at Window. Commands can
// read it through currentHostCommandOrigin.
HostCommandOrigin gOrigin = HostCommandOrigin::Window;
std::string gTrayTip;

// Keys of the lists' items, in list order.
constexpr const char* kStyleKeys[] = {"HostSetupStyleRacing", "HostSetupStyleStunts"};
constexpr const char* kLapKeys[] = {"HostSetup1Laps", "HostSetup3Laps", "HostSetup5Laps", "HostSetup9Laps"};
// Runs parallel to kLapKeys, and lapItem is its inverse: item 1 is 3 laps here, and 3 laps is item
// 1 there. Change all three together.
constexpr int16_t kLapValues[] = {1, 3, 5, 9};
constexpr const char* kStuntModeKeys[] = {"HostStuntMode1", "HostStuntMode2"};
constexpr const char* kTimeOutKeys[] = {"HostTimeOut1", "HostTimeOut2", "HostTimeOut3",
                                        "HostTimeOut4", "HostTimeOut5", "HostTimeOut6"};
constexpr const char* kTimeLimitKeys[] = {"HostTimeLimit1", "HostTimeLimit2", "HostTimeLimit3", "HostTimeLimit4"};
constexpr int16_t kTimeLimitMinutes[] = {3, 5, 10, 15};
constexpr const char* kScoreLimitKeys[] = {"HostScoreLimit0", "HostScoreLimit1", "HostScoreLimit2",
                                           "HostScoreLimit3", "HostScoreLimit4"};
constexpr const char* kWeatherKeys[] = {"TrainingSetupWeatherNone", "TrainingSetupWeatherMedium",
                                        "TrainingSetupWeatherRough"};

constexpr int kLabelX = 10;
constexpr int kListX = 120;
constexpr int kListWidth = 150;
constexpr int kRowHeight = 20;
constexpr int kDropHeight = 700;

HostControl control(int32_t id, HostControlKind kind, std::string text, int x, int y, int width, int height) {
  HostControl c;
  c.id = id;
  c.kind = kind;
  c.text = std::move(text);
  c.x = x;
  c.y = y;
  c.width = width;
  c.height = height;
  return c;
}

void button(int32_t id, const char* key, int x, int y, int width) {
  addHostControl(control(id, HostControlKind::Button, getMenuString(key), x, y, width, 24));
}
void label(int32_t id, const std::string& text, int x, int y, int width = 100) {
  addHostControl(control(id, HostControlKind::Label, text, x, y, width, kRowHeight));
}
void checkBox(int32_t id, const char* key, int x, int y, int width, bool checked) {
  HostControl c = control(id, HostControlKind::CheckBox, getMenuString(key), x, y, width, 18);
  c.checked = checked;
  addHostControl(c);
}

// A label at x 10 and its drop-down list at x 120 on one row; the list's items are localized keys.
template <size_t N>
void labelledList(int32_t labelId, const char* labelKey, int32_t listId, int y, const char* const (&keys)[N],
                  int32_t selection, int labelWidth = 100) {
  label(labelId, getMenuString(labelKey), kLabelX, y, labelWidth);
  HostControl c = control(listId, HostControlKind::DropDown, "", kListX, y, kListWidth, kRowHeight);
  c.dropHeight = kDropHeight;
  for (const char* key : keys) c.items.emplace_back(getMenuString(key));
  // A saved value outside the items shows as no selection: with six time-out keys, 5 selects the
  // last and 6 gives -1. startDedicatedHost then leaves that setting alone.
  c.selection = selection >= 0 && selection < static_cast<int32_t>(N) ? selection : -1;
  addHostControl(c);
}

void showPair(int32_t labelId, int32_t listId, bool shown) {
  showHostControl(labelId, shown);
  showHostControl(listId, shown);
}
void enablePair(int32_t labelId, int32_t listId, bool enabled) {
  enableHostControl(labelId, enabled);
  enableHostControl(listId, enabled);
}

// The index of the list's text among the keys' localized texts, -1 when none matches.
template <size_t N>
int32_t choiceOf(int32_t listId, const char* const (&keys)[N]) {
  // Matching by text ties the answer to the current language: the items must have been filled from
  // the same strings getMenuString returns now. No selection gives the empty text and so -1.
  const std::string text = hostControlText(listId);
  if (text.empty()) return -1;
  for (size_t i = 0; i < N; ++i) {
    if (sameHostText(text, getMenuString(keys[i]))) return static_cast<int32_t>(i);
  }
  return -1;
}

// The kLapKeys item for a saved lap count; a count with no item, such as 4, falls back to item 2,
// 5 laps.
int32_t lapItem(int32_t laps) {
  switch (laps) {
    case 1: return 0;
    case 3: return 1;
    case 9: return 3;
    default: return 2;
  }
}

int32_t timeLimitItem(int32_t minutes) {
  switch (minutes) {
    case 3: return 0;
    case 5: return 1;
    case 15: return 3;
    default: return 2;
  }
}

// Leaves room for the terminator, so outSize must be at least 1: with 0 the subtraction would
// wrap. A 25-byte text with limit 20 and a 21-byte buffer copies 20 bytes and ends at out[20].
void copyCut(char* out, size_t outSize, const std::string& text, size_t limit) {
  const size_t n = std::min(std::min(text.size(), limit), outSize - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

void setHostSettingsEnabled(bool enabled) {
  for (int32_t id : {kHostEditHostName, kHostListStyle, kHostListPlayerLimit, kHostListMapcycle, kHostButtonNewMapcycle}) {
    enableHostControl(id, enabled);
  }
}

}  // namespace

// Clearing first drops the old controls and their lines, and the order of the calls becomes the
// drawing order. The starting values come from gGameSettings, so the settings must be loaded
// before.
void createDedicatedHostControls() {
  const GameSettings& s = gGameSettings;
  clearHostControls();
  button(kHostButtonHost, "DedHostHost", 530, 280, 100);
  button(kHostButtonEditMapcycle, "DedHostEditMapcycle", 300, 30, 150);
  button(kHostButtonExit, "DedHostExit", 530, 310, 100);
  button(kHostButtonEndHost, "DedHostEndHost", 530, 280, 100);
  // It shares its place with the Host button, so only one of the two should be shown.
  showHostControl(kHostButtonEndHost, false);
  label(kHostLabelHostName, getMenuString("DedHostHostName"), 10, 10);
  HostControl name = control(kHostEditHostName, HostControlKind::EditBox, "", 120, 10, 150, 20);
  name.maxChars = kHostEditLimit;
  addHostControl(name);
  // The box holds the host name from the start: the first map-cycle file may be made below, and that
  // reads every control back into the settings.
  setHostControlText(kHostEditHostName, s.host_name);

  label(kHostLabelVenue, getMenuString("DedHostVenue"), kLabelX, 40, 50);
  HostControl venues = control(kHostListVenue, HostControlKind::DropDown, "", kListX, 40, kListWidth, kRowHeight);
  venues.dropHeight = kDropHeight;
  if (gShellHooks.levelNames != nullptr) venues.items = gShellHooks.levelNames();
  addHostControl(venues);
  selectHostItemText(kHostListVenue, s.host_venue);

  checkBox(kHostCheckMapcycle, "DedHostUseMapCycle", 300, 10, 150, s.usemapcycle != 0);
  labelledList(kHostLabelStyle, "DedHostStyle", kHostListStyle, 70, kStyleKeys, s.host_style == 1 ? 1 : 0);
  // The rows follow the style the list shows. Hosting writes host_matchtype 0 whatever the style, so a
  // host restarted after a stunt contest would otherwise show the lap race's rows under "Stunts".
  const bool racing = s.host_style != 1;
  labelledList(kHostLabelDuration, "DedHostDuration", kHostListDuration, 100, kLapKeys, lapItem(s.host_laplimit));
  showPair(kHostLabelDuration, kHostListDuration, racing);
  labelledList(kHostLabelStuntMode, "HostStuntMode", kHostListStuntMode, 100, kStuntModeKeys,
               s.host_stuntmode == 1 ? 1 : 0);
  showPair(kHostLabelStuntMode, kHostListStuntMode, !racing);
  // Time-out, time limit and score limit share the row at y 130; their conditions exclude each
  // other, so exactly one pair is shown.
  labelledList(kHostLabelTimeOut, "DedHostTimeOut", kHostListTimeOut, 130, kTimeOutKeys, s.host_timeout);
  showPair(kHostLabelTimeOut, kHostListTimeOut, racing);
  labelledList(kHostLabelTimeLimit, "HostLimit", kHostListTimeLimit, 130, kTimeLimitKeys,
               timeLimitItem(s.host_timelimit));
  showPair(kHostLabelTimeLimit, kHostListTimeLimit, !racing && s.host_stuntmode == 0);
  labelledList(kHostLabelScoreLimit, "HostLimit", kHostListScoreLimit, 130, kScoreLimitKeys, s.host_scorelimit);
  showPair(kHostLabelScoreLimit, kHostListScoreLimit, !racing && s.host_stuntmode != 0);

  label(kHostLabelPlayerLimit, getMenuString("DedHostPlayerLimit"), kLabelX, 160);
  HostControl players = control(kHostListPlayerLimit, HostControlKind::DropDown, "", kListX, 160, kListWidth, kRowHeight);
  players.dropHeight = kDropHeight;
  for (int i = 1; i <= 8; ++i) players.items.push_back(std::to_string(i));
  // Items count from 1 and indexes from 0, so 4 players is item 3; a saved value outside 1 to 8,
  // such as 0, selects item 7, 8 players.
  players.selection = s.host_maxplayers >= 1 && s.host_maxplayers <= 8 ? s.host_maxplayers - 1 : 7;
  addHostControl(players);
  labelledList(kHostLabelWeather, "DedHostWeather", kHostListWeather, 190, kWeatherKeys, s.host_weather);

  label(kHostLabelPlayers, getMenuString("DedHostPlayers"), 500, 10);
  addHostControl(control(kHostListPlayers, HostControlKind::ListBox, "", 500, 30, 150, 200));
  label(kHostLabelStatus, getMenuString("DedHostStatus"), 10, 260);
  addHostControl(control(kHostListLog, HostControlKind::ListBox, "", 10, 280, 490, 290));
  // The box takes 16 characters: a longer host name from the settings is cut, and the log says so.
  if (hostControlText(kHostEditHostName) != s.host_name) {
    insertHostListBoxLine(kHostListLog, ("Host name cut to " + std::to_string(kHostEditLimit) + " characters: \"" +
                                         hostControlText(kHostEditHostName) + "\"").c_str());
  }
  checkBox(kHostCheckPassword, "DedHostUsePassword", 300, 70, 150, s.usepassword != 0);
  checkBox(kHostCheckPlayerList, "DedHostUsePlayerList", 300, 150, 160, s.useplayerList != 0);
  label(kHostLabelPassword, getMenuString("DedHostPassword"), 300, 90, 80);
  HostControl password = control(kHostEditPassword, HostControlKind::PasswordBox, "", 300, 110, 135, 18);
  password.maxChars = kHostEditLimit;
  addHostControl(password);
  setHostControlText(kHostEditPassword, s.server_password);
  button(kHostButtonEditPlayerList, "DedHostEditPlayerlist", 300, 170, 150);
  checkBox(kHostCheckSaveMatch, "DedHostSaveMatch", 300, 210, 160, s.save_replay_online != 0);
  label(kHostLabelMapcycle, "Mapcycle:", 10, 230);
  HostControl cycles = control(kHostListMapcycle, HostControlKind::DropDown, "", 120, 230, 187, kRowHeight);
  cycles.dropHeight = kDropHeight;
  addHostControl(cycles);
  addHostControl(control(kHostButtonNewMapcycle, HostControlKind::Button, "New Mapcycle", 332, 230, 100, 24));

  // Last, once every control exists: if this makes a first map-cycle file, all controls are read
  // back, and one still missing would be stored as empty or unchecked.
  fillMapcycleList();
  selectHostItem(kHostListMapcycle, 0);
  qvu_ShowCursor();
}

// Serves a change of the style list and of the stunt mode list alike, working out the rows from
// both texts. With no style selected, or a text that is neither style, the rows stay as they are.
void onHostStyleChanged() {
  const std::string style = hostControlText(kHostListStyle);
  if (style.empty()) return;
  if (sameHostText(style, getMenuString("HostSetupStyleRacing"))) {
    for (auto [labelId, listId] : {std::pair{kHostLabelDuration, kHostListDuration}, {kHostLabelTimeOut, kHostListTimeOut}}) {
      enablePair(labelId, listId, true);
      showPair(labelId, listId, true);
    }
    for (auto [labelId, listId] : {std::pair{kHostLabelStuntMode, kHostListStuntMode},
                                   {kHostLabelTimeLimit, kHostListTimeLimit},
                                   {kHostLabelScoreLimit, kHostListScoreLimit}}) {
      enablePair(labelId, listId, false);
      showPair(labelId, listId, false);
    }
  } else if (sameHostText(style, getMenuString("HostSetupStyleStunts"))) {
    showPair(kHostLabelDuration, kHostListDuration, false);
    showPair(kHostLabelTimeOut, kHostListTimeOut, false);
    // Racing disabled these lists: shown again, they take input again.
    const bool timeLimit = sameHostText(hostControlText(kHostListStuntMode), getMenuString("HostStuntMode1"));
    // The time limit goes with the first stunt mode; the second mode, or none selected, shows the
    // score limit. All three pairs are enabled, and the one not wanted is merely hidden.
    for (auto [labelId, listId, shown] : {std::tuple{kHostLabelStuntMode, kHostListStuntMode, true},
                                          {kHostLabelTimeLimit, kHostListTimeLimit, timeLimit},
                                          {kHostLabelScoreLimit, kHostListScoreLimit, !timeLimit}}) {
      enablePair(labelId, listId, true);
      showPair(labelId, listId, shown);
    }
  }
}

// Copies the controls into gGameSettings and a fresh HostSessionRace, hands the race to the
// session hook and writes the config file. Visibility plays no part: hidden lists are read too, so
// a racing host also stores its stunt choices. For style, time-out, laps and weather, an
// unrecognized choice leaves the setting as it was and the race field at its default.
void startDedicatedHost() {
  GameSettings& s = gGameSettings;
  HostSessionRace race;

  copyCut(s.host_name, sizeof s.host_name, hostControlText(kHostEditHostName), 20);

  std::string venue = hostControlText(kHostListVenue);
  if (venue.empty()) venue = "Egypt";
  copyCut(s.host_venue, sizeof s.host_venue, venue, sizeof s.host_venue - 1);
  race.venue = venue;
  if (gShellHooks.setLevelFolderPath != nullptr) gShellHooks.setLevelFolderPath(venue);

  if (const int32_t style = choiceOf(kHostListStyle, kStyleKeys); style >= 0) {
    race.raceStyle = static_cast<int16_t>(style);
    s.host_style = static_cast<int16_t>(style);
  }
  s.host_matchtype = 0;

  if (const int32_t timeOut = choiceOf(kHostListTimeOut, kTimeOutKeys); timeOut >= 0) {
    s.host_timeout = static_cast<int16_t>(timeOut);
    race.finishTimeoutChoice = static_cast<int16_t>(timeOut);
  }
  if (const int32_t lapChoice = choiceOf(kHostListDuration, kLapKeys); lapChoice >= 0) {
    const int16_t laps = kLapValues[lapChoice];
    // The lap count goes to three places that must agree: the saved setting, the session race and
    // the global race count. Item 3 stores 9 in each.
    s.host_laplimit = laps;
    race.laps = static_cast<uint8_t>(laps);
    gRaceLapCount = laps;
  }

  // std::atoi gives 0 for the empty text of a list with no selection, which the next line turns
  // into 8 players.
  int maxPlayers = std::atoi(hostControlText(kHostListPlayerLimit).c_str());
  if (maxPlayers == 0) maxPlayers = 8;
  race.maxRacers = static_cast<uint8_t>(maxPlayers);
  s.host_maxplayers = static_cast<int16_t>(maxPlayers);

  // Unchecked, only the flag is cleared: the saved password stays in the settings, and the box
  // gets it back when the controls are next made.
  if (hostControlChecked(kHostCheckPassword)) {
    gSessionUsePassword = 1;
    const std::string password = hostControlText(kHostEditPassword);
    copyCut(gSessionPassword, sizeof gSessionPassword, password, 20);
    copyCut(s.server_password, sizeof s.server_password, password, 20);
  } else {
    gSessionUsePassword = 0;
  }
  s.usepassword = gSessionUsePassword;

  s.save_replay_online = hostControlChecked(kHostCheckSaveMatch) ? 1 : 0;
  gSessionUseMapcycle = s.usemapcycle = hostControlChecked(kHostCheckMapcycle) ? 1 : 0;
  gSessionUsePlayerList = s.useplayerList = hostControlChecked(kHostCheckPlayerList) ? 1 : 0;

  if (const int32_t weather = choiceOf(kHostListWeather, kWeatherKeys); weather >= 0) {
    s.host_weather = weather;
    race.weather = static_cast<uint8_t>(weather);
  }
  s.network_speed = 2;

  // Only the first stunt mode takes a time limit from its list; no recognized mode counts as the
  // second.
  if (choiceOf(kHostListStuntMode, kStuntModeKeys) == 0) {
    s.host_stuntmode = 0;
    race.scoreLimitChoice = 0;
    if (const int32_t limit = choiceOf(kHostListTimeLimit, kTimeLimitKeys); limit >= 0) {
      s.host_timelimit = kTimeLimitMinutes[limit];
      // The setting holds minutes, the race seconds: item 1 stores 5 and passes 300.
      race.timeLimit = kTimeLimitMinutes[limit] * 60;
    }
  } else {
    s.host_stuntmode = 1;
    // The score mode does not read the time-limit list and passes a fixed 900 seconds, 15 minutes.
    race.timeLimit = 900;
    if (const int32_t limit = choiceOf(kHostListScoreLimit, kScoreLimitKeys); limit >= 0) {
      s.host_scorelimit = static_cast<int16_t>(limit);
      race.scoreLimitChoice = static_cast<int16_t>(limit);
    }
  }

  if (gShellHooks.setSessionRace != nullptr) gShellHooks.setSessionRace(race);
  writeConfigFile();
}

// Turns all activity since the last call into one full read of the controls; true only when that
// read was made.
bool rereadHostWindowSettings() {
  if (gHostWindowActivity == 0) return false;
  // A dedicated host with the race view has no window to read (its keys raise the flag all the same).
  if (!isHostWithoutView()) {
    gHostWindowActivity = 0;
    return false;
  }
  startDedicatedHost();
  gHostWindowActivity = 0;
  return true;
}

void disableHostSettings() { setHostSettingsEnabled(false); }
void enableHostSettings() { setHostSettingsEnabled(true); }

// Runs the command whatever the state of its control; the visible and enabled checks are in
// pressHostButton. A number without a case still raises the activity flag, so the next
// rereadHostWindowSettings picks up a changed check box, for example.
void runHostCommand(int32_t id, HostCommandOrigin origin) {
  // Put back at the end, so a command run from inside another one does not leave its own origin
  // behind.
  const HostCommandOrigin before = gOrigin;
  gOrigin = origin;
  switch (id) {
    case kHostButtonHost:
      insertHostListBoxLine(kHostListLog, "Host");
      gHostWindowHostRequest = 1;
      // Disabled at once, so pressHostButton refuses a second press until something enables the
      // button again.
      enableHostControl(kHostButtonHost, false);
      break;
    case kHostButtonEditMapcycle: editMapcycleFile(); break;
    case kHostButtonEditPlayerList: editPlayerListFile(); break;
    case kHostButtonExit: gHostWindowExitRequest = 1; break;
    case kHostButtonEndHost:
      insertHostListBoxLine(kHostListLog, "End Host");
      gHostWindowEndHostRequest = 1;
      enableHostControl(kHostButtonEndHost, false);
      break;
    case kHostListStyle:
    case kHostListStuntMode: onHostStyleChanged(); break;
    case kHostButtonNewMapcycle: newMapcycleFile(); break;
    default: break;
  }
  gOrigin = before;
  gHostWindowActivity = 1;
}

// False means nothing ran and the activity flag is untouched, so a caller can tell a refusal from
// a press.
bool pressHostButton(int32_t id, HostCommandOrigin origin) {
  const HostControl* c = findHostControl(id);
  if (c == nullptr || c->kind != HostControlKind::Button || !c->visible || !c->enabled) return false;
  runHostCommand(id, origin);
  return true;
}

HostCommandOrigin currentHostCommandOrigin() { return gOrigin; }

void qvu_ShowTrayIcon(void* /*window*/, bool add) {
  // A 20-byte name is cut to 16 and a 5-byte one stays whole. Taking the icon away leaves the tip
  // empty.
  gTrayTip = add ? "Config: " + gConfigName.substr(0, 16) : std::string();
}
void qvu_AddTrayIcon() { qvu_ShowTrayIcon(nullptr, true); }
void qvu_RemoveTrayIcon(void* window) { qvu_ShowTrayIcon(window, false); }
const std::string& hostTrayTip() { return gTrayTip; }

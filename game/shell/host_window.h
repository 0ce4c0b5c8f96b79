// The dedicated host's window: its controls (game/shell/host_controls.h) built from the settings, the
// commands of its buttons and lists, the transfer of the controls' values into the settings and the
// session values, and the "tray icon", which here is only the window's tip "Config: <name>".
//
// A dedicated host without the race view has this window (drawn by game/shell/host_window_view.h when
// a display exists) and the console on standard input and output (game/shell/host_console.h); both
// work the same controls and commands.
#pragma once

#include <cstdint>
#include <string>

// The controls' numbers.
enum HostControlId : int32_t {
  kHostButtonHost = 100,
  kHostButtonEditMapcycle = 101,
  kHostButtonExit = 102,
  kHostButtonEndHost = 103,
  kHostLabelHostName = 104,
  kHostEditHostName = 105,
  kHostLabelVenue = 106,
  kHostListVenue = 107,
  kHostCheckMapcycle = 108,
  kHostLabelStyle = 109,
  kHostListStyle = 110,
  kHostLabelTimeOut = 111,
  kHostListTimeOut = 112,
  kHostLabelDuration = 113,
  kHostListDuration = 114,
  kHostLabelPlayerLimit = 117,
  kHostListPlayerLimit = 118,
  kHostLabelPlayers = 119,
  kHostListPlayers = 120,
  kHostLabelStatus = 121,
  kHostListLog = 122,
  kHostCheckPassword = 123,
  kHostCheckPlayerList = 124,
  kHostLabelPassword = 125,
  kHostEditPassword = 126,
  kHostButtonEditPlayerList = 127,
  kHostCheckSaveMatch = 134,
  kHostLabelWeather = 135,
  kHostListWeather = 136,
  kHostLabelStuntMode = 137,
  kHostListStuntMode = 138,
  kHostLabelTimeLimit = 139,
  kHostListTimeLimit = 140,
  kHostLabelScoreLimit = 141,
  kHostListScoreLimit = 142,
  kHostListMapcycle = 143,
  kHostLabelMapcycle = 144,
  kHostButtonNewMapcycle = 145,
};

inline constexpr int kHostWindowWidth = 670;
inline constexpr int kHostWindowHeight = 600;
inline constexpr int kHostEditLimit = 16;  // characters of the host name and password boxes

// Builds every control from the settings (the edit box 105 takes host_name), fills the map-cycle list
// (making the first file when none exists) with item 0 selected, and shows the cursor.
void createDedicatedHostControls();

// The style list's choice: racing shows the lap and time-out lists, stunts the stunt-mode list and the
// time-limit or score-limit list as the stunt mode says; any other text changes nothing.
void onHostStyleChanged();

// Copies every control's value into the settings, the session race and the session values
// (game/shell/host_requests.h), then writes the configuration file. It does not open the session.
void startDedicatedHost();

// Between races: when the operator touched the window (gHostWindowActivity) since its settings were
// last read, reads them again (startDedicatedHost) and clears the flag. True when it read them; a host
// with the race view has no window, and only the flag is cleared.
bool rereadHostWindowSettings();

// Disable or enable the host name box and the style, player-limit and map-cycle lists and the
// "New Mapcycle" button (the settings that cannot change while hosting).
void disableHostSettings();
void enableHostSettings();

// Where a command came from: the window (clicks and keys) or the console. An editor is only started
// for the window; the console is told the file's path instead.
enum class HostCommandOrigin : uint8_t { Window, Console };

// Runs the command of a control (a click on a button, a change of a list) and raises the window's
// activity flag. Numbers without a command only raise the flag.
void runHostCommand(int32_t id, HostCommandOrigin origin = HostCommandOrigin::Window);
// A press of a button: runs its command when the button is shown and enabled; false otherwise.
bool pressHostButton(int32_t id, HostCommandOrigin origin = HostCommandOrigin::Window);
// The origin of the command that runs now.
HostCommandOrigin currentHostCommandOrigin();

// The tray icon: adding keeps the tip "Config: " and at most 16 characters of the configuration name
// (shown in the window title and by the console's status); deleting drops it.
void qvu_ShowTrayIcon(void* window, bool add);
void qvu_AddTrayIcon();
void qvu_RemoveTrayIcon(void* window);
// The tip while the icon is added, else "".
const std::string& hostTrayTip();

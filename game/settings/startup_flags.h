// The program's mode flags and start-up values: what the command line asked for, what the window is,
// and the version this program sends and compares. Bytes are 0 or 1.
#pragma once

#include <cstdint>
#include <string>

extern uint8_t gDedicatedHost;      // "/dedicatedserver": runs as a dedicated host
extern uint8_t gRenderAnyway;       // "/old": a dedicated host keeps the full-screen window and draws
extern uint8_t gIsSessionHost;      // this program hosts the network session
extern uint8_t gJoinOnStart;        // "/join" with a valid address: join it once the menus run
extern char gJoinAddressText[100];  // the text that followed "/join" (at most 99 characters)
extern int16_t gJoinAddress[5];     // the host address's four numbers, then the port
extern uint8_t gHostOnStart;        // "/host": start hosting once the menus run (the host page clears it)
extern uint8_t gHostFromCommandLine;  // "/host" was given (kept for the whole run)
extern uint8_t gReloadStart;        // "/reload": a restart; splash, logo and intro video are skipped
extern uint8_t gRelaunchRequested;  // the display set-up asks for a restart at exit
extern uint8_t gFullScreen;         // the main window covers the screen (1 at start)
extern uint8_t gQuitGame;           // the main loop ends at the end of the pass in which it is found set

// Whether this program hosts the network session (gIsSessionHost set).
inline bool isSessionHost() { return gIsSessionHost != 0; }

// The configuration name: the configuration file's base name cut at its first '.' ("dedicated",
// "race1"); empty without "/dedicatedserver". (The file itself is gConfigFileName, game_settings.h.)
extern std::string gConfigName;

// The version sent and compared by the network session and the online service: 14, 4, 0.
struct GameVersion {
  uint8_t vera;
  uint8_t verb;
  uint8_t verc;
};
extern GameVersion gGameVersion;

// The front end's screen on show, the older pages' sub-page (their highlighted row + 1) and the entry
// row a page pre-selects on its next frame (-1 or 0: none). Shell, race and front end write them.
extern int16_t gGameScreen;
extern int16_t gGameSubPage;
extern int16_t gGameRow;

// A dedicated host without the race view: gDedicatedHost set and gRenderAnyway clear. Such a host
// skips every step that draws, plays sound or reads the keyboard device.
inline bool isHostWithoutView() { return gDedicatedHost != 0 && gRenderAnyway == 0; }

// Every flag and value above back to its state at program start.
void resetStartupFlags();

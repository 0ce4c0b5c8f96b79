/*
 * Defines the process-wide start-up flags and front-end page state, with a function that resets
 * them. They are plain globals, so a reader sees whatever was written last.
 */
#include "game/settings/startup_flags.h"

#include <cstring>

uint8_t gDedicatedHost = 0;
uint8_t gRenderAnyway = 0;
uint8_t gIsSessionHost = 0;
uint8_t gJoinOnStart = 0;
char gJoinAddressText[100] = {};
int16_t gJoinAddress[5] = {};
uint8_t gHostOnStart = 0;
uint8_t gHostFromCommandLine = 0;
uint8_t gReloadStart = 0;
uint8_t gRelaunchRequested = 0;
uint8_t gFullScreen = 1;
uint8_t gQuitGame = 0;
std::string gConfigName;
GameVersion gGameVersion = {0, 0, 0};
int16_t gGameScreen = 0;
int16_t gGameSubPage = 0;
int16_t gGameRow = 0;

// Repeats initial values from above by hand, so a changed start value must be edited here too.
void resetStartupFlags() {
  gDedicatedHost = 0;
  gRenderAnyway = 0;
  gIsSessionHost = 0;
  gJoinOnStart = 0;
  std::memset(gJoinAddressText, 0, sizeof gJoinAddressText);
  std::memset(gJoinAddress, 0, sizeof gJoinAddress);
  gHostOnStart = 0;
  gHostFromCommandLine = 0;
  gReloadStart = 0;
  gRelaunchRequested = 0;
  gFullScreen = 1;
  gConfigName.clear();
  gGameVersion = {0, 0, 0};
  gGameScreen = 0;
  gGameSubPage = 0;
  gGameRow = 0;
}

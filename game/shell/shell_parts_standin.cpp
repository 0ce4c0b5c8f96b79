// TEMPORARY STAND-IN: see shell_parts_standin.h.
#include "game/shell/shell_parts_standin.h"

uint8_t gHostWindowHostRequest = 0;
uint8_t gHostWindowEndHostRequest = 0;
uint8_t gHostWindowExitRequest = 0;
uint8_t gHostWindowActivity = 0;

bool PlayIntroVideo() { return false; }
void createDedicatedHostControls() {}
void setHostControlText(int, const char*) {}

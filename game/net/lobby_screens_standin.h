// TEMPORARY STAND-IN for the routines that enter the lobby's joining (31) and host registering (33)
// screens, until the lobby flow: each only shows its screen and counts its call.
#pragma once

#include <cstdint>

void EnterJoiningScreen();
void EnterHostRegisteringScreen();
extern int32_t gJoiningScreenEntries;
extern int32_t gRegisteringScreenEntries;

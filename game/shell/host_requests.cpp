/*
 * Holds the storage behind the host's request flags and session values, with one reset for them
 * all.
 */
#include "game/shell/host_requests.h"

#include <cstring>

uint8_t gHostWindowHostRequest = 0;
uint8_t gHostWindowEndHostRequest = 0;
uint8_t gHostWindowExitRequest = 0;
uint8_t gHostWindowActivity = 0;

uint8_t gSessionUsePassword = 0;
char gSessionPassword[kSessionPasswordSize] = {};
uint8_t gSessionUsePlayerList = 0;
uint8_t gSessionUseMapcycle = 0;

void resetHostRequests() {
  gHostWindowHostRequest = gHostWindowEndHostRequest = gHostWindowExitRequest = gHostWindowActivity = 0;
  gSessionUsePassword = gSessionUsePlayerList = gSessionUseMapcycle = 0;
  // Clears the whole buffer, so no old characters remain behind the terminator.
  std::memset(gSessionPassword, 0, sizeof gSessionPassword);
}

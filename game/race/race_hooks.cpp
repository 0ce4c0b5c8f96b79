/*
 * Keeps the one hook table of the race session and wraps some of its entries, testing the hook on
 * each call, so callers get the empty answer without a null test of their own.
 */
#include "game/race/race_hooks.h"

RaceHooks gRaceHooks;

bool raceNetIsHost() { return gRaceHooks.isHost != nullptr && gRaceHooks.isHost(); }
bool raceNetInternetGame() { return gRaceHooks.internetGame != nullptr && gRaceHooks.internetGame(); }
int32_t raceNetLocalSlot() { return gRaceHooks.localSessionSlot != nullptr ? gRaceHooks.localSessionSlot() : 0; }
bool raceNetSessionSlotInUse(int32_t slot) {
  return gRaceHooks.slotInUse != nullptr && gRaceHooks.slotInUse(slot);
}
uint8_t* raceNetTeamIndexOf(int32_t slot) {
  return gRaceHooks.teamIndexOf != nullptr ? gRaceHooks.teamIndexOf(slot) : nullptr;
}
const char* raceNetPlayerName(int32_t slot) {
  // An empty hook and a hook that returns null both end as "".
  const char* name = gRaceHooks.playerName != nullptr ? gRaceHooks.playerName(slot) : nullptr;
  return name != nullptr ? name : "";
}
void raceNetFreeSessionSlot(int32_t slot) {
  if (gRaceHooks.freeSessionSlot != nullptr) gRaceHooks.freeSessionSlot(slot);
}

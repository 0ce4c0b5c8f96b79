/*
 * Passes the race code's questions about the network session to the function pointers in
 * gRaceNetHooks and gives a fixed answer when one is unset: not the host, slot 0, no slot in use,
 * no team entry.
 */
#include "game/race/race_net_hooks.h"

RaceNetHooks gRaceNetHooks;

bool raceNetIsHost() { return gRaceNetHooks.isHost != nullptr && gRaceNetHooks.isHost(); }
bool raceNetInternetGame() { return gRaceNetHooks.internetGame != nullptr && gRaceNetHooks.internetGame(); }
int32_t raceNetLocalSlot() { return gRaceNetHooks.localSessionSlot != nullptr ? gRaceNetHooks.localSessionSlot() : 0; }
bool raceNetSessionSlotInUse(int32_t slot) {
  return gRaceNetHooks.slotInUse != nullptr && gRaceNetHooks.slotInUse(slot);
}
int32_t* raceNetTeamIndexOf(int32_t slot) {
  return gRaceNetHooks.teamIndexOf != nullptr ? gRaceNetHooks.teamIndexOf(slot) : nullptr;
}
// Not null in any case: an unset hook and a null answer both become an empty string.
const char* raceNetPlayerName(int32_t slot) {
  const char* name = gRaceNetHooks.playerName != nullptr ? gRaceNetHooks.playerName(slot) : nullptr;
  return name != nullptr ? name : "";
}

/*
 * Gathers the state of the chosen server into a value, looking the Internet entry up afresh on
 * each call, so callers hold no pointer into the list.
 */
#include "game/net/lobby_server_choice.h"

#include "game/net/join_page.h"
#include "game/net/lobby_login.h"
#include "game/net/lobby_kind.h"
#include "game/net/master_server.h"
#include "game/net/server_list.h"

namespace {
constexpr uint8_t kStateLoadingEntry = 6;
}  // namespace

// The range is tested before the cast: 258 gives 0, where casting first would have made it 2.
uint8_t heldServerTeamMode(int32_t mode) { return mode >= 0 && mode <= 3 ? static_cast<uint8_t>(mode) : 0; }

ChosenServer chosenServer() {
  ChosenServer out;
  if (lanServerPicked != 0) {
    out.known = out.listed = true;
    out.players = chosenLanServer.players;
    out.loading = chosenLanServer.phase == kStateLoadingEntry;
    out.teamMode = heldServerTeamMode(chosenLanServer.teamMode);
    return out;
  }
  if (chosenServerIndex == -1) return out;
  out.known = true;
  ServerListNode* node = gMasterServer.serverList.getNode(chosenServerIndex);
  // The choice stays known but unlisted, with the defaults for everything else.
  if (node == nullptr) return out;
  out.listed = true;
  out.players = node->players;
  out.timeLeft = node->timeLeft();
  out.loading = node->sessionState == kStateLoadingEntry;
  out.teamMode = heldServerTeamMode(node->teamMode);
  return out;
}

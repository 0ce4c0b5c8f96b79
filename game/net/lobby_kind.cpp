/*
 * Tells LAN from Internet games by the host's own setting or the client's picked list, and builds
 * the host line's notes from that answer.
 */
#include "game/net/lobby_kind.h"

#include "game/net/join_state.h"
#include "game/net/session_entry.h"
#include "game/net/session_players.h"
#include "game/settings/game_settings.h"
#include "game/settings/menu_string_table.h"
#include "game/settings/startup_flags.h"

uint8_t lanServerPicked = 0;

bool IsLanGame() {
  if (gIsSessionHost != 0) return gGameSettings.host_type == 1;
  return lanServerPicked != 0;
}

bool IsInternetGame() { return !IsLanGame(); }

std::string hostInfoNotes() {
  std::string notes;
  auto note = [&notes](const char* key) { notes += std::string(" (") + getMenuString(key) + ")"; };
  if (IsLanGame()) {
    note("ChatLANOnly");
  } else if (gHostNotRegistered != 0) {
    note("ChatNotRegisteredOnMS");
  }
  // The slot is checked first because it indexes gSessionPlayers; an invalid one adds no note.
  if (isSessionSlot(gHostSessionSlot) && gSessionPlayers[gHostSessionSlot].networkSpeed == 0) note("Modem");
  return notes;
}

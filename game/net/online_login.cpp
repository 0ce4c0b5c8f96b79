/*
 * Holds the global state of the online login, returns it to its logged-out values, and marks the
 * other session slots that share a logged-in player's name.
 */
#include "game/net/online_login.h"

#include <cctype>

#include "game/net/session_players.h"
#include "game/racer/session_player.h"

int32_t gOnlineUserId = 0;
char gOnlineUserKey[kOnlineUserKeySize] = {};
uint8_t gOnlineLoginValid = 0;
uint8_t gLocalCountryIndex = 0;
int32_t gOnlineResultsStatus = kResultsNone;
OnlineLoginRecord gOnlineLoginRecord;

namespace {

// Stops at a common terminator or after all 17 bytes, so a name that fills its field without a
// terminator is still compared within bounds.
bool sameNameIgnoringCase(const char (&a)[17], const char (&b)[17]) {
  for (size_t i = 0; i < sizeof a; ++i) {
    const int ca = std::tolower(static_cast<unsigned char>(a[i]));
    const int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return false;
    if (ca == 0) return true;
  }
  return true;
}

}  // namespace

void ClearOnlineLogin() {
  gOnlineUserId = 0;
  gOnlineUserKey[0] = '\0';
  gOnlineLoginValid = 0;
  gLocalCountryIndex = 0;
  gOnlineResultsStatus = kResultsNone;
  gOnlineLoginRecord = OnlineLoginRecord{};
}

void markDuplicateLogins(int32_t slot) {
  if (slot < 0 || slot >= kRacerSessionSlots) return;
  const SessionPlayer& player = gSessionPlayers[slot];
  if (player.sessionPlayerLoggedIn == 0) return;
  for (int other = 0; other < kRacerSessionSlots; ++other) {
    if (other == slot) continue;
    // The value 4 is non-zero, so a marked slot still counts as logged in when it is later passed
    // as `slot`.
    if (sameNameIgnoringCase(player.name, gSessionPlayers[other].name)) gSessionPlayers[other].sessionPlayerLoggedIn = 4;
  }
}

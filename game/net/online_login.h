// The online login's state: who is logged in (the user id and key the service gave), whether the local
// player's login is valid, the country index of the login reply, the login record's experience, rank
// and title, and the state of the last race's results at the service. All empty until a login stores
// them; the join requests and the host's own player entry carry them. Also the check that marks a
// player logged in twice in one session.
#pragma once

#include <cstdint>

inline constexpr int kOnlineUserKeySize = 26;   // 25 characters and a terminator
inline constexpr int kOnlineTitleSize = 21;     // 20 characters and a terminator

// What became of the last race's results at the online service.
enum OnlineResultsStatus : int32_t {
  kResultsNone = 0,
  kResultsCalculating = 1,  // a client's, from its race end until the host's results arrive
  kResultsNotDelivered = 2,
  kResultsRefused = 3,
  kResultsDelivered = 4,
  kResultsHostNotRegistered = 5,
};

extern int32_t gOnlineUserId;
extern char gOnlineUserKey[kOnlineUserKeySize];
extern uint8_t gOnlineLoginValid;
extern uint8_t gLocalCountryIndex;
extern int32_t gOnlineResultsStatus;

// The login record of the last login: the values a join request and the host's own entry carry.
struct OnlineLoginRecord {
  int32_t experience = 0;
  int32_t rank = 0;
  char title[kOnlineTitleSize] = {};
};
extern OnlineLoginRecord gOnlineLoginRecord;

// Every value above empty, as before any login.
void ClearOnlineLogin();

// When slot `slot` (0-7) is logged in, every other slot 0-7 whose player name equals its name
// (letter case ignored, within the 17-byte field) gets sessionPlayerLoggedIn 4.
void markDuplicateLogins(int32_t slot);

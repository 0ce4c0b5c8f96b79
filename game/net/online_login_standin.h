// TEMPORARY STAND-IN for the online service's user login and the lobby's text cleaner, which the player
// page calls: ClientLogin never reaches a service (it answers "not reached"); the logged-in flag is the
// online login state's (game/net/online_login.h). ReplaceUnprintableChars is the lobby flow's routine,
// built here in its plain form until that issue.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/net/online_login.h"

// What ClientLogin answers when the login service could not be reached.
inline constexpr int32_t kLoginNotReached = -1;

// Logs a user in to the online service: 1 on success (the service's message is copied into `message`,
// at most `messageSize` - 1 characters, and gOnlineLoginValid set), 11 unknown user, 12 wrong
// password, 13 name or password missing, 14 database error, -7 more data required, any other value
// when the service was not reached. The stand-in answers kLoginNotReached.
int32_t ClientLogin(const char* name, const char* password, int32_t first, int32_t second, char* message,
                    size_t messageSize);

// Replaces every character below the blank (line breaks kept) and 127 by a blank, in place.
void ReplaceUnprintableChars(char* text);

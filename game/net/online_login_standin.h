// TEMPORARY STAND-IN for the lobby's text cleaner: ReplaceUnprintableChars is the lobby flow's routine,
// built here in its plain form until that issue. The user login (ClientLogin) is
// game/net/online_login_requests.h, included here for the pages that still include this header.
#pragma once

#include "game/net/online_login.h"
#include "game/net/online_login_requests.h"

// Replaces every character below the blank (line breaks kept) and 127 by a blank, in place.
void ReplaceUnprintableChars(char* text);

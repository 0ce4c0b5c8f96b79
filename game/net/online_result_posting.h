// The older generation's race requests ("game=1" service): the players' validation and the posting of
// a race's results with points, places and activity, which brings back experience, ranks, titles and
// point values. Nothing in the running program calls them; the self tests do.
//
// Result codes: 1 done, 0 no reply, 2 refused, -5 "NOT OK: 999", -6 an answer of no known form.
#pragma once

#include <cstdint>

struct SessionPlayer;

// The reply's "tf" value of the last result posting (the standings' second status value).
extern int32_t gResultsSecondStatus;

// The taking-part racers' validation; each reply value goes to sessionPlayerLoggedIn and its copy.
int32_t validateUsers(SessionPlayer* players);
// Posts the race's results; sets gOnlineResultsStatus (2 not delivered, 3 refused, 4 delivered).
int32_t postRaceResults(SessionPlayer* players);

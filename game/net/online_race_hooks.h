// The race hooks that the online service's race requests answer on the hosting program of a network
// race: the players' validation at the race start, the race-start request and its reply, and the
// end of the online session (Internet or LAN), then the race's results and the scoreboard. A host whose registration at the master server was not
// confirmed ends its race with the online results status "host not registered".
#pragma once

// Fills validateSessionUsers, startCUSession, cuSessionReplyArrived, readStartCUSessionReply,
// endCUSession, endLanSession, gatherRaceResults and fillScoreboard of gRaceHooks, and puts the results status before the waiting room's
// entry mode already installed.
void installOnlineRaceHooks();

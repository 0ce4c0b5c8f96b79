// The race hooks that the online service's race requests answer on the hosting program of a network
// race: the players' validation at the race start, the race-start request and its reply, and the
// end of the online session (Internet or LAN), then the race's results and the scoreboard. The race
// end's waiting-room entry mode is the online results status: a host whose registration at the master
// server was not confirmed ends its race with "host not registered" (5), a client with "being
// calculated" (1) until the host's results arrive. The record database counts as connected while the
// host of an Internet session holds the world records the service gave its login.
#pragma once

// Fills validateSessionUsers, startCUSession, cuSessionReplyArrived, readStartCUSessionReply,
// endCUSession, endLanSession, gatherRaceResults, fillScoreboard, setWaitingRoomEntryMode and
// recordDatabaseConnected of gRaceHooks.
void installOnlineRaceHooks();

// The start of a network race: the race set-up (InitNewGame) runs SyncNetworkGameStart before it loads
// the venue. The host hands the race set-up with its start byte (type 7) to every player, collects
// their ready reports and releases them with go signals; a client synchronises its clock, waits for
// the set-up, checks the venue and reports ready until the go signal arrives. After loading, the host
// sets its race start to now + 6 s and sends the start signal.
//
// Message layouts (bytes 0-7 the frame; unused bytes zero):
//   5 StartSignal (12, host -> all others): 8-11 the host's race start as a raw little-endian float.
//   8 ReadyReport (12, client -> host): 8 venue check (1 missing, different or not enabled; 0 fine),
//      9 the client's chat-room status, 10 its sled model, 11 its tuning selection.
//   9 GoSignal (8, host -> one player).
//   6 and 17 (8, client -> host): header only; nothing handles them.
//
// Timings run on the clock service. Every blocking loop polls the network, pumps one window message
// and yields about a millisecond per pass, and ends with false when the program is asked to quit.
#pragma once

#include <cstdint>

#include "game/racer/session_player.h"

inline constexpr float kHostRoundInterval = 1.0f;
inline constexpr float kHostRoundLimit = 30.0f;
inline constexpr int kFinalGoRounds = 10;
inline constexpr float kFinalGoRoundInterval = 0.4f;
inline constexpr float kClientCheckInterval = 1.0f;
inline constexpr float kClientGiveUpWaiting = 27.3f;
inline constexpr float kClientReportRepeat = 1.5f;
inline constexpr float kClientWaitLimit = 40.0f;
inline constexpr int kVenueProblemReports = 5;

// The venue check of the client's handshake: checkSessionVenueForRace (true: the venue cannot be used);
// tests put their own in its place.
extern bool (*gHandshakeVenueCheck)();

// Host: type 5 to every other player with the host's race start (nothing on a client).
void SendStartSignal();
void HandleStartSignal(const uint8_t* message, const SessionAddress& fromAddress);
// Client: type 8 to the host with the last venue check's result.
void SendReadyReport();
// Host: a report from slot 0-7 marks it ready and stores its status, sled model and tuning (status and
// model held to their ranges).
void HandleReadyReport(const uint8_t* message, const SessionAddress& fromAddress);
void SendGoSignal(int32_t slot);
void HandleGoSignal(const uint8_t* message, const SessionAddress& fromAddress);

// Host: releases the players; false only on a quit request (after 30 s it starts with the ready ones).
bool HostStartSync();
// Client: true to race (the go signal arrived, or 27.3 s passed after the first report), false when the
// venue check failed, no set-up arrived within 40 s or the program is quitting.
bool ClientStartSync();
// True to go on with the race set-up, false to abandon it; true at once outside a network session.
bool SyncNetworkGameStart();

// Whether slot 0-7 reported ready in the last handshake.
bool PlayerReportedReady(int32_t slot);

// Routines nothing calls: an empty one; the senders of types 17 and 6; a client loop that sends 17
// every 0.2 s until gHostNoticeReceived is set or 10 s pass; a loop that polls until gNetworkWaitDone
// is set (nothing sets either flag; a quit request ends it); the host routine that marks a message's
// sender (slot modulo 8) in the reported table; a host loop that polls until the reported count
// reaches the joined count minus one or 20 s pass; a client loop that sends 6 every 1.5 s until the
// start signal or 30 s; and their wrapper (host loop on the host, client loop on a client, in a
// session only).
extern uint8_t gHostNoticeReceived;
extern uint8_t gNetworkWaitDone;
extern uint8_t gReportedTable[8];
void startHandshakeNothing();
void SendClientNotice17();
void SendClientNotice6();
bool WaitForHostNotice();
bool PollUntilNetworkWaitDone();
void MarkSenderReported(const uint8_t* message);
bool HostWaitForReports();
bool ClientWaitForStartSignal();
bool WaitForPlayersOrStart();

// Fills the race hooks of the start handshake and the clocks: the start synchronisation, the start
// signal, the time-sync requests, the race start time both ways, the clock offset, the players' ready
// reports and the match-over notice (sent to the slots that wait for the race's end).
void installClockSyncHooks();

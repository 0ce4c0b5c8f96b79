// The host's lobby messages that keep every client's copy of the session in step, their builders and
// the clients' handlers: the race set-up roster (7), the session settings (18), the player table (19),
// the players' status and records (23), the race results (116) and the standings tables (115; 25 is
// read like 116), and the clients' join requests (100, 112).
//
// What arrives is held to what the receiver can use: texts are copied within their fields and
// terminated, status bytes above 5 become 1, team indexes above 10 the slot's number, sled models above
// 2 become 0, result and standings counts at most 8 rows, and a peer address that is not an IPv4
// unicast address with a port clears the slot's direct address (it gets no direct sends).
#pragma once

#include <cstdint>

#include "game/racer/session_player.h"

inline constexpr uint16_t kRaceRosterSize = 720;
inline constexpr uint16_t kSessionSettingsSize = 176;
inline constexpr uint16_t kPlayerTableSize = 728;
inline constexpr uint16_t kHostInfoSize = 232;
inline constexpr uint16_t kRaceResultsSize = 536;
inline constexpr uint16_t kStandingsSize = 1336;
inline constexpr uint16_t kJoinRequestSize = 112;
inline constexpr uint16_t kJoinRequestWithPasswordSize = 128;

// Builders (host).
void SendRaceSetup(int32_t slot, uint8_t startByte);
// `slot` -1: every other player. Pending copies of earlier settings to the same players are dropped.
void SendSessionSettings(int32_t slot);
// Pending copies of earlier tables are dropped.
void SendPlayerList();
void SendPlayerStatus();
void SendRaceResults(int32_t slot);
// The standings tables to a slot (type 115); nothing calls it.
void SendStandingsTables(int32_t slot);
// Builders (client).
void SendJoinRequest();
void SendJoinRequestWithPassword();

// Handlers (clients; on the host they do nothing).
void HandleRaceSetup(const uint8_t* message, const SessionAddress& fromAddress);
void HandleSessionSettings(const uint8_t* message, const SessionAddress& fromAddress);
void HandlePlayerList(const uint8_t* message, const SessionAddress& fromAddress);
void HandlePlayerStatus(const uint8_t* message, const SessionAddress& fromAddress);
void HandleRaceResults(const uint8_t* message, const SessionAddress& fromAddress);

// The message forms alone (tests, fuzzing and the benchmark use them): the player table from the
// session's entries into `out` (728 bytes), and a received one into the entries.
void EncodePlayerTable(uint8_t* out);
void DecodePlayerTable(const uint8_t* message);
// A join request from the local settings and login into `out` (112 or 128 bytes).
void BuildJoinRequest(uint8_t* out, bool withPassword);

// Whether an address may be a slot's direct address: IPv4 unicast, a port, not 0.0.0.0.
bool usablePeerAddress(const SessionAddress& address);
// Held values of bytes that select from tables.
inline uint8_t heldStatus(uint8_t b) { return b <= 5 ? b : 1; }
inline uint8_t heldTeamIndex(uint8_t b, int32_t slot) { return b <= 10 ? b : static_cast<uint8_t>(slot); }
inline uint8_t heldSledModel(uint8_t b) { return b <= 2 ? b : 0; }
inline uint8_t heldColour(uint8_t b) { return b <= 7 ? b : 0; }

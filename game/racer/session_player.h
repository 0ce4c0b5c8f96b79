// The network session's player table: one SessionPlayer entry per session slot (0-7 the racers, 8 a
// dedicated host's own slot, 9 and 10 viewers), and the program's own slot. The network room fills and
// keeps the table (game/net/session_players.h); the record lives in this low room because the race
// session, the rider, the level selection and the replays read and write entries directly.
//
// Also the 16-byte socket address form that entries and messages carry: the family (2, little-endian),
// the port and the IPv4 address in network byte order, then 8 zero bytes.
#pragma once

#include <cstddef>
#include <cstdint>

struct TeamMember;

inline constexpr int kSessionSlots = 11;
inline constexpr size_t kSessionAddressSize = 16;
inline constexpr uint16_t kAddressFamilyIPv4 = 2;

// A peer's IPv4 socket address, kept in host byte order; the stored and sent form is 16 bytes.
struct SessionAddress {
  uint16_t family = 0;  // 2 for IPv4; 0 in a cleared address
  uint16_t port = 0;
  uint32_t ip = 0;      // 127.0.0.1 is 0x7F000001
};

// Equal when the IP addresses and the ports are equal (the family is not compared).
bool SameAddress(const SessionAddress& a, const SessionAddress& b);
void writeSessionAddress(const SessionAddress& address, uint8_t out[kSessionAddressSize]);
// Reads the 16-byte form (the 8 trailing bytes are not looked at).
SessionAddress readSessionAddress(const uint8_t in[kSessionAddressSize]);

// A player's chat-room status.
enum PlayerStatus : uint8_t {
  kPlayerReady = 0,
  kPlayerNotReady = 1,
  kPlayerVenueMissing = 2,
  kPlayerVenueNotDownloaded = 3,
  kPlayerVenueNotActive = 4,
  kPlayerAbandoned = 5,
};

// A player's record values for the current venue, as the status reports carry them.
struct SessionRecordValues {
  float raceTime = 0.0f;
  float lapTime = 0.0f;
  int32_t score = 0;
  float scoreTime = 0.0f;
  uint8_t flags = 0;
};

struct SessionPlayer {
  char name[17] = {};      // zero-terminated
  char teamName[17] = {};
  uint8_t status = kPlayerNotReady;
  uint8_t reportFlag = 0;
  uint16_t pingMs = 0;
  uint8_t connected = 0;   // the slot takes part in the session
  uint8_t reserved = 0;    // the slot waits for the running race to end; never both set
  int32_t onlineUserId = 0;
  char onlineUserKey[33] = {};  // 32 characters and a terminator
  int32_t experience = 0;
  int32_t scoreboardValues[2] = {};  // the first is read by the scoreboard
  int32_t rank = 0;
  char title[21] = {};     // 20 characters and a terminator
  uint8_t sessionPlayerLoggedIn = 0;  // 0 not logged in, 1 logged in, 4 logged in in another slot too
  uint8_t validationCopy = 0;  // the online service's last validation value, as it arrived
  uint8_t resultFlag = 0;
  int32_t resultValue = 0;
  // The last race's values of the older result posting, which the scoreboard reads: points, place and
  // activity, and the three point values of the reply.
  int16_t resultPoints = 0;
  int16_t resultPlace = 0;
  int32_t resultActivity = 0;
  int32_t resultPointValues[3] = {};
  uint8_t teamIndex = 0;
  uint8_t teamIndexCopy = 0;
  uint8_t colour = 0;           // player colour, or the team colour in a team game
  uint8_t colourOrCountry = 0;  // country index, or the team colour in a team game
  uint8_t sledModel = 0;
  uint8_t sledVariant = 0;
  SessionRecordValues recordValues;
  SessionAddress peerAddress;
  uint8_t networkSpeed = 0;     // the player's network_speed setting
  uint8_t rankRaised = 0;       // the older result posting raised the player's rank
  TeamMember* teamMember = nullptr;
  int32_t countryIndex = 0;
  int32_t announceJoin = 0;     // 1 until the chat room printed the arrival
};

extern SessionPlayer gSessionPlayers[kSessionSlots];
// This program's slot in the table (0 a playing host, 8 a dedicated host, the join answer's slot on a
// client); -1 while none is known.
extern int16_t gOwnSessionSlot;

// Finding hosts on the local network and measuring Internet hosts: the LAN query a joining program
// broadcasts to the session ports, the host's LAN information answer (with the password and
// player-list flags on a dedicated host that uses them), the host's own announcement, the LAN server
// list the join page shows, and the ping and its answer.
//
// The list keeps at most 64 hosts, in arrival order, keyed by session id; it ages on every query (a
// host that is not racing yet stays 60 s, any other 2 s after its last answer, but a host that
// answered the query before always stays: it goes at the second query it leaves unanswered). A host
// answers each source address at most a few times a second, and only in a LAN game.
#pragma once

#include <cstdint>

#include "game/racer/session_player.h"

inline constexpr int kLanServerListCapacity = 64;
inline constexpr int kLanInfoSize = 76;
inline constexpr int kLanQuerySize = 12;
inline constexpr int kPingSize = 12;
inline constexpr int kPingAnswerSize = 18;
// Answers (LAN information and ping answers together) one source address gets per second at most.
inline constexpr int kAnswersPerSecond = 4;

struct LanServerNode {
  char hostName[33] = {};
  uint32_t sessionId = 0;
  uint32_t ip = 0;      // host byte order, from the answer's source address
  uint16_t port = 0;
  float lastSeen = 0.0f;  // frame time of the last answer
  uint8_t players = 0;
  uint8_t maxPlayers = 0;
  uint8_t teamMode = 0;
  uint8_t gameStyle = 0;
  uint16_t timeLeft = 0;
  uint8_t phase = 0;      // 5 chat room, 6 not racing yet, 7 racing
  uint8_t displayByte = 0;     // kept for the join page's display
  int32_t displayValue = 0;
  uint8_t needsPassword = 0;
  uint8_t usesPlayerList = 0;
  uint8_t restricted = 0;
  char venueName[18] = {};
  LanServerNode* next = nullptr;
};

// Where the LAN query and the host's announcement go: 255.255.255.255, and the query to the ports
// 12407, 12409, 12411, 12413, 12415 and 12400 in this order. Tests aim them at their own addresses.
extern uint32_t gLanBroadcastAddress;
extern uint16_t gLanQueryPorts[6];

// The first node of the LAN server list, or null.
LanServerNode* LanServerListHead();
int32_t LanServerCount();
// Frees every node.
void FreeLanServerList();

// The program's timer restarted (a race start): every answer's time moves by `by` seconds, so that
// the list ages on the new clock as it did on the old.
void MoveLanListTimes(float by);

// Broadcasts the query, then ages the list.
void BroadcastLanQuery();
// The host's announcement: LAN information of phase 6 to the broadcast address at the session port.
void BroadcastLanInfo();
void HandleLanQuery(const uint8_t* message, const SessionAddress& fromAddress);
void SendLanInfo(const SessionAddress& toAddress);
void SendLanInfoWithFlags(const SessionAddress& toAddress);
void HandleLanInfo(const uint8_t* message, const SessionAddress& fromAddress, bool withFlags);

// A ping to a listed Internet host; false on a socket error.
bool SendPing(uint32_t ip, uint16_t port);
void AnswerPing(const uint8_t* message, const SessionAddress& fromAddress);
void HandlePingAnswer(const uint8_t* message, const SessionAddress& fromAddress);

// Whether one more answer may go to the address now (and counts it when it may).
bool MayAnswerAddress(const SessionAddress& address);
// Forgets the answer counts.
void ResetAnswerLimits();

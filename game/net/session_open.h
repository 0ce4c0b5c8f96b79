// The entry layer of the session: opening the one session socket, hosting a new session, joining a
// listed server, closing everything at the program's end, refreshing the LAN server list, and the
// per-frame poll that the race step and every lobby screen call.
//
// The poll does the housekeeping of the current state (state 0 empties the socket and dispatches
// nothing; the chat room times silent players out on the host and sends the keep-alive on a client;
// the chat room and the race resend reliable messages), then hands every pending datagram to the
// dispatcher and, on the host, to the relay.
#pragma once

#include <cstdint>

struct LanServerNode;

inline constexpr float kConnectedTimeout = 20.0f;
inline constexpr float kReservedTimeout = 10.0f;
inline constexpr float kKeepAliveInterval = 2.0f;
inline constexpr float kHostSilenceLimit = 20.0f;

// A server to join: its session's name and id, its IPv4 address (host byte order) and port.
struct JoinTarget {
  const char* name = "";
  uint32_t sessionId = 0;
  uint32_t ip = 0;
  uint16_t port = 0;
};

// Opens the session socket unless it is open; false when the open failed (logged with the port and
// the system's reason). A later call tries again.
bool OpenGameSession();
// This program hosts a new session named `sessionName` with the local player `playerName`; false
// when the player table gives no slot.
bool StartHostSession(const char* sessionName, const char* playerName);
// This program joins the server; the join answer and the joining screen do the rest. Always true.
bool JoinServerSession(const JoinTarget& server);
bool JoinServerSession(const LanServerNode& server);
// Clears the reliable table, the session's name and id, the join and leave flags and the race start
// time's arrival.
void ResetSessionTimers();
// The program's end: closes the socket and the master-server client's socket and frees the LAN list;
// nothing when the socket is not open.
void CloseGameSession();
// Broadcasts the LAN query, ages the list and returns its first node.
LanServerNode* RefreshLanServerList();
void NetworkFramePoll();
// The chat room panes' results-present flag: the scoreboard was filled (cleared on hosting and joining).
extern uint8_t gResultsPresent;
// The chat room's per-frame time-outs (host) and keep-alive (client).
void CheckSessionTimeouts();

// Routines nothing calls: two that answer true, one that does nothing, and the clock in microseconds.
bool sessionAlwaysTrueA();
bool sessionAlwaysTrueB();
void sessionNothing();
int64_t sessionMicroseconds();

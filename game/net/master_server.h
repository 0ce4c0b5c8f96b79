// The master-server client: the program's one client of the master server, through which Internet
// games are found. A host registers its session there, reports its state and unregisters; a player
// asks for the list of registered hosts (server_list.h holds that list, its pinging and its lines).
//
// The client owns a non-blocking UDP socket and runs on the main thread, driven by `poll` from the
// race step, the lobby screens and the join page. The master's name is looked up on a thread of its
// own. Unanswered requests are repeated on timers: a registration up to five sends 1 s apart, an
// unregistration up to five 0.5 s apart, a server-state report (kinds 0-2) up to four sends 0.5 s
// apart; a list query is never repeated and goes out at most once per 0.2 s.
//
// Wire form: single datagrams to the master's port; byte 0 the type, bytes 1-2 the datagram's length
// (big-endian, written just before sending); numbers big-endian; texts fixed 17-byte fields. A reply
// counts only when it comes from the master's address and port and its length field, the bytes
// received and its type's length agree.
#pragma once

#include <cstdint>

#include "game/net/server_list.h"
#include "platform/host_lookup.h"
#include "platform/udp.h"

inline constexpr uint16_t kMasterClientPort = 12402;   // the join page's and a playing host's local port
inline constexpr int kMasterReceiveSize = 1024;
inline constexpr int kMasterTextSize = 17;

enum MasterMessageType : uint8_t {
  kMasterUnregister = 5,
  kMasterRegister = 13,
  kMasterServerState = 14,
  kMasterListQuery = 15,
  kMasterUnregistered = 133,
  kMasterRegistered = 141,
  kMasterStateAcknowledged = 142,
  kMasterServerListPart = 143,
};

inline constexpr int kMasterRegisterSize = 71;
inline constexpr int kMasterUnregisterSize = 5;
inline constexpr int kMasterServerStateSize = 38;
inline constexpr int kMasterListQuerySize = 6;
inline constexpr int kMasterUnregisteredSize = 3;
inline constexpr int kMasterRegisteredSize = 6;
inline constexpr int kMasterHeaderSize = 3;
inline constexpr int kMasterListPartSize = 366;
inline constexpr int kMasterListEntriesAt = 8;
inline constexpr int kMasterListEntriesPerPart = 5;

// Every caller passes 180 as the code; the server-state report carries code + 16.
inline constexpr int32_t kMasterCode = 180;
inline constexpr float kRegistrationRenewalSeconds = 600.0f;

// Refresh states of the server list.
enum MasterRefreshState : int32_t { kRefreshIdle = 0, kRefreshListRequested = 1, kRefreshPinging = 2 };

class MasterServerClient {
 public:
  MasterServerClient();
  ~MasterServerClient();
  MasterServerClient(const MasterServerClient&) = delete;
  MasterServerClient& operator=(const MasterServerClient&) = delete;

  // Opens the client on `localPort`: true when the socket is open now; false when it failed or the
  // master's name is being looked up (a later poll finishes the open).
  bool open(uint16_t localPort);
  // The same with the name looked up at once (5 s limit).
  bool openBlocking(uint16_t localPort);
  // Completes a threaded open once its look-up has ended; true when the client is open.
  bool finishOpen();
  // Closes the socket; registration state and the server list stay.
  void closeSocket();
  // One receive, then the host's repeat timers. A program that is not hosting always gets true; a host
  // gets false while it is not registered or while an unregistration is under way.
  bool poll();

  // The host's requests. `hostName` and `code` are not used (the message takes the configured host
  // name); `playerCount` is byte 46 of the registration.
  void registerHost(const char* hostName, int32_t code, int32_t maxPlayers, int32_t playerCount);
  void unregisterHost();
  // kind 0 lobby heartbeat, 1 race starting, 2 race ended, 3 running-race update (sent once).
  void sendServerInfo(int32_t kind, int32_t maxPlayers, int32_t code, uint16_t port, int32_t teamMode,
                      int32_t reserved, int32_t style, int32_t scoreLimit, int32_t playerCount,
                      int32_t sessionState);
  // Registers again 600 s after the last registration send.
  void renewRegistration();

  // The player's list query: empties the list and starts a refresh.
  void requestList();
  void resetListRequestTime();
  void stopListRefresh();
  void markListRequested();
  // The refresh and ping round, once a frame while the list is shown.
  void tick();
  // Whether the list's lines should be written again now.
  bool refreshDue();

  // Writes the length into bytes 1-2 and sends to the master; the send's result (-1 on failure).
  int32_t send(uint8_t* bytes, uint16_t length);
  // Handles one received datagram as the master's reply when it is one (see the file comment).
  void dispatchReply(const uint8_t* bytes, int32_t length, platform::UdpEndpoint from);
  // Merges a list part (kMasterListPartSize bytes) into the list.
  void readServerList(const uint8_t* message);
  void clearServerList();

  uint8_t isOpen = 0;
  uint8_t listChanged = 0;
  ServerList serverList{this};
  platform::UdpSocket socket;
  platform::UdpEndpoint localAddress;
  platform::UdpEndpoint masterAddress;
  uint32_t masterHostOrder = 0;
  float lastListRequestTime = 0.0f;
  float listRequestedAt = 0.0f;
  uint8_t registerPending = 0;
  uint8_t registered = 0;
  float registerSentAt = 0.0f;
  uint16_t registerTries = 0;
  uint8_t unregisterPending = 0;
  float unregisterSentAt = 0.0f;
  uint16_t unregisterTries = 0;
  uint8_t infoPending = 0;
  float infoSentAt = 0.0f;
  uint16_t infoTries = 0;
  uint8_t pendingInfo[kMasterServerStateSize] = {};
  int32_t sortMode = 2;
  uint16_t maxTimeFilter = 600;
  uint16_t teamModeFilter = 0;
  uint16_t styleFilter = 0;
  uint8_t pingsInFlight = 0;
  float pingRoundStartedAt = 0.0f;
  float lastPingAnswerAt = 0.0f;
  float lastRedrawTick = 0.0f;
  int32_t refreshState = kRefreshIdle;
  platform::HostLookupHandle lookupThread;  // the running look-up, or none
  char lookupName[256] = {};

 private:
  bool openSocketTo(uint32_t masterIp);
};

extern MasterServerClient gMasterServer;
// The join page sends a list query when it finds this set (1 at program start and after every open).
extern uint8_t gMasterListRequestPending;
// The local address the client's socket binds to: every address (0) unless a test chooses one.
extern uint32_t gMasterClientBindAddress;

// Fills the race session's master-server hooks (list throttle, server-state reports, poll, flags).
void installMasterServerRaceHooks();

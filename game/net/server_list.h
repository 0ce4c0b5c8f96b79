// The Internet server list: one node per host that the master server named, kept in a doubly linked
// list inside the master-server client, measured by pinging every host through the session socket,
// ordered by one of three sort modes and turned into the join page's fixed-width menu lines.
//
// Sort modes: 0 by ping (fastest first), 1 by name (ignoring case), 2 by wait (hosts open for joining
// first, larger games first among them, then running races by time left, shortest first). In modes 0
// and 2 hosts without a measured ping follow in arrival order. Equal keys keep arrival order.
#pragma once

#include <cstdint>

class MasterServerClient;

inline constexpr int kServerEntrySize = 71;        // one host of a list message
inline constexpr int kServerListCapacity = 256;    // further new hosts wait for the next list query
inline constexpr int kServerNameSize = 18;         // 17 characters and the terminator
inline constexpr int kServerVenueSize = 17;        // 16 characters and the terminator
inline constexpr int kPingRoundFirstPings = 5;     // first pings outstanding at once at most
inline constexpr int kPingTriesBeforeUnreachable = 3;
inline constexpr uint16_t kTimeLeftRestampOnly = 65222;
inline constexpr int32_t kServerLineSize = 128;

// The lists' style column: "JoinStyleRace" (0), "JoinStyleStunt" (1), else "JoinStyleNA" (localized).
const char* serverStyleText(int32_t style);
// The lists' state column: "MenuOpen" (5), "MenuLoading" (6), else "MenuPlaying" (localized).
const char* serverStateText(int32_t state);

struct ServerListNode {
  char name[kServerNameSize] = {};
  uint16_t timeLeftReported = 0;
  int16_t timeLeftShown = 0;
  uint8_t maxPlayers = 0;
  uint8_t players = 0;
  uint8_t teamMode = 0;
  uint8_t style = 0;          // 0 race, 1 stunt, others shown as not available
  uint8_t reserved = 0;
  uint8_t sessionState = 0;   // 5 open for joining, 6 loading, 7 racing
  uint32_t address = 0;       // host byte order
  uint16_t port = 0;
  uint8_t pingTries = 0;
  float nextPingAt = 0.0f;
  int16_t ping = 0;           // milliseconds; below 1: not measured
  uint8_t pingIdle = 1;       // no ping outstanding
  ServerListNode* prev = nullptr;
  ServerListNode* next = nullptr;
  uint8_t laterPass = 0;
  int32_t lineId = -1;        // line in the join page's list, -1 when not shown
  uint32_t entryValue = 0;
  uint16_t entryWord = 0;
  uint8_t entryByte = 0;
  int16_t timeLeftValue = 0;      // from the host's last answer
  float timeLeftStampedAt = 0.0f;
  uint8_t hidden = 0;
  uint8_t unreachable = 0;
  uint8_t passwordRequired = 0;
  uint8_t playerListInUse = 0;
  uint8_t mapCycleInUse = 0;
  char venue[kServerVenueSize] = {};
  MasterServerClient* owner = nullptr;  // the client whose list holds the node

  // Fills the node from one list entry (kServerEntrySize bytes): identity, the master's values and a
  // fresh ping state.
  void init(const uint8_t* entry);
  // Overwrites the master's values (not the address, the place in the list or the ping state).
  void update(const uint8_t* entry);
  // Time left now: the last answer's value less the whole seconds since it came; 0 for an open host.
  int16_t timeLeft();
  // Stores a host's time left and stamps it; kTimeLeftRestampOnly only restamps.
  void setTimeLeft(uint16_t value);
  // A ping answer that echoes `sentTime` arrived: stores the round trip and re-sorts the list.
  void notePing(float sentTime);
  void clearPing();
  // One step of the ping round: sends a ping when due. True only for the round's first send.
  // `outRemove` is always set to false.
  bool pingStep(bool* outRemove);
  // A ping has come back and been measured.
  bool hasUsablePing() const { return pingIdle != 0 && ping >= 1 && unreachable == 0; }
};

class ServerList {
 public:
  explicit ServerList(MasterServerClient* owner) : owner_(owner) {}
  ServerList(const ServerList&) = delete;
  ServerList& operator=(const ServerList&) = delete;

  // The node whose lineId is `id` (cursor left on it, or none) with its address and port; 0 for both
  // when there is none.
  ServerListNode* findById(int32_t id, uint32_t* outAddress, uint16_t* outPort);
  // lineId of the node with that address and port, or -1.
  int32_t idByAddress(uint32_t address, uint16_t port);
  ServerListNode* findByAddress(uint32_t address, uint16_t port);
  // The n-th node from the head; none when n is out of range.
  ServerListNode* getNode(int32_t n);

  // Line iteration in list order: the cursor's node's time left is brought up to date and its menu
  // line written when a buffer is given. firstLine is false on an empty list; nextLine is false at the
  // end (the cursor back on the head).
  bool firstLine(char* buffer, int32_t size);
  bool nextLine(char* buffer, int32_t size);
  void setCurrentId(int32_t id);
  int32_t currentId() const;
  // The cursor's node's menu line (nothing without a cursor); the one-argument form writes into a
  // buffer of kServerLineSize bytes, the join page's line size.
  void formatLine(char* buffer, int32_t size);
  void formatLine(char* buffer) { formatLine(buffer, kServerLineSize); }

  // The filtered line format: the cursor's node, or the first node from it that passes the three
  // filters (ping measured, time left at most the limit, team mode and style when chosen); the nodes it
  // passes over get laterPass. False when no node from the cursor on passes.
  bool formatFilteredLine(char* buffer, int32_t size);
  // The same from the node after the cursor.
  bool nextFilteredLine(char* buffer, int32_t size);
  void setMaxTimeFilter(uint16_t seconds);
  void setTeamModeFilter(uint16_t filter);  // 0 any, else team mode + 1
  void setStyleFilter(uint16_t filter);     // 0 any, else style + 1

  // 3 keeps the current mode; every node is then inserted again in its previous order.
  void setSortMode(int32_t mode);
  void insertSorted(ServerListNode* node);
  void append(ServerListNode* node);
  // Unlinks and deletes the node; the node after it.
  ServerListNode* remove(ServerListNode* node);
  // Deletes every node.
  void clear();

  ServerListNode* head = nullptr;
  ServerListNode* tail = nullptr;
  ServerListNode* cursor = nullptr;
  uint16_t count = 0;

 private:
  void linkBefore(ServerListNode* node, ServerListNode* before);
  bool lineAtCursor(char* buffer, int32_t size);
  bool passesFilters(ServerListNode* node);

  MasterServerClient* owner_;
};

/*
 * Finds hosts on the local network and answers queries and pings from others. A joining program
 * calls BroadcastLanQuery; matching answers reach HandleLanInfo, which adds or refreshes a node,
 * and later queries drop nodes that fell silent. The list hangs from gLanHead and is stamped in
 * frame time, so a clock restart has to pass through MoveLanListTimes. Query and ping answers
 * share one allowance per address in MayAnswerAddress. Ping results go to the master server's list
 * instead, and only for hosts already on it.
 */
#include "game/net/lan_discovery.h"

#include <cstring>

#include "engine/base/game_clock.h"
#include "game/net/join_state.h"
#include "game/net/lobby_kind.h"
#include "game/net/race_link_values.h"
#include "game/net/master_server.h"
#include "game/net/session_frame.h"
#include "game/net/session_socket.h"
#include "game/net/session_state.h"
#include "game/net/time_stamp.h"
#include "game/net/traffic_stats.h"
#include "game/net/wire_fields.h"
#include "game/race/race_setup.h"
#include "game/racer/race_params.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "game/shell/host_requests.h"

uint32_t gLanBroadcastAddress = platform::kUdpBroadcastAddress;
uint16_t gLanQueryPorts[6] = {12407, 12409, 12411, 12413, 12415, kSessionPort};

namespace {

// Owns the nodes: HandleLanInfo allocates them, ageLanList and FreeLanServerList delete them, so a
// pointer got from LanServerListHead must not be kept across a query.
LanServerNode* gLanHead = nullptr;
// When the last query went out (frame time), once one went out.
bool gQueried = false;
float gLastQueryTime = 0.0f;

// A negative windowStart marks an unused entry: it matches no address and counts as older than a
// used one, so it is taken first.
struct AnswerCount {
  SessionAddress address;
  float windowStart = -1.0f;
  int32_t count = 0;
};
constexpr int kAnswerTable = 32;
AnswerCount gAnswerCounts[kAnswerTable];

bool versionMatches(const uint8_t* bytes) {
  return bytes[0] == gGameVersion.vera && bytes[1] == gGameVersion.verb;
}

// The LAN and ping messages name no sender slot (byte 4 zero) unless said.
void startMessage(uint8_t* message, uint8_t type, uint16_t length) {
  startSessionMessage(message, type, length);
  message[kFrameSender] = 0;
}

bool sendTo(uint8_t* message, uint16_t length, uint32_t ip, uint16_t port) {
  if (gSessionSentObserver != nullptr) gSessionSentObserver(message, length, SessionAddress{kAddressFamilyIPv4, port, ip});
  const bool sent = platform::udpSendTo(&gSessionSocket, message, length, {ip, port}) >= 0;
  if (sent) {
    CountSentTraffic(length, false);
  } else {
    ClearSocketError();
  }
  return sent;
}

// The phase and seconds left a LAN information answer reports.
void phaseAndSecondsLeft(uint8_t* phase, uint16_t* secondsLeft) {
  // With a limit of 600 s, clock 100.5 gives phase 7 and 504 s, while clock 606 is past the 5 s
  // margin and gives phase 5. The same bound keeps the difference from going negative, which the
  // unsigned field could not hold.
  if (gSessionState == kStateLoading || gGameClock < -100.0f) {
    *phase = 6;
    *secondsLeft = 0;
  } else if (gSessionState == kStateRacing && gGameClock <= gRaceTimeLimit + 5.0f) {
    *phase = 7;
    *secondsLeft = static_cast<uint16_t>(cutToInt(gRaceTimeLimit + 5.0f - gGameClock));
  } else {
    *phase = 5;
    *secondsLeft = 0;
  }
}

// HandleLanInfo reads these offsets back, so both must change together; the seconds at 48 are
// big-endian, the id at 40 little-endian.
void buildLanInfo(uint8_t* m, uint8_t type, uint8_t phase, uint16_t secondsLeft) {
  startMessage(m, type, kLanInfoSize);
  m[6] = 1;
  writeWireText(m + 8, 32, gSessionHostName);
  writeLe32(m + 40, gSessionId);
  const RaceParams& p = gSessionRaceParams;
  m[44] = p.playerCount;
  m[45] = p.maxRacers;
  m[46] = p.teamMode;
  m[47] = static_cast<uint8_t>(p.raceStyle);
  writeBe16(m + 48, secondsLeft);
  writeLe16(m + 50, static_cast<uint16_t>(p.scoreLimitChoice));
  m[52] = phase;
  writeWireText(m + 53, 17, p.venue);
  m[70] = gGameVersion.vera;
  m[71] = gGameVersion.verb;
  m[72] = gGameVersion.verc;
}

void sendLanInfo(const SessionAddress& to, bool withFlags) {
  uint8_t m[kLanInfoSize];
  uint8_t phase = 0;
  uint16_t secondsLeft = 0;
  phaseAndSecondsLeft(&phase, &secondsLeft);
  buildLanInfo(m, withFlags ? kMsgLanInfoWithFlags : kMsgLanInfo, phase, secondsLeft);
  if (withFlags) {
    m[73] = gSessionUsePassword != 0 ? 1 : 0;
    m[74] = gSessionUsePlayerList != 0 ? 1 : 0;
  }
  SendSessionDatagram(m, kLanInfoSize, to, false);
}

// A host that answered the query before this one stays: its answer came a frame or more after that
// query, and the join page queries every 2 s, so at the next query the answer is just under 2 s old
// and a slow frame or a late answer would age it out, emptying its line until the next query.
void ageLanList(bool queriedBefore, float previousQuery) {
  LanServerNode* kept = nullptr;
  LanServerNode** tail = &kept;
  for (LanServerNode* node = gLanHead; node != nullptr;) {
    LanServerNode* next = node->next;
    const float limit = node->phase == 6 ? 60.0f : 2.0f;
    // With queries at 10.0, 12.1 and 14.1 and one answer at 10.05 from a racing host, the second
    // query finds it over 2 s old but keeps it, since 10.05 is not before 10.0; the third compares
    // with 12.1 and deletes it.
    const bool answeredLastQuery = queriedBefore && node->lastSeen >= previousQuery;
    if (node->lastSeen + limit < gFrameTime && !answeredLastQuery) {
      delete node;
    } else {
      node->next = nullptr;
      *tail = node;
      tail = &node->next;
    }
    node = next;
  }
  gLanHead = kept;
}

}  // namespace

LanServerNode* LanServerListHead() { return gLanHead; }

int32_t LanServerCount() {
  int32_t n = 0;
  for (const LanServerNode* node = gLanHead; node != nullptr; node = node->next) ++n;
  return n;
}

void FreeLanServerList() {
  gQueried = false;
  while (gLanHead != nullptr) {
    LanServerNode* next = gLanHead->next;
    delete gLanHead;
    gLanHead = next;
  }
}

// The last query's time moves with the nodes because ageLanList compares the two; moving one alone
// would change which hosts count as having answered.
void MoveLanListTimes(float by) {
  for (LanServerNode* node = gLanHead; node != nullptr; node = node->next) node->lastSeen += by;
  gLastQueryTime += by;
  // Each address's second of answers starts afresh.
  ResetAnswerLimits();
}

// Counts in a window that opens with an address's first answer: opened at 10.0, it allows four
// answers, refuses the fifth and starts again from 11.0.
bool MayAnswerAddress(const SessionAddress& address) {
  const float now = elapsedSeconds();
  AnswerCount* slot = nullptr;
  AnswerCount* oldest = &gAnswerCounts[0];
  for (AnswerCount& entry : gAnswerCounts) {
    if (entry.windowStart >= 0.0f && SameAddress(entry.address, address)) {
      slot = &entry;
      break;
    }
    if (entry.windowStart < oldest->windowStart) oldest = &entry;
  }
  if (slot == nullptr) {
    // With all 32 entries in use, the one with the oldest window is given up and its address loses
    // its count.
    slot = oldest;
    *slot = AnswerCount{address, now, 0};
  }
  // A clock that went back also reopens the window; otherwise a refused address would have to wait
  // for the clock to catch up.
  if (now - slot->windowStart >= 1.0f || now < slot->windowStart) {
    slot->windowStart = now;
    slot->count = 0;
  }
  if (slot->count >= kAnswersPerSecond) return false;
  ++slot->count;
  return true;
}

void ResetAnswerLimits() {
  for (AnswerCount& entry : gAnswerCounts) entry = AnswerCount{};
}

void BroadcastLanQuery() {
  uint8_t m[kLanQuerySize];
  startMessage(m, kMsgLanQuery, kLanQuerySize);
  m[kFrameTarget] = kTargetHost;
  m[8] = gGameVersion.vera;
  m[9] = gGameVersion.verb;
  m[10] = gGameVersion.verc;
  for (uint16_t port : gLanQueryPorts) sendTo(m, kLanQuerySize, gLanBroadcastAddress, port);
  // Saved before they are overwritten: ageLanList needs the query before this one, as no answer to
  // the one just sent has been handled yet.
  const bool queriedBefore = gQueried;
  const float previousQuery = gLastQueryTime;
  gQueried = true;
  gLastQueryTime = gFrameTime;
  ageLanList(queriedBefore, previousQuery);
}

void BroadcastLanInfo() {
  uint8_t m[kLanInfoSize];
  buildLanInfo(m, kMsgLanInfo, 6, 0);
  sendTo(m, kLanInfoSize, gLanBroadcastAddress, gSessionPort);
}

void HandleLanQuery(const uint8_t* message, const SessionAddress& fromAddress) {
  if (gIsSessionHost == 0 || !versionMatches(message + 8) || !IsLanGame()) return;
  // Comes after the other checks, so a query that gets no answer anyway uses none of the address's
  // allowance.
  if (!MayAnswerAddress(fromAddress)) return;
  const bool flags = isHostWithoutView() && (gSessionUsePassword != 0 || gSessionUsePlayerList != 0);
  sendLanInfo(fromAddress, flags);
}

void SendLanInfo(const SessionAddress& toAddress) { sendLanInfo(toAddress, false); }
void SendLanInfoWithFlags(const SessionAddress& toAddress) { sendLanInfo(toAddress, true); }

void HandleLanInfo(const uint8_t* message, const SessionAddress& fromAddress, bool withFlags) {
  if (gIsSessionHost != 0 || !versionMatches(message + 70)) return;
  const uint32_t id = readLe32(message + 40);
  LanServerNode* node = nullptr;
  LanServerNode** tail = &gLanHead;
  // Runs to the end even after a match, so that tail holds the last link, or gLanHead itself when
  // the list is empty; a new node goes there.
  for (LanServerNode* n = gLanHead; n != nullptr; n = n->next) {
    if (n->sessionId == id) node = n;
    tail = &n->next;
  }
  if (node == nullptr) {
    if (LanServerCount() >= kLanServerListCapacity) return;
    node = new LanServerNode{};
    node->sessionId = id;
    // The name is taken from the first answer only; the fields below follow each later one,
    // address included.
    copyWireText(node->hostName, sizeof node->hostName, message + 8, 32);
    *tail = node;
  }
  node->needsPassword = withFlags && message[73] != 0 ? 1 : 0;
  node->usesPlayerList = withFlags && message[74] != 0 ? 1 : 0;
  node->restricted = node->needsPassword | node->usesPlayerList;
  node->lastSeen = gFrameTime;
  node->ip = fromAddress.ip;
  node->port = fromAddress.port;
  node->players = message[44];
  node->maxPlayers = message[45];
  node->teamMode = message[46];
  node->gameStyle = message[47];
  node->timeLeft = readBe16(message + 48);
  node->phase = message[52];
  copyWireText(node->venueName, sizeof node->venueName, message + 53, 17);
}

bool SendPing(uint32_t ip, uint16_t port) {
  uint8_t m[kPingSize];
  startMessage(m, kMsgPing, kPingSize);
  m[kFrameTarget] = kTargetHost;
  PackTimeStamp(gFrameTime, m + 8);
  return sendTo(m, kPingSize, ip, port);
}

void AnswerPing(const uint8_t* message, const SessionAddress& fromAddress) {
  if (gSessionState == kStateRacing && raceNotRacing()) return;
  if (!MayAnswerAddress(fromAddress)) return;
  uint8_t m[kPingAnswerSize];
  startMessage(m, kMsgPingAnswer, kPingAnswerSize);
  m[kFrameSender] = static_cast<uint8_t>(gOwnSessionSlot);
  m[kFrameTarget] = message[kFrameSender];
  // Echoes the stamp from SendPing untouched, so the pinging side gets back a reading of its own
  // clock and the two clocks need not agree.
  std::memcpy(m + 8, message + 8, 4);
  m[12] = gSessionRaceParams.playerCount;
  m[13] = gSessionRaceParams.maxRacers;
  // Adds 7 s where LAN answers add 5, and may go below zero: a limit of 600 at clock 610 gives -3,
  // sent as 65533 and turned back into -3 by the signed cast in HandlePingAnswer.
  writeBe16(m + 14, static_cast<uint16_t>(cutToInt(gRaceTimeLimit - gGameClock + 7.0f)));
  m[16] = static_cast<uint8_t>(gSessionState);
  SendSessionDatagram(m, kPingAnswerSize, fromAddress, false);
}

void HandlePingAnswer(const uint8_t* message, const SessionAddress& fromAddress) {
  ServerListNode* node = gMasterServer.serverList.findByAddress(fromAddress.ip, fromAddress.port);
  if (node == nullptr) return;
  float sent = 0.0f;
  UnpackTimeStamp(&sent, message + 8);
  node->players = message[12];
  node->maxPlayers = message[13];
  node->notePing(sent);
  node->setTimeLeft(static_cast<int16_t>(readBe16(message + 14)));
  node->sessionState = message[16];
}

// The master-server client: open and close, the host's requests with their repeat timers, the list
// query and the replies.
#include "game/net/master_server.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "game/net/online_endpoints.h"
#include "game/net/session_log.h"
#include "game/net/session_socket.h"
#include "game/net/wire_fields.h"
#include "game/racer/race_params.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "game/shell/host_requests.h"

MasterServerClient gMasterServer;
uint8_t gMasterListRequestPending = 1;
uint32_t gMasterClientBindAddress = platform::kUdpAnyAddress;

namespace {

constexpr int32_t kLookupMs = 30000;
constexpr int32_t kBlockingLookupMs = 5000;
// Counts the first send too, so a registration or unregistration goes out at most five times
// before it is given up.
constexpr uint16_t kMaxTries = 5;
constexpr uint16_t kMaxInfoRepeats = 3;
constexpr float kRegisterRepeatSeconds = 1.0f;
constexpr float kUnregisterRepeatSeconds = 0.5f;
constexpr float kInfoRepeatSeconds = 0.5f;
constexpr float kListQueryInterval = 0.2f;

// A fixed 17-byte text: at most 17 characters, the rest zero (a full field has no terminator).
void writeMasterText(uint8_t* field, const char* text) {
  std::memset(field, 0, kMasterTextSize);
  for (int i = 0; i < kMasterTextSize && text[i] != '\0'; ++i) field[i] = static_cast<uint8_t>(text[i]);
}

// A name is recognised by a letter as its first character.
bool isHostName(const char* text) { return std::isalpha(static_cast<unsigned char>(text[0])) != 0; }

// The three flags of a dedicated host without the race view; 0 on any other program.
uint8_t dedicatedHostFlags() {
  // The flags add up: a password and a map cycle without a player list give 1 + 4 = 5.
  if (!isHostWithoutView()) return 0;
  return static_cast<uint8_t>((gSessionUsePassword != 0 ? 1 : 0) | (gSessionUsePlayerList != 0 ? 2 : 0) |
                              (gSessionUseMapcycle != 0 ? 4 : 0));
}

uint32_t calendarSeconds() { return static_cast<uint32_t>(std::time(nullptr)); }

}  // namespace

MasterServerClient::MasterServerClient() = default;

MasterServerClient::~MasterServerClient() {
  platform::udpClose(&socket);
  clearServerList();
}

bool MasterServerClient::openSocketTo(uint32_t masterIp) {
  masterHostOrder = masterIp;
  masterAddress = platform::UdpEndpoint{masterIp, onlineEndpoints().masterServer.port};
  const auto openAt = [this](platform::UdpEndpoint at) {
    // isOpen is set only when all three steps succeed; a failure closes the socket again. It must
    // not block, because poll() tries a receive on each call.
    if (platform::udpCreate(&socket) && platform::udpBind(&socket, at) && platform::udpSetNonBlocking(&socket)) {
      isOpen = 1;
      return true;
    }
    platform::udpClose(&socket);
    return false;
  };
  if (openAt(localAddress)) return true;
  // Port 0 already asks the system for a free port, so a second attempt would only repeat the
  // first.
  if (localAddress.port == 0) return false;
  // The client's own port is taken (another copy of the game or a dedicated host on this machine). The
  // master answers whichever port asked: without a socket the list query and the registration would
  // never go out, so a port the system picks serves instead.
  sessionLog("master-server client port %u is in use: a free port is used instead\n",
             static_cast<unsigned>(localAddress.port));
  localAddress.port = 0;
  return openAt(localAddress);
}

// True means the socket is open now. False can also mean that a name look-up has started; later
// poll() calls then finish the opening through finishOpen.
bool MasterServerClient::open(uint16_t localPort) {
  if (isOpen != 0) return true;
  // A running look-up is abandoned: dropping the handle leaves its answer to die with it.
  lookupThread.reset();
  lookupName[0] = '\0';
  localAddress = platform::UdpEndpoint{gMasterClientBindAddress, localPort};
  const std::string text = onlineEndpoints().masterServer.host;
  if (isHostName(text.c_str())) {
    std::snprintf(lookupName, sizeof lookupName, "%s", text.c_str());
    lookupThread = platform::startHostLookup(lookupName, kLookupMs);
    return false;
  }
  gMasterListRequestPending = 1;
  uint32_t ip = 0;
  if (!platform::udpParseAddress(text.c_str(), &ip)) {
    sessionLog("master server address \"%.64s\" is neither a host name nor a dotted address\n", text.c_str());
    return false;
  }
  return openSocketTo(ip);
}

bool MasterServerClient::openBlocking(uint16_t localPort) {
  if (isOpen != 0) return true;
  lookupThread.reset();
  lookupName[0] = '\0';
  const std::string text = onlineEndpoints().masterServer.host;
  // A dotted address needs no look-up, so open() finishes it within the call.
  if (!isHostName(text.c_str())) return open(localPort);
  localAddress = platform::UdpEndpoint{gMasterClientBindAddress, localPort};
  const platform::HostLookupAnswer answer = platform::resolveHostWithTimeout(text.c_str(), kBlockingLookupMs);
  if (!answer.found) return false;
  gMasterListRequestPending = 1;
  return openSocketTo(answer.ip);
}

bool MasterServerClient::finishOpen() {
  if (isOpen != 0) return true;
  if (lookupName[0] == '\0' || lookupThread == nullptr) return false;
  platform::HostLookupAnswer answer;
  if (!platform::hostLookupDone(lookupThread, &answer)) return false;
  // Dropped whether or not the name was found, so later polls return at the check above. After a
  // failure a new look-up needs another open().
  lookupThread.reset();
  if (!answer.found) return false;
  gMasterListRequestPending = 1;
  return openSocketTo(answer.ip);
}

void MasterServerClient::closeSocket() {
  if (isOpen == 0) return;
  platform::udpClose(&socket);
  isOpen = 0;
}

// Fills in the length at bytes 1 and 2, big-endian, so the builders leave those bytes alone. A
// closed socket gives -1, yet the callers still mark their request pending and count the try.
int32_t MasterServerClient::send(uint8_t* bytes, uint16_t length) {
  writeBe16(bytes + 1, length);
  if (isOpen == 0) return -1;
  return platform::udpSendTo(&socket, bytes, length, masterAddress);
}

// Reads at most one datagram, then runs the host's repeat timers. The result is false only for a
// host with an open socket that is not registered, or whose unregistration has just run out of
// tries; a client or a closed socket gives true.
bool MasterServerClient::poll() {
  finishOpen();
  if (isOpen == 0) return true;
  uint8_t buffer[kMasterReceiveSize];
  platform::UdpEndpoint from;
  const int32_t received = platform::udpReceiveFrom(&socket, buffer, sizeof buffer, &from);
  if (received < 0) {
    platform::udpClearError(&socket);
  } else if (received > 0) {
    dispatchReply(buffer, received, from);
  }
  if (gIsSessionHost == 0) return true;
  const float now = elapsedSeconds();
  if (registerPending != 0 && registered == 0) {
    // Tested before the interval, so the poll after the fifth send ends the attempt. A reply that
    // comes later still sets registered in dispatchReply.
    if (registerTries >= kMaxTries) {
      registerPending = registered = 0;
      registerSentAt = 0.0f;
      registerTries = 0;
    } else if (now - registerSentAt > kRegisterRepeatSeconds) {
      registerHost(gGameSettings.host_name, kMasterCode, gSessionRaceParams.maxRacers, 1);
    }
  }
  if (unregisterPending != 0) {
    if (registered == 0) return false;
    if (unregisterTries >= kMaxTries) {
      // With no answer after five sends the host counts itself as unregistered anyway.
      unregisterPending = registered = 0;
      unregisterSentAt = 0.0f;
      unregisterTries = 0;
      return false;
    }
    if (now - unregisterSentAt > kUnregisterRepeatSeconds) {
      unregisterHost();
      return true;
    }
  } else if (registered == 0) {
    return false;
  }
  if (infoPending != 0) {
    // The first send makes the count 1 and three repeats make it 4, which ends the attempt: four
    // sends in all when it started from 0.
    if (infoTries > kMaxInfoRepeats) {
      infoTries = 0;
      infoPending = 0;
      infoSentAt = 0.0f;
      std::memset(pendingInfo, 0, sizeof pendingInfo);
      return true;
    }
    if (now - infoSentAt > kInfoRepeatSeconds) {
      // The repeat carries the whole report, as the first send did.
      send(pendingInfo, kMasterServerStateSize);
      ++infoTries;
      infoSentAt = now;
    }
  }
  return true;
}

// The first two parameters are unused; the name comes from the settings. A registered host returns
// at once, so renewing means clearing `registered` first.
void MasterServerClient::registerHost(const char*, int32_t, int32_t maxPlayers, int32_t playerCount) {
  if (registered != 0) return;
  const RaceParams& race = gSessionRaceParams;
  // Zeroed, so bytes not filled below, such as 44 and the gap after the name, go out as 0.
  uint8_t m[kMasterRegisterSize] = {};
  m[0] = kMasterRegister;
  m[3] = static_cast<uint8_t>(maxPlayers);
  writeBe16(m + 4, static_cast<uint16_t>(race.timeLimit));
  writeBe16(m + 6, gSessionPort);
  writeMasterText(m + 8, gGameSettings.host_name);
  m[40] = gGameVersion.vera;
  m[41] = gGameVersion.verb;
  m[42] = gGameVersion.verc;
  m[43] = race.teamMode;
  m[45] = static_cast<uint8_t>(race.raceStyle);
  m[46] = static_cast<uint8_t>(playerCount);
  m[47] = static_cast<uint8_t>(refreshState);
  writeBe32(m + 48, calendarSeconds());
  m[52] = static_cast<uint8_t>(gGameSettings.network_speed);
  m[53] = dedicatedHostFlags();
  writeMasterText(m + 54, race.venue);
  send(m, kMasterRegisterSize);
  registerPending = 1;
  registerSentAt = elapsedSeconds();
  ++registerTries;
  // A new registration cancels a pending unregistration and gives the next one its full five
  // tries.
  unregisterPending = 0;
  unregisterSentAt = 0.0f;
  unregisterTries = 0;
}

void MasterServerClient::unregisterHost() {
  if (registered == 0) return;
  uint8_t m[kMasterUnregisterSize] = {};
  m[0] = kMasterUnregister;
  writeBe16(m + 3, gSessionPort);
  send(m, kMasterUnregisterSize);
  // Stops the registration repeats, so the two requests are not sent against each other.
  registerPending = 0;
  registerSentAt = 0.0f;
  unregisterPending = 1;
  unregisterSentAt = elapsedSeconds();
  ++unregisterTries;
}

void MasterServerClient::sendServerInfo(int32_t kind, int32_t maxPlayers, int32_t code, uint16_t port,
                                        int32_t teamMode, int32_t reserved, int32_t style, int32_t scoreLimit,
                                        int32_t playerCount, int32_t sessionState) {
  uint8_t m[kMasterServerStateSize] = {};
  m[0] = kMasterServerState;
  m[3] = static_cast<uint8_t>(kind);
  m[4] = static_cast<uint8_t>(maxPlayers);
  // The code travels with 16 added, so 3 is sent as 19; only the low 16 bits go out.
  writeBe16(m + 5, static_cast<uint16_t>(code + 16));
  writeBe16(m + 7, port);
  m[9] = static_cast<uint8_t>(teamMode);
  m[10] = static_cast<uint8_t>(reserved);
  m[11] = static_cast<uint8_t>(style);
  writeBe16(m + 12, static_cast<uint16_t>(scoreLimit));
  m[14] = static_cast<uint8_t>(playerCount);
  m[15] = static_cast<uint8_t>(sessionState);
  writeBe32(m + 16, calendarSeconds());
  m[20] = dedicatedHostFlags();
  writeMasterText(m + 21, gSessionRaceParams.venue);
  send(m, kMasterServerStateSize);
  // Kind 3 is sent once and not kept for repeating; an earlier report that is still pending stays
  // so.
  if (kind == 3) return;
  infoPending = 1;
  infoSentAt = elapsedSeconds();
  // Not reset here: a report sent while another is pending replaces its bytes but continues its
  // count. An acknowledgement or giving up sets it back to 0.
  ++infoTries;
  std::memcpy(pendingInfo, m, sizeof pendingInfo);
}

void MasterServerClient::renewRegistration() {
  if (elapsedSeconds() <= registerSentAt + kRegistrationRenewalSeconds) return;
  // registerHost would return at once with this still set. Until the master answers, the host
  // counts as unregistered and poll() holds back the info repeats.
  registered = 0;
  registerHost(gGameSettings.host_name, kMasterCode, gSessionRaceParams.maxRacers, gSessionRaceParams.playerCount);
}

void MasterServerClient::requestList() {
  const float now = gFrameTime;
  // 0 stands for "no query yet" (and for a reset throttle): the next query goes out at once.
  if (lastListRequestTime > 0.0f && now - lastListRequestTime < kListQueryInterval) return;
  lastListRequestTime = now;
  // Sets the refresh state to idle, so it has to run before the new state is stored.
  stopListRefresh();
  refreshState = kRefreshListRequested;
  listRequestedAt = now;
  clearServerList();
  uint8_t m[kMasterListQuerySize] = {};
  m[0] = kMasterListQuery;
  m[3] = gGameVersion.vera;
  m[4] = gGameVersion.verb;
  m[5] = gGameVersion.verc;
  send(m, kMasterListQuerySize);
}

void MasterServerClient::resetListRequestTime() { lastListRequestTime = 0.0f; }

void MasterServerClient::stopListRefresh() {
  refreshState = kRefreshIdle;
  pingsInFlight = 0;
  lastPingAnswerAt = 0.0f;
}

void MasterServerClient::markListRequested() { refreshState = kRefreshListRequested; }

void MasterServerClient::dispatchReply(const uint8_t* bytes, int32_t length, platform::UdpEndpoint from) {
  // Replies count only from the exact address and port the requests go to.
  if (from.ip != masterAddress.ip || from.port != masterAddress.port) return;
  // The minimum length is tested first because the second test reads bytes 1 and 2. The stated
  // length must equal the number of bytes received.
  if (length < kMasterHeaderSize || readBe16(bytes + 1) != length) return;
  switch (bytes[0]) {
    case kMasterUnregistered:
      if (length != kMasterUnregisteredSize) return;
      registered = 0;
      unregisterPending = 0;
      unregisterSentAt = 0.0f;
      break;
    case kMasterRegistered:
      if (length != kMasterRegisteredSize) return;
      registered = 1;
      registerPending = 0;
      registerTries = 0;  // the next registration gets its five sends again
      break;
    case kMasterStateAcknowledged:
      infoPending = 0;
      infoSentAt = 0.0f;
      infoTries = 0;
      std::memset(pendingInfo, 0, sizeof pendingInfo);
      break;
    case kMasterServerListPart:
      // readServerList gets no length and reads at fixed offsets, so the size must be settled
      // here.
      if (length != kMasterListPartSize) return;
      readServerList(bytes);
      break;
    default:
      break;
  }
}

void MasterServerClient::readServerList(const uint8_t* message) {
  // A time below 0.1 counts as unset; the arrival of this part then stands in for the request
  // time.
  if (listRequestedAt < 0.1f) listRequestedAt = gFrameTime;
  int32_t entries = message[7];
  // The count comes from the message, so it is capped to the entries a part can hold before it
  // drives the loop.
  if (entries > kMasterListEntriesPerPart) entries = kMasterListEntriesPerPart;
  for (int32_t i = 0; i < entries; ++i) {
    const uint8_t* entry = message + kMasterListEntriesAt + i * kServerEntrySize;
    // Skips this entry only; the rest of the part is still read.
    if (entry[40] > 8 || entry[41] > 8) continue;
    // Address and port together identify a server, so one that is listed twice, or in two parts,
    // updates its node instead of adding another.
    ServerListNode* node = serverList.findByAddress(readBe32(entry), readBe16(entry + 4));
    if (node != nullptr) {
      node->update(entry);
      continue;
    }
    // Tested after the search, so a full list still refreshes the servers it already holds and
    // only turns new ones away.
    if (serverList.count >= kServerListCapacity) continue;
    node = new ServerListNode;
    node->init(entry);
    // The list keeps the node from here on; nothing in this routine deletes it.
    serverList.insertSorted(node);
  }
}

void MasterServerClient::clearServerList() { serverList.clear(); }

// The Internet server list: nodes, look-ups, sorted insertion, the ping round's steps and the menu
// lines.
#include "game/net/server_list.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "game/frontend/venue_names.h"
#include "game/net/lan_discovery.h"
#include "game/net/master_server.h"
#include "game/net/wire_fields.h"
#include "game/settings/menu_string_table.h"
#include "game/shell/frame_clock.h"

namespace {

// Keeps the known game hosts in a doubly linked list, pings them, orders them and prints them as
// text lines. init or update fills a node from a master's entry, pingStep sends its pings, and
// notePing stores the answer and re-sorts the list. Line output walks one shared cursor, which
// findById also moves, so a look-up in the middle of a walk changes where it goes on. Filters,
// sort mode, the count of pings in flight and the changed flag live in the owning client, so a
// node can be pinged only once linkBefore has set its owner.
constexpr float kPingRetrySeconds = 2.0f;

// A 17-byte field of the master (terminated only when shorter) into `out`: at most outSize - 1
// characters, always terminated.
void copyMasterText(char* out, size_t outSize, const uint8_t* field) {
  size_t n = 0;
  // The 17-byte field fits whole into the 18-byte name, while the 17-byte venue array keeps 16
  // characters.
  while (n + 1 < outSize && n < static_cast<size_t>(kMasterTextSize) && field[n] != 0) {
    out[n] = static_cast<char>(field[n]);
    ++n;
  }
  out[n] = '\0';
}

}  // namespace

const char* serverStyleText(int32_t style) {
  if (style == 0) return getMenuString("JoinStyleRace");
  if (style == 1) return getMenuString("JoinStyleStunt");
  return getMenuString("JoinStyleNA");
}

const char* serverStateText(int32_t state) {
  if (state == 6) return getMenuString("MenuLoading");
  if (state == 5) return getMenuString("MenuOpen");
  return getMenuString("MenuPlaying");
}

// --- Nodes --------------------------------------------------------------------------------------------

void ServerListNode::update(const uint8_t* entry) {
  // Only init reads the address and port in bytes 0 to 5. The venue at 54 takes the last 17 of the
  // 71 bytes, and no length is checked, so the entry must be whole.
  copyMasterText(name, sizeof name, entry + 6);
  timeLeftReported = readBe16(entry + 38);
  maxPlayers = entry[40];
  players = entry[41];
  teamMode = entry[42];
  reserved = entry[43];
  style = entry[44];
  sessionState = entry[45];
  entryValue = readBe32(entry + 46);
  entryWord = readBe16(entry + 50);
  entryByte = entry[52];
  passwordRequired = (entry[53] & 1) != 0 ? 1 : 0;
  playerListInUse = (entry[53] & 2) != 0 ? 1 : 0;
  mapCycleInUse = (entry[53] & 4) != 0 ? 1 : 0;
  copyMasterText(venue, sizeof venue, entry + 54);
}

// Resets the links, owner and lineId too, so it must run before the node joins a list; update is
// the call for a linked node.
void ServerListNode::init(const uint8_t* entry) {
  *this = ServerListNode{};
  address = readBe32(entry);
  port = readBe16(entry + 4);
  update(entry);
  timeLeftShown = static_cast<int16_t>(timeLeftReported);
}

// Counts down without a lower limit: 300 stamped at clock 10.0 gives 300 - 15 = 285 at 25.7. The
// result stays in timeLeftShown, which the filtered lines print.
int16_t ServerListNode::timeLeft() {
  const int32_t since = static_cast<int32_t>(gFrameTime - timeLeftStampedAt);
  timeLeftShown = static_cast<int16_t>(timeLeftValue - since);
  if (sessionState == 5) timeLeftShown = 0;
  return timeLeftShown;
}

void ServerListNode::setTimeLeft(uint16_t value) {
  if (value != kTimeLeftRestampOnly) timeLeftValue = static_cast<int16_t>(value);
  timeLeftStampedAt = gFrameTime;
}

// Arms the node for a new round: pingIdle 0 lets pingStep work and nextPingAt 0 makes the first
// ping due at once. The former ping and the unreachable mark stay.
void ServerListNode::clearPing() {
  pingTries = 0;
  nextPingAt = 0.0f;
  pingIdle = 0;
}

void ServerListNode::notePing(float sentTime) {
  // An answer that comes after this node's round ended is dropped, so it cannot lower
  // pingsInFlight a second time.
  if (pingIdle != 0 || owner == nullptr) return;
  // The echoed time comes from the network: cutToInt keeps any value defined.
  const int16_t ms = static_cast<int16_t>(cutToInt((elapsedSeconds() - sentTime) * 1000.0f));
  if (ms < 1000) {
    ping = ms;
  } else if (ping < 1) {
    ping = 999;  // a slow answer keeps an earlier measurement
  }
  MasterServerClient& client = *owner;
  // A negative round trip is no measurement: pingIdle stays 0, so the node remains in the round
  // and a later answer can finish it.
  if (ping < 0) {
    ping = 0;
    client.lastPingAnswerAt = gFrameTime;
    return;
  }
  // Must be set before the re-sort, because hasUsablePing reads it and insertSorted would
  // otherwise put this node among the unmeasured ones. The re-sort relinks the whole list, so a
  // loop that leads here cannot count on the old order.
  pingIdle = 1;
  if (client.pingsInFlight > 0) --client.pingsInFlight;
  client.listChanged = 1;
  client.lastPingAnswerAt = gFrameTime;
  client.serverList.setSortMode(3);
}

bool ServerListNode::pingStep(bool* outRemove) {
  *outRemove = false;
  if (pingIdle != 0 || owner == nullptr) return false;
  MasterServerClient& client = *owner;
  // After three sends without a usable answer the node gives back its place in the count and goes
  // idle.
  if (pingTries >= kPingTriesBeforeUnreachable) {
    if (client.pingsInFlight > 0) --client.pingsInFlight;
    unreachable = 1;
    pingIdle = 1;
    return false;
  }
  // The limit holds back first pings only: with five in flight a node with pingTries 0 waits,
  // while one already sent to may still retry.
  if (client.pingsInFlight >= kPingRoundFirstPings && pingTries == 0) return false;
  if (gFrameTime < nextPingAt) return false;
  // A failed send uses up no try and sets no delay, so the next step tries again.
  if (!SendPing(address, port)) return false;
  ++pingTries;
  nextPingAt = gFrameTime + kPingRetrySeconds;
  // A retry belongs to a ping already in flight, so only the first send is reported; the count
  // itself is not raised here.
  return pingTries == 1;
}

// --- Look-ups -----------------------------------------------------------------------------------------

ServerListNode* ServerList::findById(int32_t id, uint32_t* outAddress, uint16_t* outPort) {
  *outAddress = 0;
  *outPort = 0;
  // Cleared first, so after a miss nextLine and formatLine find no cursor.
  cursor = nullptr;
  for (ServerListNode* n = head; n != nullptr; n = n->next) {
    if (n->lineId == id) {
      cursor = n;
      *outAddress = n->address;
      *outPort = n->port;
      return n;
    }
  }
  return nullptr;
}

// A node that is in the list but has no line yet also gives -1.
int32_t ServerList::idByAddress(uint32_t address, uint16_t port) {
  ServerListNode* node = findByAddress(address, port);
  return node != nullptr ? node->lineId : -1;
}

ServerListNode* ServerList::findByAddress(uint32_t address, uint16_t port) {
  for (ServerListNode* n = head; n != nullptr; n = n->next) {
    if (n->address == address && n->port == port) return n;
  }
  return nullptr;
}

ServerListNode* ServerList::getNode(int32_t n) {
  if (n < 0 || n >= count) return nullptr;
  ServerListNode* node = head;
  for (int32_t i = 0; i < n && node != nullptr; ++i) node = node->next;
  return node;
}

// --- Lines --------------------------------------------------------------------------------------------

bool ServerList::lineAtCursor(char* buffer, int32_t size) {
  cursor->timeLeft();
  // Every node is listed: the visibility check only clears the node's pass marks.
  cursor->laterPass = 0;
  cursor->hidden = 0;
  if (buffer != nullptr) formatLine(buffer, size);
  return true;
}

bool ServerList::firstLine(char* buffer, int32_t size) {
  cursor = head;
  if (cursor == nullptr) return false;
  return lineAtCursor(buffer, size);
}

// At the end the cursor is back on the head, so a further call would go on with the second node;
// firstLine starts a new walk.
bool ServerList::nextLine(char* buffer, int32_t size) {
  if (cursor == nullptr) return false;
  cursor = cursor->next;
  if (cursor == nullptr) {
    cursor = head;
    return false;
  }
  return lineAtCursor(buffer, size);
}

void ServerList::setCurrentId(int32_t id) {
  if (cursor != nullptr) cursor->lineId = id;
}

int32_t ServerList::currentId() const { return cursor != nullptr ? cursor->lineId : -1; }

void ServerList::formatLine(char* buffer, int32_t size) {
  if (cursor == nullptr || buffer == nullptr || size <= 0) return;
  const ServerListNode& n = *cursor;
  const char* venueText = venueKeyFromName(n.venue[0] != '\0' ? n.venue : "-", false);
  const char first = n.passwordRequired != 0 || n.playerListInUse != 0 ? '*' : ' ';
  const char second = n.mapCycleInUse != 0 ? '*' : ' ';
  // An open host shows its ping even when marked unreachable, a loading one shows N/A, and the
  // others show it only while not unreachable.
  const bool showPing = n.ping != 0 && (n.sessionState == 5 || (n.sessionState != 6 && n.unreachable == 0));
  if (showPing) {
    std::snprintf(buffer, static_cast<size_t>(size), "%-16s%c %-5s%c %-16s %3d %u/%u %s", n.name, first,
                  serverStyleText(n.style), second, venueText, n.ping, n.players, n.maxPlayers,
                  serverStateText(n.sessionState));
  } else {
    std::snprintf(buffer, static_cast<size_t>(size), "%-16s%c %-5s%c %-16s %s %u/%u %s", n.name, first,
                  serverStyleText(n.style), second, venueText, "N/A", n.players, n.maxPlayers,
                  serverStateText(n.sessionState));
  }
}

bool ServerList::passesFilters(ServerListNode* node) {
  const int16_t left = node->timeLeft();
  // Filter values are shifted by one to keep 0 for any: styleFilter 2 lets only style 1 through.
  return node->ping >= 1 && left <= static_cast<int32_t>(owner_->maxTimeFilter) &&
         (owner_->teamModeFilter == 0 || owner_->teamModeFilter == node->teamMode + 1) &&
         (owner_->styleFilter == 0 || owner_->styleFilter == node->style + 1);
}

bool ServerList::formatFilteredLine(char* buffer, int32_t size) {
  // The cursor stops on the node that passed; after a failed search it is null, unlike nextLine,
  // which returns to the head.
  for (; cursor != nullptr; cursor = cursor->next) {
    ServerListNode& n = *cursor;
    if (!passesFilters(&n)) {
      n.laterPass = 1;
      continue;
    }
    if (buffer == nullptr || size <= 0) return true;
    // Already brought up to date by passesFilters. 125 seconds print as 02:05.
    const int32_t left = n.timeLeftShown;
    if (left != 0) {
      std::snprintf(buffer, static_cast<size_t>(size), "%-22s %s %s %-3.3d %u/%u %-2.2d:%-2.2d", n.name,
                    serverStyleText(n.teamMode), "    ", n.ping, n.players, n.maxPlayers, left / 60, left % 60);
    } else {
      std::snprintf(buffer, static_cast<size_t>(size), "%-22s %s %s %-3.3d %u/%u %s", n.name,
                    serverStyleText(n.teamMode), "    ", n.ping, n.players, n.maxPlayers, getMenuString("MenuOpen"));
    }
    return true;
  }
  return false;
}

bool ServerList::nextFilteredLine(char* buffer, int32_t size) {
  if (cursor == nullptr) return false;
  cursor = cursor->next;
  return formatFilteredLine(buffer, size);
}

void ServerList::setMaxTimeFilter(uint16_t seconds) { owner_->maxTimeFilter = seconds; }
void ServerList::setTeamModeFilter(uint16_t filter) { owner_->teamModeFilter = filter; }
void ServerList::setStyleFilter(uint16_t filter) { owner_->styleFilter = filter; }

// --- Order --------------------------------------------------------------------------------------------

void ServerList::linkBefore(ServerListNode* node, ServerListNode* before) {
  node->owner = owner_;
  node->next = before;
  if (before == nullptr) {
    node->prev = tail;
    if (tail != nullptr) tail->next = node;
    tail = node;
    if (head == nullptr) head = node;
  } else {
    node->prev = before->prev;
    if (before->prev != nullptr) {
      before->prev->next = node;
    } else {
      head = node;
    }
    before->prev = node;
  }
  ++count;
  owner_->listChanged = 1;
}

void ServerList::append(ServerListNode* node) { linkBefore(node, nullptr); }

// Needs a list already ordered by the same mode: it looks for the first node that must follow the
// new one and appends when there is none. Strict comparisons keep equal keys in arrival order, so
// a ping of 80 goes behind an existing 80.
void ServerList::insertSorted(ServerListNode* node) {
  const int32_t mode = owner_->sortMode;
  ServerListNode* before = nullptr;
  if (mode == 1) {
    for (ServerListNode* cur = head; cur != nullptr && before == nullptr; cur = cur->next) {
      if (strcasecmp(cur->name, node->name) > 0) before = cur;
    }
  } else if ((mode == 0 || mode == 2) && node->hasUsablePing()) {
    const int16_t left = mode == 2 ? node->timeLeft() : 0;
    for (ServerListNode* cur = head; cur != nullptr && before == nullptr; cur = cur->next) {
      if (!cur->hasUsablePing()) {
        before = cur;
      } else if (mode == 0) {
        if (cur->ping > node->ping) before = cur;
      } else {
        const int16_t curLeft = cur->timeLeft();
        // Open hosts have 0 left and are compared by size: a new one for 6 players goes behind one
        // for 8 and before one for 4.
        if (curLeft > left || (curLeft == 0 && left == 0 && cur->maxPlayers < node->maxPlayers)) before = cur;
      }
    }
  }
  linkBefore(node, before);
}

// Takes the chain apart and inserts node by node, each time scanning the list built so far. The
// cursor stays on its node, though that node's place may change.
void ServerList::setSortMode(int32_t mode) {
  if (mode != 3) owner_->sortMode = mode;
  ServerListNode* node = head;
  head = tail = nullptr;
  count = 0;
  while (node != nullptr) {
    // Saved first, because insertSorted overwrites next.
    ServerListNode* following = node->next;
    node->prev = node->next = nullptr;
    insertSorted(node);
    node = following;
  }
}

// Returns the following node so that a loop can delete while it walks; a cursor on the deleted
// node moves there too. The node must come from new and belong to this list, as neither is
// checked.
ServerListNode* ServerList::remove(ServerListNode* node) {
  ServerListNode* following = node->next;
  if (node->prev != nullptr) {
    node->prev->next = following;
  } else {
    head = following;
  }
  if (following != nullptr) {
    following->prev = node->prev;
  } else {
    tail = node->prev;
  }
  if (cursor == node) cursor = following;
  delete node;
  --count;
  owner_->listChanged = 1;
  return following;
}

void ServerList::clear() {
  ServerListNode* node = head;
  while (node != nullptr) {
    ServerListNode* following = node->next;
    delete node;
    node = following;
  }
  // The cursor is cleared as well, since it would point to a deleted node.
  head = tail = cursor = nullptr;
  count = 0;
  owner_->listChanged = 1;
}

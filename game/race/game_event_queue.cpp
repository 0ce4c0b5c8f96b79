// The game event queue: pools, lists, posting, numbering, the client's ordering, the host's check,
// broadcast, resends, acknowledgements and racer time-outs.
#include "game/race/game_event_queue.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/base/game_clock.h"
#include "game/race/game_event_handlers.h"
#include "game/race/game_event_wire.h"
#include "game/race/race_hooks.h"
#include "game/race/race_limits.h"
#include "game/race/race_setup.h"
#include "game/race/race_state.h"
#include "game/racer/game_object.h"
#include "game/racer/race_params.h"
#include "game/shell/frame_clock.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_hooks.h"

GameEventQueue gGameEventQueue;

namespace {

// Nodes point into the records and lists point into the nodes, so these vectors must not be
// resized while the pools are in use.
std::vector<GameEvent> gRecords;
std::vector<GameEventNode> gNodes;
std::vector<ResendNode> gResendNodes;
GameEventList gFreeEvents;
ResendList gFreeResend;

// Peers as the queue addresses them: the host, everybody.
constexpr int32_t kToHost = -1;
constexpr int32_t kToAll = -2;

// The two kinds of node share their intrusive list handling: `list` names the list that holds a node.
template <class Node>
void unlink(Node* n) {
  // A node on no list is left alone, which lets pushHead call this for fresh nodes as well.
  auto* l = n->list;
  if (l == nullptr) return;
  if (n->prev != nullptr) n->prev->next = n->next; else l->head = n->next;
  if (n->next != nullptr) n->next->prev = n->prev;
  n->next = n->prev = nullptr;
  n->list = nullptr;
  --l->count;
}
template <class List, class Node>
void pushHead(List* l, Node* n) {
  // Taking the node off its old list first makes a push a complete move and keeps a node on at
  // most one list, with both counts right.
  unlink(n);
  n->next = l->head;
  n->prev = nullptr;
  if (l->head != nullptr) l->head->prev = n;
  l->head = n;
  n->list = l;
  ++l->count;
}

bool isHost() { return raceNetIsHost(); }
int32_t ownSlot() { return raceNetLocalSlot(); }

void queueMessage(int32_t peer, const GameEvent& e) {
  if (gRaceHooks.queueGameEventMessage == nullptr) return;
  uint8_t message[kLongEventMessageSize];
  // The encoder is told whether the message goes to the host, and the size it returns, not that of
  // the buffer, is what is sent.
  const size_t size = encodeGameEventMessage(e, peer == kToHost, static_cast<uint8_t>(ownSlot()), message);
  gRaceHooks.queueGameEventMessage(peer, message, static_cast<int32_t>(size));
}
void acknowledge(int32_t sequence) {
  if (gRaceHooks.sendGameEventAck != nullptr) gRaceHooks.sendGameEventAck(sequence);
}

void logRefused(const GameEvent& e, const char* what) {
  std::fprintf(stderr, "game event %s: kind %u, source %u, target %u, sequence %d\n", what,
               static_cast<unsigned>(e.kind), static_cast<unsigned>(e.source), static_cast<unsigned>(e.target),
               static_cast<int>(e.sequence));
}

// The host's decision on an event: valid, and accepted by its kind's check.
bool hostAccepts(GameEvent* e) {
  // Validity comes first because the kind indexes the handler table below.
  if (!gameEventIsValid(*e)) {
    logRefused(*e, "refused");
    return false;
  }
  return gameEventHandlers[e->kind].check(e);
}

// The result of performing is ignored: the sequence advances even if the event was refused, so
// numbering does not stall on it.
void stampPerformNumber(GameEventNode* node) {
  node->event->stamp = gFrameTime;
  performGameEvent(node->event);
  numberGameEvent(node);
}

}  // namespace

bool initGameEventPools() {
  // A second call keeps the existing pools and whatever is queued in them.
  if (gameEventPoolsExist()) return true;
  gRecords.assign(kGameEventPoolSize, GameEvent{});
  gNodes.assign(kGameEventPoolSize, GameEventNode{});
  gResendNodes.assign(kResendPoolSize, ResendNode{});
  // Must follow the allocations, since it stores the addresses of the records in the nodes.
  resetGameEvents();
  return true;
}

void freeGameEventPools() {
  // The lists are dropped together with the storage they point into. Swapping with an empty vector
  // gives the memory back, which clear would not have to do.
  gGameEventQueue = GameEventQueue{};
  gFreeEvents = GameEventList{};
  gFreeResend = ResendList{};
  std::vector<GameEvent>().swap(gRecords);
  std::vector<GameEventNode>().swap(gNodes);
  std::vector<ResendNode>().swap(gResendNodes);
}

bool gameEventPoolsExist() { return !gNodes.empty(); }

void resetGameEvents() {
  // Puts the sequence counter and the removal flags back to their defaults along with the lists.
  gGameEventQueue = GameEventQueue{};
  gFreeEvents = GameEventList{};
  gFreeResend = ResendList{};
  if (!gameEventPoolsExist()) return;
  // Pushing from the last index down leaves index 0 at the head, so allocation starts with the
  // first record.
  for (int32_t i = kGameEventPoolSize - 1; i >= 0; --i) {
    GameEventNode& n = gNodes[static_cast<size_t>(i)];
    // Clearing the node first matters: a stale list pointer would make pushHead unlink it from a
    // list that has just been reset.
    n = GameEventNode{};
    n.event = &gRecords[static_cast<size_t>(i)];
    pushHead(&gFreeEvents, &n);
  }
  for (int32_t i = kResendPoolSize - 1; i >= 0; --i) {
    ResendNode& n = gResendNodes[static_cast<size_t>(i)];
    n = ResendNode{};
    pushHead(&gFreeResend, &n);
  }
}

GameEventNode* allocGameEvent() {
  GameEventNode* n = gFreeEvents.head;
  if (n == nullptr) return nullptr;
  unlink(n);
  n->event->wirePayload = 0;  // whoever fills the record packs its values anew
  return n;
}

void freeGameEvent(GameEventNode* node) {
  if (node == nullptr) return;
  // Works from whichever list holds the node, because the push unlinks it.
  pushHead(&gFreeEvents, node);
}

ResendNode* allocResendNode() {
  ResendNode* n = gFreeResend.head;
  if (n == nullptr) return nullptr;
  unlink(n);
  return n;
}

void freeResendNode(ResendNode* node) {
  if (node == nullptr) return;
  node->node = nullptr;
  pushHead(&gFreeResend, node);
}

int32_t freeGameEventCount() { return gFreeEvents.count; }

GameEventNode* gameEventNodeOf(GameEvent* event) {
  if (event == nullptr || gRecords.empty() || event < gRecords.data() || event >= gRecords.data() + gRecords.size()) {
    return nullptr;
  }
  // Record and node share their index, as resetGameEvents paired them: record 5 belongs to node 5.
  return &gNodes[static_cast<size_t>(event - gRecords.data())];
}
int32_t freeResendNodeCount() { return gFreeResend.count; }

bool gameEventIsValid(const GameEvent& e) {
  // A race limit names no racer: a dedicated host, which has none, posts it from its own slot.
  return e.kind <= kMaxGameEventKind && (e.target < kRacerSlotCount || e.kind == kRaceLimitEventKind);
}

bool performGameEvent(GameEvent* event) {
  if (event == nullptr) return false;
  if (!gameEventIsValid(*event)) {
    logRefused(*event, "not performed");
    return false;
  }
  // The time is the race clock but not below -6: a clock of -8 is stored as -6. A replay keeps the
  // time its event came with.
  if (gReplayPlaying == 0) event->raceTime = std::max(gGameClock, -6.0f);
  const GameEventHandlerRow& row = gameEventHandlers[event->kind];
  // Announcing goes first because performing may take the racer away, as a removal does, while its
  // message still needs the name.
  row.announce(event);
  row.perform(event);
  return true;
}

void numberGameEvent(GameEventNode* node) {
  if (node == nullptr) return;
  node->event->sequence = gGameEventQueue.nextSequence++;
  // The node stays alive on this list, so that resend entries can go on pointing at it.
  pushHead(&gGameEventQueue.performed, node);
}

// Takes over the node on every path, by freeing it or putting it on a list.
void postGameEvent(GameEventNode* node) {
  if (node == nullptr) return;
  GameEvent* e = node->event;
  if (gReplayPlaying != 0) {
    freeGameEvent(node);
    return;
  }
  // Gates and stunt scores no longer count once the race is over or, in race style 1, once the
  // contest limit is reached.
  if ((e->kind == 6 || e->kind == 8) && (gRace.raceOver != 0 || (gRaceStyle == 1 && contestLimitReached()))) {
    freeGameEvent(node);
    return;
  }
  if (gNetworkGame == 0) {
    // Without a network only validity is tested; the kind's check is for the host's decisions.
    if (!gameEventIsValid(*e)) {
      logRefused(*e, "refused");
      freeGameEvent(node);
      return;
    }
    stampPerformNumber(node);
    return;
  }
  if (isHost()) {
    settleGameEventOnWire(e);  // perform what the clients will
    if (!hostAccepts(e)) {
      freeGameEvent(node);
      return;
    }
    // Numbering precedes the broadcast, so that the event goes out with its final sequence.
    stampPerformNumber(node);
    broadcastGameEvent(node);
    return;
  }
  // A client does not perform its own event here; it takes effect when the host's broadcast
  // returns.
  sendGameEventToHost(node);
}

GameEventNode* newGameEvent(int32_t kind, int32_t source, int32_t target) {
  GameEventNode* node = allocGameEvent();
  if (node == nullptr) return nullptr;
  GameEvent* e = node->event;
  initGameEvent(e);
  e->stamp = -1.0f;
  // A provisional time: performGameEvent replaces it outside a replay.
  e->raceTime = gFrameTime;
  e->kind = static_cast<uint8_t>(kind);
  e->source = static_cast<uint8_t>(source);
  e->target = static_cast<uint8_t>(target);
  return node;
}

void postGameEvent(int32_t kind, int32_t reason, int32_t source, int32_t target, const int32_t payload[3],
                   float value4) {
  GameEventNode* node = newGameEvent(kind, source, target);
  if (node == nullptr) return;
  GameEvent* e = node->event;
  e->reason = static_cast<uint8_t>(reason);
  if (payload != nullptr) {
    e->value1 = payload[0];
    e->value2 = payload[1];
    e->value3 = payload[2];
  }
  e->value4 = value4;
  postGameEvent(node);
}

void ReceiveGameEvent(GameEventNode* node) {
  if (node == nullptr) return;
  GameEventQueue& q = gGameEventQueue;
  const int32_t s = node->event->sequence;
  // With 12 expected, event 10 is a repeat and is dropped, 12 is performed and 14 waits. Repeats
  // are acknowledged too, because the earlier acknowledgement may have been lost.
  if (s < q.nextSequence || findPackageInReceivedList(s)) {
    acknowledge(s);
    freeGameEvent(node);
    return;
  }
  if (s == q.nextSequence) {
    stampPerformNumber(node);
    acknowledge(s);
    return;
  }
  pushHead(&q.received, node);
  acknowledge(s);
}

bool PerformReceivedEventsInOrder() {
  GameEventQueue& q = gGameEventQueue;
  bool performed = false;
  GameEventNode* n = q.received.head;
  while (n != nullptr) {
    // Read before performing, which moves the node to another list and changes its next pointer.
    GameEventNode* next = n->next;
    if (n->event->sequence == q.nextSequence) {
      unlink(n);
      stampPerformNumber(n);
      performed = true;
    }
    n = next;
  }
  return performed;
}

void performAllReceivedEvents() {
  // New arrivals go to the head, so one pass may not be enough: with 13 expected and the list 14,
  // 13, the first pass performs 13, the second 14, and the third finds nothing.
  while (PerformReceivedEventsInOrder()) {
  }
}

bool findPackageInReceivedList(int32_t sequence) {
  for (GameEventNode* n = gGameEventQueue.received.head; n != nullptr; n = n->next) {
    if (n->event->sequence == sequence) return true;
  }
  return false;
}

void hostReceiveGameEvent(GameEventNode* node) {
  if (node == nullptr) return;
  if (!hostAccepts(node->event)) {
    freeGameEvent(node);
    return;
  }
  stampPerformNumber(node);
  broadcastGameEvent(node);
}

bool receiveGameEventMessage(const uint8_t* message, size_t size) {
  GameEvent decoded;
  // Decoding comes before allocation, so a malformed message costs no node.
  if (!decodeGameEventMessage(message, size, &decoded)) return false;
  GameEventNode* node = allocGameEvent();
  // On a client no acknowledgement is sent in this case, so the host's resend entry remains.
  if (node == nullptr) return false;
  *node->event = decoded;
  if (isHost()) {
    hostReceiveGameEvent(node);
  } else {
    ReceiveGameEvent(node);
  }
  return true;
}

void broadcastGameEvent(GameEventNode* node) {
  if (node == nullptr) return;
  // The resend entries are made first with a count of 1, which stands for the message sent right
  // after.
  sendGameEventToPeers(node);
  queueMessage(kToAll, *node->event);
}

bool sendGameEventToPeers(GameEventNode* node) {
  const int32_t own = ownSlot();
  for (int32_t s = 0; s < kSessionSlots; ++s) {
    if (s == own || !raceNetSessionSlotInUse(s)) continue;
    ResendNode* r = allocResendNode();
    // Entries already made for lower slots stay in place when the resend pool runs out.
    if (r == nullptr) return false;
    r->firstSent = gFrameTime;
    r->lastSent = gFrameTime;
    r->count = 1;
    // The peers' entries share this one node instead of holding copies.
    r->node = node;
    r->peerSlot = static_cast<int16_t>(s);
    pushHead(&gGameEventQueue.resend[s], r);
  }
  return true;
}

void sendGameEventToHost(GameEventNode* node) {
  if (node == nullptr) return;
  GameEventList& h = gGameEventQueue.history;
  node->event->raceTime = gFrameTime;
  if (h.count >= kSentHistoryLimit) {
    GameEventNode* n = h.head;
    // New nodes enter at the head, so this walk passes over the latest kSentHistoryKept events and
    // the loop below frees the older ones.
    for (int32_t i = 0; i < kSentHistoryKept && n != nullptr; ++i) n = n->next;
    while (n != nullptr) {
      // Freeing relinks the node into the free list, so its successor has to be read first.
      GameEventNode* next = n->next;
      freeGameEvent(n);
      n = next;
    }
  }
  pushHead(&h, node);
  queueMessage(kToHost, *node->event);
}

void acknowledgeGameEvent(int32_t slot, int32_t sequence) {
  if (slot < 0 || slot >= kSessionSlots) return;
  for (ResendNode* r = gGameEventQueue.resend[slot].head; r != nullptr; r = r->next) {
    if (r->node != nullptr && r->node->event->sequence == sequence) {
      freeResendNode(r);
      // Leaves at once, because the freed entry's next pointer now leads into the free list.
      return;
    }
  }
}

void clearPeerResendList(int32_t slot) {
  if (slot < 0 || slot >= kSessionSlots || !isHost()) return;
  ResendList& l = gGameEventQueue.resend[slot];
  while (l.head != nullptr) freeResendNode(l.head);
}

void resendGameEvents() {
  if (!isHost()) return;
  const int32_t own = ownSlot();
  for (int32_t s = 0; s < kSessionSlots; ++s) {
    if (s == own || !raceNetSessionSlotInUse(s)) continue;
    bool givenUp = false;
    for (ResendNode* r = gGameEventQueue.resend[s].head; r != nullptr; r = r->next) {
      if (gFrameTime - r->lastSent <= kResendInterval) continue;
      // The wait is measured from the first send, which resending does not change. Before the
      // start no peer is given up.
      if (gFrameTime - r->firstSent > kPeerGiveUpTime && gRace.preStart == 0) {
        givenUp = true;
        break;
      }
      r->lastSent = gFrameTime;
      queueMessage(s, *r->node->event);
    }
    if (givenUp) {
      // Nothing more is sent to a peer given up, so that the removal is posted once.
      clearPeerResendList(s);
      // Posted after the walk, because a broadcast adds entries to the resend lists.
      postGameEvent(4, 1, own, s, nullptr, 0.0f);
    }
  }
}

void checkRacerTimeouts() {
  const float offset = gRaceHooks.hostClockOffset != nullptr ? gRaceHooks.hostClockOffset() : 0.0f;
  // State times are compared on the host's clock: a frame time of 100, an offset of 2.5 and a last
  // state at 90 make a silence of 12.5.
  const float hostTime = gFrameTime + offset;
  const bool host = isHost();
  for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
    RacerNetBlock& net = r->net;
    const float silence = hostTime - net.lastStateTime;
    if (silence > kRacerSilentAfter) {
      // The start of the silence is noted just on the change to silent, so later frames do not
      // push it forward.
      if (net.silent == 0) {
        net.silent = 1;
        net.silentSince = hostTime;
      }
    } else {
      net.silent = 0;
    }
    // The slot test protects the index into removalPosted below.
    if (silence <= kRacerRemovedAfter || r->slot >= kSessionSlots) continue;
    uint8_t& posted = gGameEventQueue.removalPosted[r->slot];
    if (posted != 0) continue;
    // The host removes silent network racers other than its own, while a client posts the removal
    // of its own racer alone.
    if (host && r != gLocalPlayer && r->kind == kRacerNetwork) {
      posted = 1;
      postGameEvent(4, 1, ownSlot(), r->slot, nullptr, 0.0f);
    } else if (!host && r == gLocalPlayer) {
      posted = 1;
      postGameEvent(4, 1, r->slot, r->slot, nullptr, 0.0f);
      // A question the player had open goes first: the lost-contact message is the box left open.
      if (gRaceHooks.closeOpenDialog != nullptr) gRaceHooks.closeOpenDialog();
      if (gRaceHooks.showJoinFailure != nullptr) gRaceHooks.showJoinFailure(1);
    }
  }
}

GameEventNode* findInSentHistory(uint8_t kind, uint8_t target, uint8_t reason, uint8_t extra) {
  // Searches from the latest event back, so the newest match is returned; it stays in the history,
  // which still owns it.
  for (GameEventNode* n = gGameEventQueue.history.head; n != nullptr; n = n->next) {
    const GameEvent& e = *n->event;
    if (e.kind == kind && e.target == target && e.reason == reason && e.extra == extra) return n;
  }
  return nullptr;
}

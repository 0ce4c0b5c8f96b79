// The game event queue: everything that changes a race for all players is a GameEvent, performed in the
// same order on every machine. In single play and on the host an event is checked, performed and numbered
// at once; the host sends it to every client, keeps it per peer until acknowledged and resends it every
// 0.25 s; a client sends its own events to the host and performs only what the host sends back, strictly
// in sequence order, parking events that arrive early. Records and nodes come from fixed pools made once
// at start-up; nothing is allocated during a race.
//
// An event with a kind above 10 or a target of 8 or more (255 is allowed as source) is never performed
// and is logged: the host refuses it like a failed check (its own posts too); a client given one by the
// host numbers and acknowledges it unperformed, so later events are not held back.
//
// The events reach the network only through gRaceHooks (queueGameEventMessage, sendGameEventAck); the
// network hands received messages and acknowledgements in through receiveGameEventMessage and
// acknowledgeGameEvent, on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/racer/game_event.h"
#include "game/racer/session_player.h"

inline constexpr int32_t kGameEventPoolSize = 12000;
inline constexpr int32_t kResendPoolSize = 800;
inline constexpr int32_t kSentHistoryLimit = 40;
inline constexpr int32_t kSentHistoryKept = 30;
inline constexpr float kResendInterval = 0.25f;
inline constexpr float kPeerGiveUpTime = 60.0f;
inline constexpr float kRacerSilentAfter = 2.0f;
inline constexpr float kRacerRemovedAfter = 60.0f;
inline constexpr uint8_t kMaxGameEventKind = 10;
inline constexpr uint8_t kRaceLimitEventKind = 10;

struct GameEventList;

// One pool entry: paired once with its record, in at most one list at a time.
struct GameEventNode {
  GameEventNode* next = nullptr;
  GameEventNode* prev = nullptr;
  GameEvent* event = nullptr;
  GameEventList* list = nullptr;  // the list that holds it (the free list too)
};

struct GameEventList {
  GameEventNode* head = nullptr;
  int32_t count = 0;
};

struct ResendList;

// The host's record of one unacknowledged event for one peer.
struct ResendNode {
  ResendNode* next = nullptr;
  ResendNode* prev = nullptr;
  float firstSent = 0.0f;
  float lastSent = 0.0f;
  int32_t count = 0;
  GameEventNode* node = nullptr;
  int16_t peerSlot = 0;
  ResendList* list = nullptr;
};

struct ResendList {
  ResendNode* head = nullptr;
  int32_t count = 0;
};

// The queue's lists and counters (reset at every race start but a replay's).
struct GameEventQueue {
  GameEventList performed;  // every numbered event, newest first
  int32_t nextSequence = 0;
  GameEventList received;   // a client's events that arrived ahead of their turn
  GameEventList history;    // a client's events sent to the host, newest first, at most 40
  ResendList resend[kSessionSlots];
  uint8_t removalPosted[kSessionSlots] = {};  // a time-out removal was posted for this slot
};
extern GameEventQueue gGameEventQueue;

// Pools (start-up and exit). initGameEventPools returns true.
bool initGameEventPools();
void freeGameEventPools();
bool gameEventPoolsExist();
// Pairs every node with its record again, rebuilds the free lists and clears every list and counter.
void resetGameEvents();
// A node with its record from the free list; null when all 12000 are in use.
GameEventNode* allocGameEvent();
// Unlinks the node from whatever list holds it and returns it to the free list (null is ignored).
void freeGameEvent(GameEventNode* node);
ResendNode* allocResendNode();
void freeResendNode(ResendNode* node);
int32_t freeGameEventCount();
// The pool node that owns a pool record (node i owns record i); null for any other record.
GameEventNode* gameEventNodeOf(GameEvent* event);
int32_t freeResendNodeCount();

// The single entry point of new events. Callers fill the record first (sequence -1, stamp -1,
// raceTime gFrameTime, kind, source, target, reason, flag, payload). The node belongs to the queue
// afterwards (performed, sent, or freed). Null is ignored.
void postGameEvent(GameEventNode* node);
// A fresh record of the pool made ready for a new post: stamp -1, raceTime gFrameTime, the kind, source
// and target. Null when the pool is exhausted (the caller drops its event).
GameEventNode* newGameEvent(int32_t kind, int32_t source, int32_t target);
// A short event built from a fresh record and posted; nothing when the pool is exhausted. The payload
// (may be null) fills value1 to value3.
void postGameEvent(int32_t kind, int32_t reason, int32_t source, int32_t target, const int32_t payload[3],
                   float value4);

// Whether a kind and target may be performed (kind 0-10, target 0-7).
bool gameEventIsValid(const GameEvent& event);
// raceTime becomes the race clock (held at -6 s or later) unless a replay plays; then the kind's
// announce and perform handlers. False, nothing performed and a log line, for an invalid event.
bool performGameEvent(GameEvent* event);
// Gives the record nextSequence and puts the node at the head of the performed list.
void numberGameEvent(GameEventNode* node);

// A client's handling of an event from the host.
void ReceiveGameEvent(GameEventNode* node);
bool PerformReceivedEventsInOrder();
void performAllReceivedEvents();
bool findPackageInReceivedList(int32_t sequence);
// The host's handling of an event a client sent.
void hostReceiveGameEvent(GameEventNode* node);
// A received event message of either wire form: decoded into a fresh node and handed to the host's
// or the client's handling (by this machine's role). False when the message does not decode or the
// pool is exhausted.
bool receiveGameEventMessage(const uint8_t* message, size_t size);

void broadcastGameEvent(GameEventNode* node);
bool sendGameEventToPeers(GameEventNode* node);
void sendGameEventToHost(GameEventNode* node);
// Removes the first resend entry of that peer whose event has that sequence number.
void acknowledgeGameEvent(int32_t slot, int32_t sequence);
void clearPeerResendList(int32_t slot);
// Host, once per race frame: resends what is unacknowledged after 0.25 s; gives up a peer (kind 4,
// reason 1) 60 s after a first send once the race is past its pre-start phase.
void resendGameEvents();
// Host and synchronised client, once per race frame: silence after 2 s, removal after 60 s.
void checkRacerTimeouts();
// The newest event of the sent history with that kind, target, reason and extra; null when none.
GameEventNode* findInSentHistory(uint8_t kind, uint8_t target, uint8_t reason, uint8_t extra);

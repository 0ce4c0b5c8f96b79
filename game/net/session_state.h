// The session's state (0-8) and its transitions. The state decides which received messages are acted
// on, what the frame poll does and which lobby screens run. It changes only through SetSessionState,
// which accepts a fixed set of transitions and runs the entry action of each; any other request
// (a self-transition too) changes nothing.
#pragma once

#include <cstdint>

enum SessionState : int32_t {
  kStateIdle = 0,
  kStateBrowsing = 1,
  kStateJoining = 2,
  kStateLeaving = 3,
  kStateWaitingForMatch = 4,
  kStateChatRoom = 5,
  kStateLoading = 6,
  kStateRacing = 7,
  kStateHostClosing = 8,
};

extern int32_t gSessionState;
// True exactly while the program has entered the chat room (5) and not yet left it.
extern uint8_t gChatPhase;
// The session timers: a client's time of the host's last answer and of its own last keep-alive, the
// host's time of its last time-out scan.
extern float gHostAnswerTime;
extern float gKeepAliveTime;
extern float gHostScanTime;

void SetSessionState(int32_t newState);
// Whether the host's race start time has arrived.
bool HasRaceStartTime();
// Begins (chat true) or ends (false) the chat phase: the timers restart, the peer blocks' states and
// queues are emptied; beginning starts the "Chat" traffic phase, ending releases the pending reliable
// chat, race start time, settings and player tables.
void ResetSessionPhase(bool chat);
// Empties the outgoing record queues of the bundles.
void ClearOutgoingQueues();
// Clears the join-accepted, match-in-progress, rejoin, leave-sent, leave-confirmed and join-refused flags.
void ClearClientSessionFlags();

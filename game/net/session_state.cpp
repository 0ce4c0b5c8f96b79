/*
 * Runs the session's state machine: SetSessionState looks up the requested pair, performs its
 * entry action and only then stores the new state. The actions reset flags, timers, queues and
 * peer blocks, so that nothing from the previous phase leaks into the next. Going idle also drains
 * the socket, and entering or leaving the chat room goes through ResetSessionPhase. A request that
 * is not in the table is dropped silently, so a caller who needs to know must read gSessionState
 * afterwards.
 */
#include "game/net/session_state.h"

#include "game/net/clock_sync_state.h"
#include "game/net/join_state.h"
#include "game/net/reliable_delivery.h"
#include "game/net/session_bundles.h"
#include "game/net/session_players.h"
#include "game/net/session_socket.h"
#include "game/net/traffic_stats.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"

int32_t gSessionState = kStateIdle;
uint8_t gChatPhase = 0;
float gHostAnswerTime = 0.0f;
float gKeepAliveTime = 0.0f;
float gHostScanTime = 0.0f;

namespace {

void leaveToIdle() {
  DrainSessionSocket();
  ClearClientSessionFlags();
}

void beginChatPhase() {
  ClearOutgoingQueues();
  ResetSessionPhase(true);
}

// Runs the entry action of (from, to); false when the pair is not a transition.
bool enter(int32_t from, int32_t to) {
  // The pair is packed into two decimal digits: from 5 to 6 gives 56, and from 0 to 5 gives 5. A
  // new transition needs its own case here, or it is refused.
  switch (from * 10 + to) {
    case 1:  // 0 -> 1: the join page; this program stops being host
      gIsSessionHost = 0;
      return true;
    case 5:   // 0 -> 5
    case 25:  // 2 -> 5
    case 75:  // 7 -> 5
      beginChatPhase();
      return true;
    case 10:  // 1 -> 0
    case 20:  // 2 -> 0
    case 40:  // 4 -> 0
    case 70:  // 7 -> 0
    case 80:  // 8 -> 0
      leaveToIdle();
      return true;
    case 12:  // 1 -> 2
      gMatchInProgress = 0;
      gJoinRefused = 0;
      gReservedSlots = 0;
      gJoinAccepted = 0;
      gRejoinNow = 0;
      gLeaveConfirmed = 0;
      gLeaveSent = 0;
      return true;
    case 21:  // 2 -> 1
    case 24:  // 2 -> 4
    case 67:  // 6 -> 7
    case 71:  // 7 -> 1
    case 73:  // 7 -> 3
    case 78:  // 7 -> 8
      return true;
    case 31:  // 3 -> 1
      gLeaveConfirmed = 0;
      gLeaveSent = 0;
      return true;
    case 41:  // 4 -> 1
    case 42:  // 4 -> 2
    case 43:  // 4 -> 3
      gRejoinNow = 0;
      return true;
    case 50:  // 5 -> 0
    case 60:  // 6 -> 0
      leaveToIdle();
      ResetSessionPhase(false);
      return true;
    case 51:  // 5 -> 1
    case 53:  // 5 -> 3
    case 58:  // 5 -> 8
      ResetSessionPhase(false);
      return true;
    case 56:  // 5 -> 6: the race starts without the players who wait
      FreeReservedSlots();
      ResetSessionPhase(false);
      return true;
    default:
      return false;
  }
}

}  // namespace

void SetSessionState(int32_t newState) {
  const int32_t from = gSessionState;
  // Both values must be single digits for the packing to be unique; from 1 to 15 would otherwise
  // give 25 and pass as 2 to 5.
  if (from < 0 || from > 8 || newState < 0 || newState > 8) return;
  // The state is stored after the action, so code called from the action still sees the old state.
  if (enter(from, newState)) gSessionState = newState;
}

bool HasRaceStartTime() { return gRaceStartTimeReceived != 0; }

void ResetSessionPhase(bool chat) {
  gChatPhase = chat ? 1 : 0;
  gHostAnswerTime = gFrameTime;
  gKeepAliveTime = gFrameTime;
  gHostScanTime = gFrameTime;
  gRaceStartTimeReceived = 0;
  if (chat) {
    if (isSessionSlot(gOwnSessionSlot)) gSessionPlayers[gOwnSessionSlot].reportFlag = 0;
    BeginTrafficPhase(0, "Chat");
  } else {
    ReleaseChatPhaseReliables();
  }
  const float now = elapsedSeconds();
  for (PeerBlock& block : gPeerBlocks) {
    // The address is saved across the reset because sends to the slot depend on it.
    const SessionAddress address = block.address;
    block = PeerBlock{};
    block.address = address;
    // Every peer counts as heard just now, so silence is measured from the start of the new phase
    // and not from before it.
    block.lastHeard = now;
  }
}

void ClearOutgoingQueues() { gOutgoingQueues = OutgoingQueues{}; }

void ClearClientSessionFlags() {
  gJoinAccepted = 0;
  gMatchInProgress = 0;
  gRejoinNow = 0;
  gLeaveSent = 0;
  gLeaveConfirmed = 0;
  gJoinRefused = 0;
}

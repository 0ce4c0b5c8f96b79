// The session state machine: all 81 pairs of states, each listed transition with its entry action and
// every other request without effect.
#include "game/net/session_state.h"

#include <cstring>

#include "game/net/join_state.h"
#include "game/net/reliable_delivery.h"
#include "game/net/session_bundles.h"
#include "game/net/session_frame.h"
#include "game/net/session_players.h"
#include "game/net/session_socket.h"
#include "game/net/traffic_stats.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "tests/game/net/session_harness.h"

namespace {

using SessionStateTest = SessionTest;

// What an entry action leaves behind.
enum Action : char {
  kNone = '-',       // not a transition
  kNothing = 'N',    // a transition without action
  kHost = 'H',       // 0 -> 1: no longer host
  kChat = 'C',       // queues emptied, chat phase begins
  kIdle = 'I',       // drained, client flags cleared
  kJoin = 'J',       // 1 -> 2: the join flags and the reserved count cleared
  kLeave = 'L',      // leave flags cleared
  kRejoin = 'R',     // rejoin flag cleared
  kIdleEnd = 'E',    // drained, client flags cleared, chat phase ended
  kEnd = 'e',        // chat phase ended
  kStart = 'F',      // reserved slots freed, chat phase ended
};

// kTable[from][to]
constexpr char kTable[9][10] = {
    // to: 0   1   2   3   4   5   6   7   8
    "-H---C---",  // from 0
    "I-J------",  // from 1
    "IN--NC---",  // from 2
    "-L-------",  // from 3
    "IRRR-----",  // from 4
    "Ee-e--F-e",  // from 5
    "E------N-",  // from 6
    "IN-N-C--N",  // from 7
    "I--------",  // from 8
};

struct Marks {
  void set() {
    gIsSessionHost = 1;
    gJoinAccepted = gMatchInProgress = gJoinRefused = gRejoinNow = gLeaveSent = gLeaveConfirmed = 1;
    gReservedSlots = 3;
    gChatPhase = 7;  // neither 0 nor 1: shows whether the phase was touched
    gOutgoingQueues.hostBigCount = 4;
    gSessionPlayers[5] = SessionPlayer{};
    gSessionPlayers[5].reserved = 1;
    gPeerBlocks[2].statePending = 1;
    ClearReliableTable();
    Bytes chat = buildFrame(kMsgChatText, 0, 0, 0);
    gReliableEntries[0].inUse = 1;
    std::memcpy(gReliableEntries[0].message, chat.data(), chat.size());
  }
};

TEST_F(SessionStateTest, EveryPairOfStates) {
  hostWith(1, kStateIdle);
  SessionPeer& peer = *peers_[0];
  for (int from = 0; from <= 8; ++from) {
    for (int to = 0; to <= 8; ++to) {
      char action = kTable[from][to];
      Marks{}.set();
      peer.send(buildFrame(kMsgPing, 1, 0, kTargetHost));  // something to drain
      gSessionState = from;
      SetSessionState(to);
      const std::string what = std::to_string(from) + " -> " + std::to_string(to);
      const bool listed = action != kNone;
      EXPECT_EQ(gSessionState, listed ? to : from) << what;

      const bool clientFlags = action == kIdle || action == kIdleEnd || action == kJoin;
      EXPECT_EQ(gJoinAccepted, clientFlags ? 0 : 1) << what;
      EXPECT_EQ(gMatchInProgress, clientFlags ? 0 : 1) << what;
      EXPECT_EQ(gJoinRefused, clientFlags ? 0 : 1) << what;
      EXPECT_EQ(gRejoinNow, clientFlags || action == kRejoin ? 0 : 1) << what;
      EXPECT_EQ(gLeaveSent, clientFlags || action == kLeave ? 0 : 1) << what;
      EXPECT_EQ(gLeaveConfirmed, clientFlags || action == kLeave ? 0 : 1) << what;
      EXPECT_EQ(gReservedSlots, action == kJoin ? 0 : 3) << what;
      EXPECT_EQ(gIsSessionHost, action == kHost ? 0 : 1) << what;
      const bool ends = action == kIdleEnd || action == kEnd || action == kStart;
      EXPECT_EQ(gChatPhase, action == kChat ? 1 : ends ? 0 : 7) << what;
      EXPECT_EQ(gOutgoingQueues.hostBigCount, action == kChat ? 0 : 4) << what;
      EXPECT_EQ(gReliableEntries[0].inUse, ends ? 0 : 1) << what;
      EXPECT_EQ(gPeerBlocks[2].statePending, ends || action == kChat ? 0 : 1) << what;
      EXPECT_EQ(gSessionPlayers[5].reserved, action == kStart ? 0 : 1) << what;
      const bool drained = action == kIdle || action == kIdleEnd;
      SessionAddress from_;
      uint16_t length = 0;
      EXPECT_EQ(ReceiveSessionMessage(&from_, &length) == nullptr, drained) << what;
      DrainSessionSocket();
    }
  }
}

TEST_F(SessionStateTest, TheChatPhaseRestartsTimersAndTraffic) {
  hostWith(2, kStateRacing);
  gPeerBlocks[1].bigCount = 2;
  gPeerBlocks[1].storedState[0] = 2;
  gSessionPlayers[0].reportFlag = 1;
  gTrafficStats.sentTotal = 1000;
  setTime(12.0);
  SetSessionState(kStateChatRoom);  // 7 -> 5
  EXPECT_EQ(gChatPhase, 1);
  EXPECT_FLOAT_EQ(gHostScanTime, 12.0f);
  EXPECT_FLOAT_EQ(gKeepAliveTime, 12.0f);
  EXPECT_FLOAT_EQ(gHostAnswerTime, 12.0f);
  EXPECT_EQ(gSessionPlayers[0].reportFlag, 0);
  EXPECT_EQ(gTrafficStats.sentTotal, 0u);
  EXPECT_EQ(gTrafficStats.phase, 0);
  EXPECT_EQ(gPeerBlocks[1].bigCount, 0);
  EXPECT_EQ(gPeerBlocks[1].storedState[0], 0);
  EXPECT_FLOAT_EQ(gPeerBlocks[1].lastHeard, 12.0f);
  EXPECT_TRUE(SameAddress(gPeerBlocks[1].address, peers_[0]->address()));  // addresses stay
  EXPECT_FALSE(HasRaceStartTime());
}

}  // namespace

// The server list's refresh: the state machine that starts the ping round 3 s after a list query and
// ends it, and the pacing of the join page's redraws.
#include "game/net/master_server.h"
#include "game/shell/frame_clock.h"

namespace {

constexpr float kListSettleSeconds = 3.0f;     // list parts arrive; then the ping round starts
constexpr float kAnswersSettleSeconds = 3.0f;  // after the last ping answer the refresh ends
constexpr float kSilentRoundSeconds = 5.0f;    // a round nobody answered ends
constexpr float kRedrawSeconds = 1.0f;

}  // namespace

void MasterServerClient::tick() {
  const float now = gFrameTime;
  if (refreshState == kRefreshListRequested && now - listRequestedAt > kListSettleSeconds) {
    if (serverList.count == 0) {
      refreshState = kRefreshIdle;
      listRequestedAt = now;
    } else {
      pingRoundStartedAt = now;
      refreshState = kRefreshPinging;
      for (ServerListNode* n = serverList.head; n != nullptr; n = n->next) n->clearPing();
    }
  }
  if (refreshState != kRefreshIdle && lastPingAnswerAt > 0.1f && now - lastPingAnswerAt > kAnswersSettleSeconds) {
    refreshState = kRefreshIdle;
    serverList.setSortMode(3);
  }
  if (refreshState == kRefreshPinging && now - pingRoundStartedAt > kSilentRoundSeconds && lastPingAnswerAt < 0.1f) {
    refreshState = kRefreshIdle;
  }
  if (refreshState == kRefreshPinging) {
    for (ServerListNode* n = serverList.head; n != nullptr; n = n->next) {
      bool removeNode = false;
      if (n->pingStep(&removeNode)) ++pingsInFlight;
    }
  }
}

bool MasterServerClient::refreshDue() {
  if (listChanged != 0) return true;
  const float now = gFrameTime;
  if (lastRedrawTick + kRedrawSeconds > now) return false;
  lastRedrawTick = now;
  return true;
}

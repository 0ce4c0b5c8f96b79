/*
 * Shifts the stored session times by one common offset, so that differences against the restarted
 * timer come out as before. MoveSessionTimes runs one helper per group of times. Plain stamps are
 * simply shifted and may turn negative; times with an "unset" range go through moveSetTime. Each
 * call shifts again, so a restart needs exactly one.
 */
#include "game/net/session_clock_restart.h"

#include <algorithm>
#include <cmath>

#include "game/net/chat_room_state.h"
#include "game/net/clock_sync_state.h"
#include "game/net/event_wire.h"
#include "game/net/join_state.h"
#include "game/net/lan_discovery.h"
#include "game/net/lobby_flags.h"
#include "game/net/master_server.h"
#include "game/net/reliable_delivery.h"
#include "game/net/server_list.h"
#include "game/net/session_players.h"
#include "game/net/session_state.h"
#include "game/net/standings_wire.h"

namespace {

// A time that counts as set only above `unsetUpTo` stays set: moved below that it stands just above it,
// which the new clock has passed by the time anything compares with it.
void moveSetTime(float* t, float by, float unsetUpTo) {
  // With `by` -240 and a limit of 1, a time of 250 becomes 10, while 200 would become -40 and read
  // as unset, so it is stored just above 1. Unset values stay as they are.
  if (*t > unsetUpTo) *t = std::max(*t + by, std::nextafter(unsetUpTo, unsetUpTo + 1.0f));
}

void moveLobbyTimers(float by) {
  LobbyTimers& t = gLobbyTimers;
  for (float* stamp : {&t.joinResendTime, &t.joinStartTime, &t.leaveStartTime, &t.leaveResendTime,
                       &t.registeringStartTime, &t.closingResendTime, &t.closingStartTime, &t.timeSyncRequestTime,
                       &t.settingsSendTime, &t.playerListSendTime, &t.masterServerSendTime, &t.chatFloodGuard}) {
    *stamp += by;
  }
}

void moveMasterServer(float by) {
  MasterServerClient& m = gMasterServer;
  moveSetTime(&m.lastListRequestTime, by, 0.0f);
  // The 0.1 limit on lastPingAnswerAt matches the tests in MasterServerClient::tick; a lower value
  // would make an answered ping round look silent.
  moveSetTime(&m.listRequestedAt, by, 0.1f);
  moveSetTime(&m.lastPingAnswerAt, by, 0.1f);
  // Left at 500 on a clock restarted at 0, lastRedrawTick would hold back timed redraws for 501
  // seconds.
  for (float* stamp : {&m.registerSentAt, &m.unregisterSentAt, &m.infoSentAt, &m.pingRoundStartedAt, &m.lastRedrawTick}) {
    *stamp += by;
  }
  for (ServerListNode* node = m.serverList.head; node != nullptr; node = node->next) {
    node->nextPingAt += by;
    node->timeLeftStampedAt += by;
  }
}

void moveSessionPlayers(float by) {
  for (PeerBlock& block : gPeerBlocks) moveSetTime(&block.lastHeard, by, 1.0f);
  for (float& t : gSessionInfoSendTimes) moveSetTime(&t, by, 1.0f);
  gHostAnswerTime += by;
  gKeepAliveTime += by;
  gHostScanTime += by;
}

void moveDeliveries(float by) {
  for (ReliableEntry& entry : gReliableEntries) entry.nextSendTime += by;
  for (float& t : gDuplicateTimes) {
    // kNeverSeen is a marker, not a time; shifted, it would no longer be recognised.
    if (t > kNeverSeen) t += by;
  }
  for (PendingToHostEvent& event : gToHostDelivery.pending) event.lastQueued += by;
}

}  // namespace

void MoveSessionTimes(float by) {
  MoveLanListTimes(by);
  moveMasterServer(by);
  moveLobbyTimers(by);
  moveSessionPlayers(by);
  moveDeliveries(by);
  gChatRoomEntryTime += by;
  gStartRefusal.at += by;
  gWaitingRaceInfo.secondsLeftTakenAt += by;
  gReceivedStandings.receivedAt += by;
  gLastStandingsSendTime += by;
}

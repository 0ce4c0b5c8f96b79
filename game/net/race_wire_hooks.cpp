/*
 * Connects the race's hooks to the senders on the wire and clears their per-race state ahead of
 * each start handshake. The start synchronisation found at installation is kept and called after
 * the reset, its result passed on.
 */
#include "game/net/race_wire_hooks.h"

#include "game/net/chat_wire.h"
#include "game/net/event_wire.h"
#include "game/net/rider_state_wire.h"
#include "game/net/standings_wire.h"
#include "game/race/race_hooks.h"

namespace {

bool (*gStartSyncAfterReset)() = nullptr;

}  // namespace

// Must run once only: a second call would save the wrapper itself, which would then call itself
// without end.
void installRaceWireHooks() {
  RaceHooks& h = gRaceHooks;
  // The race set-up clears the wire's per-race state right before the start handshake.
  gStartSyncAfterReset = h.syncNetworkGameStart;
  h.syncNetworkGameStart = [] {
    ResetRaceWire();
    return gStartSyncAfterReset == nullptr || gStartSyncAfterReset();
  };
  h.sendOwnRiderState = [](GameObject*) { SendOwnRiderState(); };
  h.queueGameEventMessage = queueGameEventMessage;
  h.sendGameEventAck = QueueGameEventAck;
  h.sendRaceStandings = SendRaceStandings;
  h.sendChatText = SendChatText;
}

void ResetRaceWire() {
  ResetRiderStateSendTimes();
  ResetEventDelivery();
  gLastStandingsSendTime = -1000.0f;
}

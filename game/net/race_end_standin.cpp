// TEMPORARY STAND-IN: see race_end_standin.h.
#include "game/net/race_end_standin.h"

#include "game/net/session_players.h"
#include "game/race/race_hooks.h"

RaceEndCallsStandIn gRaceEndCallsStandIn;

// The waiting room's mode is overwritten by each call, so the record holds the last value; the
// session information send alone is passed on to real code.
void installRaceEndStandIn() {
  RaceHooks& h = gRaceHooks;
  h.setWaitingRoomEntryMode = [](int32_t mode) { gRaceEndCallsStandIn.waitingRoomEntryMode = mode; };
  h.scheduleSessionInfoSend = [](int32_t slot) { ScheduleSessionInfoSend(slot); };
  h.clearSessionRaceFlag = [] { gRaceEndCallsStandIn.sessionRaceFlag = 0; };
  h.recordDatabaseConnected = [] { return false; };
}

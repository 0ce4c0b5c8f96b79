// The clock synchronisation's counters and flags that the session reset and the race read: the
// time-sync request number, the number of samples taken, the syncing flag, and whether the host's race
// start time has arrived.
#pragma once

#include <cstdint>

extern uint16_t gTimeSyncRequestNumber;
extern int32_t gTimeSyncSampleCount;     // 0-10
extern uint8_t gClockSyncing;            // set while the synchronisation waits for its samples
extern uint8_t gRaceStartTimeReceived;   // the host's race start time (type 1) arrived
extern uint8_t gRaceSetupReceived;       // the host's race set-up of the start handshake arrived

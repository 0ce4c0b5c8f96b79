// The clock synchronisation's and the start handshake's flags and values that the session reset, the
// lobby and the race read: the time-sync request number, the number of samples taken, the syncing flag,
// the host's race start time and whether it has arrived, the average round trip, the chat room's entry
// time, and the handshake's set-up, start-signal and go flags with the ready table.
#pragma once

#include <cstdint>

extern uint16_t gTimeSyncRequestNumber;
extern int32_t gTimeSyncSampleCount;     // 0-10
extern uint8_t gClockSyncing;            // set while the synchronisation waits for its samples
extern uint8_t gRaceStartTimeReceived;   // the host's race start time (type 1) arrived
extern uint8_t gRaceSetupReceived;       // the host's race set-up of the start handshake arrived
extern float gRaceStartHostTime;         // the race start in the host's clock (type 1)
extern float gRaceStartLocalTime;        // the same in this program's clock
extern float gAverageRoundTrip;          // seconds, the mean of the last ten accepted round trips
extern float gChatRoomEntryTime;         // frame time of the last entry into the chat room
extern uint8_t gStartSignalReceived;     // type 5 arrived (the host sets it itself)
extern uint8_t gGoSignalReceived;        // type 9 arrived
extern uint8_t gReadyTable[8];           // slot n reported ready (host)

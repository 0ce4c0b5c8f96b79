#include "game/net/clock_sync_state.h"

uint16_t gTimeSyncRequestNumber = 0;
int32_t gTimeSyncSampleCount = 0;
uint8_t gClockSyncing = 0;
uint8_t gRaceStartTimeReceived = 0;
uint8_t gRaceSetupReceived = 0;

/*
 * Defines the variables shared by the clock synchronisation and the start handshake, with zero in
 * each standing for nothing sampled or received yet.
 */
#include "game/net/clock_sync_state.h"

uint16_t gTimeSyncRequestNumber = 0;
int32_t gTimeSyncSampleCount = 0;
uint8_t gClockSyncing = 0;
uint8_t gRaceStartTimeReceived = 0;
uint8_t gRaceSetupReceived = 0;
float gRaceStartHostTime = 0.0f;
float gRaceStartLocalTime = 0.0f;
float gAverageRoundTrip = 0.0f;
float gChatRoomEntryTime = 0.0f;
uint8_t gStartSignalReceived = 0;
uint8_t gGoSignalReceived = 0;
uint8_t gReadyTable[8] = {};

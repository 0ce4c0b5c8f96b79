/*
 * Gives the shared session values their single storage; a fresh program starts zeroed, with no
 * host name, answer or refusal recorded.
 */
#include "game/net/join_state.h"

char gSessionHostName[kSessionHostNameSize] = {};
uint32_t gSessionId = 0;
uint8_t gSessionNamed = 0;

uint8_t gJoinAccepted = 0;
uint8_t gMatchInProgress = 0;
uint8_t gJoinRefused = 0;
uint8_t gReservedSlots = 0;
int16_t gJoinRefusalReason = 0;
uint8_t gRejoinNow = 0;
uint8_t gLeaveSent = 0;
uint8_t gLeaveConfirmed = 0;
uint8_t gHostNotRegistered = 0;
WaitingRaceInfo gWaitingRaceInfo;

// The session identity and the client's join and leave flags. The join, leave and LAN exchanges set
// them; the lobby screens read them; the session state machine clears them on its transitions.
#pragma once

#include <cstdint>

inline constexpr int kSessionHostNameSize = 33;  // 32 characters and a terminator

extern char gSessionHostName[kSessionHostNameSize];  // the session's name as server lists show it
extern uint32_t gSessionId;                          // chosen by the host when it starts
extern uint8_t gSessionNamed;                        // a name was given

extern uint8_t gJoinAccepted;
extern uint8_t gMatchInProgress;     // the join answer reserved a slot
extern uint8_t gJoinRefused;
extern uint8_t gReservedSlots;       // the count named in a refusal
extern int16_t gJoinRefusalReason;   // the join-failure dialog's reason
extern uint8_t gRejoinNow;           // the race a reserved client waits for is over
extern uint8_t gLeaveSent;
extern uint8_t gLeaveConfirmed;

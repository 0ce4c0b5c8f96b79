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
extern uint8_t gHostNotRegistered;   // the join answer: the host is not registered at the master server

// What a join answer tells of the host's running race, kept for the waiting room: its limits and,
// for a reserved slot in a LAN game, the seconds left with the elapsed time they were taken at.
struct WaitingRaceInfo {
  int32_t scoreLimit = 0;
  int32_t timeLimit = 0;      // whole seconds
  uint8_t laps = 0;
  uint8_t checkpoints = 0;
  uint8_t style = 0;
  uint16_t secondsLeft = 0;
  float secondsLeftTakenAt = 0.0f;
};
extern WaitingRaceInfo gWaitingRaceInfo;

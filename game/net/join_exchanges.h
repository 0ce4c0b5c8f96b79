// The session-control exchanges between a host and its clients: the join request and its answer
// (with a dedicated host's admission: password, player list, rank limits), leaving and its
// confirmation, the host abandoning its session, the keep-alive status report and its answer, and the
// match-over notice a waiting client hears. Also the session's name and id.
//
// A slot the host gave to a new address is heard from only after that address sends again (a repeated
// request, a time-sync request, a status report ...): until then the host sends it nothing but join
// answers and, to a reserved slot, the match-over notice; then the table and settings it missed follow.
#pragma once

#include <cstdint>

#include "game/racer/session_player.h"

inline constexpr uint16_t kJoinAnswerSize = 28;
inline constexpr uint16_t kLeaveRequestSize = 10;
inline constexpr uint16_t kStatusReportSize = 36;

// Join answer results.
enum JoinResult : uint8_t {
  kJoinOk = 0,
  kJoinReserved = 1,
  kJoinFull = 2,
  kJoinBadPassword = 3,
  kJoinNotListed = 4,
  kJoinRankTooLow = 5,
  kJoinRankTooHigh = 6,
};

void NameSession(const char* name);
void NameSessionWithId(const char* name, uint32_t id);
// Clears the name, the id, the reliable table, the join-accepted and the leave-sent flags.
void ResetSessionNameAndReliables();

void HandleJoinRequest(const uint8_t* message, const SessionAddress& fromAddress, bool withPassword);
void HandleJoinAnswer(const uint8_t* message, const SessionAddress& fromAddress);

void SendLeaveRequest();
void HandleLeaveRequest(const uint8_t* message, const SessionAddress& fromAddress);
void HandleLeaveConfirm(const uint8_t* message, const SessionAddress& fromAddress);
bool IsLeaveConfirmed();
bool LeaveNotYetSent();

void SendHostAbandon(int32_t target);
// The program ends while it is in a session (its quit, its window's close, a quit signal): the others
// hear of it at once, as they would from the lobby's way out. A host sends its closing notice; a client
// sends its leave and waits a moment (at most half a second) for the host's confirmation, sending it
// again meanwhile. The session is then idle. Nothing when no session is under way or it is being left
// already. The main loop's end calls it (the others hear at once, before the program's closing
// fade); closing the socket calls it too, for the fatal exit.
void TellSessionOfExit();
void HandleHostAbandon(const uint8_t* message, const SessionAddress& fromAddress);

void SendPlayerStatusReport();
void HandlePlayerStatusReport(const uint8_t* message, const SessionAddress& fromAddress);
void SendStatusAnswer(int32_t slot);
void HandleStatusAnswer(const uint8_t* message, const SessionAddress& fromAddress);
void HandleMatchOverWhileWaiting(const uint8_t* message, const SessionAddress& fromAddress);

// On the host: a datagram that passed the sender checks; when it comes from a slot that has not been
// heard from since its join, the slot is heard from now and gets the table and settings.
void NoteSlotHeard(const uint8_t* message, const SessionAddress& fromAddress);

// TEMPORARY STAND-IN: see session_handlers_standin.h.
#include "game/net/session_handlers_standin.h"

#include "game/net/session_frame.h"
#include "game/net/session_state.h"

std::vector<SessionHandlerCall> gSessionHandlerCalls;

namespace {

void record(const char* handler, const uint8_t* message, const SessionAddress& from) {
  gSessionHandlerCalls.push_back(
      SessionHandlerCall{handler, message[kFrameType], gSessionState, message[kFrameSender], from});
}

}  // namespace

void HandleJoinRequest(const uint8_t* message, const SessionAddress& from, bool withPassword) {
  record(withPassword ? "HandleJoinRequest(password)" : "HandleJoinRequest", message, from);
}
void HandleLanInfo(const uint8_t* message, const SessionAddress& from, bool withFlags) {
  record(withFlags ? "HandleLanInfo(flags)" : "HandleLanInfo", message, from);
}
void HandleJoinAnswer(const uint8_t* message, const SessionAddress& from) { record("HandleJoinAnswer", message, from); }
void HandleLeaveRequest(const uint8_t* message, const SessionAddress& from) { record("HandleLeaveRequest", message, from); }
void HandleLeaveConfirm(const uint8_t* message, const SessionAddress& from) { record("HandleLeaveConfirm", message, from); }
void HandleHostAbandon(const uint8_t* message, const SessionAddress& from) { record("HandleHostAbandon", message, from); }
void HandlePlayerStatusReport(const uint8_t* message, const SessionAddress& from) { record("HandlePlayerStatusReport", message, from); }
void HandleStatusAnswer(const uint8_t* message, const SessionAddress& from) { record("HandleStatusAnswer", message, from); }
void HandleMatchOverWhileWaiting(const uint8_t* message, const SessionAddress& from) { record("HandleMatchOverWhileWaiting", message, from); }
void HandleLanQuery(const uint8_t* message, const SessionAddress& from) { record("HandleLanQuery", message, from); }
void AnswerPing(const uint8_t* message, const SessionAddress& from) { record("AnswerPing", message, from); }
void HandlePingAnswer(const uint8_t* message, const SessionAddress& from) { record("HandlePingAnswer", message, from); }
void HandleRaceSetup(const uint8_t* message, const SessionAddress& from) { record("HandleRaceSetup", message, from); }
void HandleSessionSettings(const uint8_t* message, const SessionAddress& from) { record("HandleSessionSettings", message, from); }
void HandlePlayerList(const uint8_t* message, const SessionAddress& from) { record("HandlePlayerList", message, from); }
void HandlePlayerStatus(const uint8_t* message, const SessionAddress& from) { record("HandlePlayerStatus", message, from); }
void HandleRaceResults(const uint8_t* message, const SessionAddress& from) { record("HandleRaceResults", message, from); }
void HandleTimeSyncRequest(const uint8_t* message, const SessionAddress& from) { record("HandleTimeSyncRequest", message, from); }
void HandleTimeSyncAnswer(const uint8_t* message, const SessionAddress& from) { record("HandleTimeSyncAnswer", message, from); }
void HandleRaceStartTime(const uint8_t* message, const SessionAddress& from) { record("HandleRaceStartTime", message, from); }
void HandleStartSignal(const uint8_t* message, const SessionAddress& from) { record("HandleStartSignal", message, from); }
void HandleReadyReport(const uint8_t* message, const SessionAddress& from) { record("HandleReadyReport", message, from); }
void HandleGoSignal(const uint8_t* message, const SessionAddress& from) { record("HandleGoSignal", message, from); }
void ApplyRemoteRiderState(const uint8_t* message, const SessionAddress& from) { record("ApplyRemoteRiderState", message, from); }
void HandleEventToHost(const uint8_t* message, const SessionAddress& from) { record("HandleEventToHost", message, from); }
void HandleEventFromHost(const uint8_t* message, const SessionAddress& from) { record("HandleEventFromHost", message, from); }
void HandleEventAck(const uint8_t* message, const SessionAddress& from) { record("HandleEventAck", message, from); }
void HandleChatText(const uint8_t* message, const SessionAddress& from) { record("HandleChatText", message, from); }
void HandleRaceStandings(const uint8_t* message, const SessionAddress& from) { record("HandleRaceStandings", message, from); }

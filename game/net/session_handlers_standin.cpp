// TEMPORARY STAND-IN: see session_handlers_standin.h.
#include "game/net/session_handlers_standin.h"

#include "game/net/session_frame.h"
#include "game/net/session_state.h"

// Holds the calls in the order they were made; nothing in this file empties it.
std::vector<SessionHandlerCall> gSessionHandlerCalls;

namespace {

// Common body of all the handlers. It reads the type and sender bytes, so the message needs at
// least its first five bytes. Only the handler name's pointer is kept, which works because the
// callers pass string literals. The state is copied at the call, so a later state change does not
// alter the entry.
void record(const char* handler, const uint8_t* message, const SessionAddress& from) {
  gSessionHandlerCalls.push_back(
      SessionHandlerCall{handler, message[kFrameType], gSessionState, message[kFrameSender], from});
}

}  // namespace

void ApplyRemoteRiderState(const uint8_t* message, const SessionAddress& from) { record("ApplyRemoteRiderState", message, from); }
void HandleEventToHost(const uint8_t* message, const SessionAddress& from) { record("HandleEventToHost", message, from); }
void HandleEventFromHost(const uint8_t* message, const SessionAddress& from) { record("HandleEventFromHost", message, from); }
void HandleEventAck(const uint8_t* message, const SessionAddress& from) { record("HandleEventAck", message, from); }
void HandleChatText(const uint8_t* message, const SessionAddress& from) { record("HandleChatText", message, from); }
void HandleRaceStandings(const uint8_t* message, const SessionAddress& from) { record("HandleRaceStandings", message, from); }

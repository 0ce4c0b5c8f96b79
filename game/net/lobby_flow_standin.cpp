// TEMPORARY STAND-IN: see lobby_flow_standin.h.
#include "game/net/lobby_flow_standin.h"

std::vector<JoinFailureCall> gJoinFailureCalls;

// A null key is stored as an empty string, since std::string cannot be built from null.
void ShowJoinFailure(int32_t reason, const char* textKey, void (*confirmHandler)(AbstractDialog*)) {
  gJoinFailureCalls.push_back(JoinFailureCall{reason, textKey != nullptr ? textKey : "", confirmHandler});
}

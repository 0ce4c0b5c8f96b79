// TEMPORARY STAND-IN for the join-failure dialog, which the join, keep-alive and host-abandon
// handling open, until the lobby flow. Each call is only recorded: the reason, the text key (empty
// when none was given) and the handler the player's confirmation would run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class AbstractDialog;

struct JoinFailureCall {
  int32_t reason;
  std::string textKey;
  void (*confirmHandler)(AbstractDialog*);
};
extern std::vector<JoinFailureCall> gJoinFailureCalls;

// Shows the join failure of `reason` (1 lost contact, 2 the host left, 3 full, 9 password, 10 player
// list, 12 rank too low, 13 rank too high, -1 other) and runs `confirmHandler` when confirmed.
void ShowJoinFailure(int32_t reason, const char* textKey, void (*confirmHandler)(AbstractDialog*));

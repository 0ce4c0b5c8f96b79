// What the lobby reads of the server the player chose on the join page: from the LAN server record
// when it came from the LAN list, else from the Internet list's entry at the chosen index. An Internet
// entry that is no longer listed reads as no time left, no players, not loading and team mode 0.
#pragma once

#include <cstdint>

struct ChosenServer {
  bool known = false;      // LAN picked, or an Internet index chosen (not -1)
  bool listed = false;     // the record or entry exists
  int32_t players = 0;
  int32_t timeLeft = 0;    // Internet entries only: the entry's remaining seconds now
  bool loading = false;    // its state byte says loading (6)
  uint8_t teamMode = 0;    // held to 0-3 (0 outside)
};

ChosenServer chosenServer();
// A team mode from a server record or list entry: 0 to 3, anything else 0.
uint8_t heldServerTeamMode(int32_t mode);

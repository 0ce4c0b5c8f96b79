// Checks of the older online requests against a running service, for a developer's hand; nothing in the
// program calls them. They print what they did to the standard output (keys are masked there).
// The test accounts' passwords and the test venue are settings the caller fills; none is built in,
// so an unconfigured check logs nobody in.
#pragma once

#include <cstdint>
#include <string>

struct OnlineSelfTestSettings {
  std::string venue = "TestVenue";
  std::string passwords[9];  // of the accounts "t1" to "t9"
};
extern OnlineSelfTestSettings gOnlineSelfTestSettings;

// The e-mail login, then a registration of a two-player game; prints "Registration ok.", "Almost ok."
// or "ERROR!!" by the registration's result, which it returns.
int32_t registrationSelfTest(const char* email, const char* password);
// Posts a one-racer result with the cid and key of the last e-mail login and prints the request and
// the reply.
void MLpostningTest();
// Logs the nine test accounts in and posts a race of the first eight with points 0, 2, ..., 14 on the
// test venue with a 600-s time limit; postRaceResults' result.
int32_t onlineResultsSelfTest();

// Three routines of the older service interface that do nothing: two answer 0, one answers 1.
int32_t onlineIdleCheckA();
int32_t onlineIdleCheckB();
int32_t onlineIdleCheckC();

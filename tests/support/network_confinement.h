// The test run's confinement to this machine. scripts/run-tests.sh runs every test inside a network
// namespace of its own where only loopback is up, so nothing a test sends (a LAN broadcast, a datagram
// to a service, a DNS query for a service's name) can leave the machine. Where no such namespace can
// be made it says why in RACING_TESTS_UNCONFINED, and the tests that start the program or open the
// session, master-server or service sockets skip with that reason.
#pragma once

#include <cstdlib>

#include <gtest/gtest.h>

namespace testing_support {

// The reason the run is not confined, or null when it is (or the variable is not set).
inline const char* networkUnconfinedReason() { return std::getenv("RACING_TESTS_UNCONFINED"); }

}  // namespace testing_support

// In a test body or a fixture's SetUp: skips the test when the run could not be confined.
#define SKIP_WHEN_NETWORK_UNCONFINED()                                                   \
  do {                                                                                   \
    if (const char* unconfinedReason = testing_support::networkUnconfinedReason()) {     \
      GTEST_SKIP() << "sends on the network and the run is not confined: " << unconfinedReason; \
    }                                                                                    \
  } while (0)

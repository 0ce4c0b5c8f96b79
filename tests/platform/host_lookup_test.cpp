#include "platform/host_lookup.h"
#include "tests/support/network_confinement.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Puts a resolver in place for one test and restores the system's after it, joining every look-up.
class HostLookupTest : public ::testing::Test {
 protected:
  void TearDown() override {
    release();
    platform::setHostResolver({});
    EXPECT_EQ(platform::reapHostLookups(true), 0);
  }

  // A resolver that blocks until release() and then fails.
  platform::HostResolver hangingResolver() {
    return [this](const char*, uint32_t*) {
      std::unique_lock<std::mutex> lock(mutex_);
      released_.wait(lock, [this] { return isReleased_; });
      return false;
    };
  }
  void release() {
    std::lock_guard<std::mutex> lock(mutex_);
    isReleased_ = true;
    released_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool isReleased_ = false;
};

TEST_F(HostLookupTest, InjectedResolverAnswersAndFails) {
  platform::setHostResolver([](const char* name, uint32_t* ip) {
    if (std::strcmp(name, "service.test.invalid") != 0) return false;
    *ip = 0x0A000203u;
    return true;
  });
  platform::HostLookupAnswer answer = platform::resolveHostWithTimeout("service.test.invalid", 2000);
  EXPECT_TRUE(answer.found);
  EXPECT_FALSE(answer.timedOut);
  EXPECT_EQ(answer.ip, 0x0A000203u);

  answer = platform::resolveHostWithTimeout("other.invalid", 2000);
  EXPECT_FALSE(answer.found);
  EXPECT_FALSE(answer.timedOut);
  EXPECT_NE(answer.errorCode, 0);
}

TEST_F(HostLookupTest, HangingLookupIsAbandonedAtItsLimitAndItsLateResultGoesNowhere) {
  platform::setHostResolver(hangingResolver());
  const auto started = std::chrono::steady_clock::now();
  platform::HostLookupAnswer answer = platform::resolveHostWithTimeout("slow.invalid", 200);
  const auto elapsed = std::chrono::steady_clock::now() - started;
  EXPECT_FALSE(answer.found);
  EXPECT_TRUE(answer.timedOut);
  EXPECT_GE(elapsed, std::chrono::milliseconds(190));
  EXPECT_LT(elapsed, std::chrono::seconds(3));
  EXPECT_EQ(platform::reapHostLookups(false), 1);  // still running, not waited for

  // A later look-up gets its own answer while the first one still hangs.
  platform::setHostResolver([](const char*, uint32_t* ip) {
    *ip = 0x7F000001u;
    return true;
  });
  answer = platform::resolveHostWithTimeout("fast.invalid", 2000);
  EXPECT_TRUE(answer.found);
  EXPECT_EQ(answer.ip, 0x7F000001u);

  release();
  EXPECT_EQ(platform::reapHostLookups(true), 0);
}

TEST_F(HostLookupTest, ALookUpNotWaitedForEndsWithItsAnswerOrItsLimit) {
  platform::setHostResolver([](const char*, uint32_t* ip) {
    *ip = 0x0A000001u;
    return true;
  });
  platform::HostLookupHandle job = platform::startHostLookup("quick.invalid", 2000);
  ASSERT_NE(job, nullptr);
  platform::HostLookupAnswer answer;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!platform::hostLookupDone(job, &answer) && std::chrono::steady_clock::now() < until) {
  }
  EXPECT_TRUE(answer.found);
  EXPECT_EQ(answer.ip, 0x0A000001u);

  // A hanging one: not done before its limit, timed out after it; dropped, its thread is still reaped.
  // (The limit is long enough that the first question comes before it on a loaded machine.)
  platform::setHostResolver(hangingResolver());
  const auto started = std::chrono::steady_clock::now();
  job = platform::startHostLookup("slow.invalid", 1000);
  EXPECT_FALSE(platform::hostLookupDone(job, &answer));
  const auto guard = started + std::chrono::seconds(60);
  while (!platform::hostLookupDone(job, &answer) && std::chrono::steady_clock::now() < guard) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(platform::hostLookupDone(job, &answer)) << "no answer within a minute";
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1000)) << "done before its limit";
  EXPECT_TRUE(answer.timedOut);
  EXPECT_FALSE(answer.found);
  job.reset();
  EXPECT_EQ(platform::reapHostLookups(false), 1);
  release();
  EXPECT_EQ(platform::reapHostLookups(true), 0);
}

TEST_F(HostLookupTest, SystemResolverFindsLocalhostAndRefusesAnInvalidName) {
  SKIP_WHEN_NETWORK_UNCONFINED();  // looks up a service's name
  platform::HostLookupAnswer answer = platform::resolveHostWithTimeout("localhost", 5000);
  ASSERT_TRUE(answer.found);
  EXPECT_EQ(answer.ip >> 24, 127u);
  answer = platform::resolveHostWithTimeout("nobody.invalid", 5000);
  EXPECT_FALSE(answer.found);
}

}  // namespace

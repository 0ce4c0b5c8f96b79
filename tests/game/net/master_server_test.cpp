// The master-server client against a fake master on loopback, on the manual clock: the register
// message as the master stores it, the repeat timers and their ends, renewal, unregistration, the
// server-state reports, the list query's throttle, replies of the wrong length, and opening by name.
#include "game/net/master_server.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "game/net/online_endpoints.h"
#include "game/net/session_socket.h"
#include "game/net/wire_fields.h"
#include "game/race/race_hooks.h"
#include "game/racer/race_params.h"
#include "game/settings/game_settings.h"
#include "game/settings/startup_flags.h"
#include "game/shell/host_requests.h"
#include "platform/host_lookup.h"
#include "tests/game/net/master_test_support.h"

namespace {

// Reads exactly 17 bytes, zeros included, so a field without a terminator can be compared; the
// message must reach at least 17 bytes past the offset.
std::string text17(const Bytes& m, size_t at) { return std::string(reinterpret_cast<const char*>(m.data() + at), 17); }

// Steps the manual clock from `from` to `to` by `step`, polling at each step; the times at which the
// client sent (its send counter moved) and whether any poll returned true.
struct StepResult {
  std::vector<double> sendTimes;
  bool anyTrue = false;
};

class MasterClientTest : public MasterServerTest {
 protected:
  // The counter is a reference into the client, so its change during poll() is visible here. A
  // step from 1 to 2 is recorded as a send; a return from 5 to 0 marks the end of the attempts and
  // is not.
  StepResult stepAndPoll(double from, double to, double step, const uint16_t& counter) {
    StepResult r;
    uint16_t last = counter;
    // The small margin keeps the last step when repeated addition lands just above the end time.
    for (double t = from; t <= to + 1e-9; t += step) {
      setTime(t);
      r.anyTrue |= gMasterServer.poll();
      if (counter != last && counter != 0) r.sendTimes.push_back(t);
      last = counter;
    }
    return r;
  }
};

TEST_F(MasterClientTest, TheRegistrationArrivesFieldByFieldAndIsRenewedAfter600Seconds) {
  std::strcpy(gGameSettings.host_name, "Snowfield Lodge Hosting");  // longer than the field
  gGameSettings.network_speed = 3;
  std::strcpy(gSessionRaceParams.venue, "Bear Junction");
  // Wider than the 16-bit field on purpose: 0x12345 must arrive as its low half, 0x2345.
  gSessionRaceParams.timeLimit = 0x12345;
  gSessionRaceParams.teamMode = 2;
  gSessionRaceParams.raceStyle = 1;
  gSessionRaceParams.maxRacers = 6;
  setTime(1.0);
  registerNow(1);
  const Bytes m = master_->registration(kLoopback, gSessionPort);
  ASSERT_EQ(m.size(), 71u);
  EXPECT_EQ(m[0], 13);
  EXPECT_EQ(readBe16(m.data() + 1), 71);
  EXPECT_EQ(m[3], 8);
  EXPECT_EQ(readBe16(m.data() + 4), 0x2345);
  EXPECT_EQ(readBe16(m.data() + 6), gSessionPort);
  EXPECT_EQ(text17(m, 8), "Snowfield Lodge H");  // 17 characters, no terminator
  for (int i = 25; i <= 39; ++i) EXPECT_EQ(m[i], 0) << i;
  EXPECT_EQ(m[40], gGameVersion.vera);
  EXPECT_EQ(m[41], gGameVersion.verb);
  EXPECT_EQ(m[42], gGameVersion.verc);
  EXPECT_EQ(m[43], 2);
  EXPECT_EQ(m[44], 0);
  EXPECT_EQ(m[45], 1);
  EXPECT_EQ(m[46], 1);
  EXPECT_EQ(m[47], 0);
  // The stamp is compared with the wall clock, not the manual clock that stands at 1.0, and so
  // needs a few seconds of tolerance.
  EXPECT_NEAR(static_cast<double>(readBe32(m.data() + 48)), static_cast<double>(std::time(nullptr)), 5.0);
  EXPECT_EQ(m[52], 3);
  EXPECT_EQ(m[53], 0);  // flags only on a dedicated host without the race view
  // The venue starts at byte 54 of 71, which leaves 17 bytes; reading it as a C string relies on
  // the zero after its 13 characters.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.data() + 54)), "Bear Junction");

  // Renewal: nothing before 600 s since the send, then a registration with the current players.
  gSessionRaceParams.playerCount = 4;
  // The registration went out at 1.0, so 600.5 is 599.5 s later, just too early, while 601.5 is
  // 600.5 s later and due.
  setTime(600.5);
  gMasterServer.renewRegistration();
  EXPECT_EQ(master_->receivedOfType(kMasterRegister).size(), 1u);
  setTime(601.5);
  gMasterServer.renewRegistration();
  ASSERT_TRUE(master_->waitForType(kMasterRegister, 2));
  // The player byte was 1 in the first registration; 4 shows that renewal builds a new message
  // from the race parameters instead of repeating the stored one.
  EXPECT_EQ(master_->registration(kLoopback, gSessionPort)[46], 4);
  EXPECT_TRUE(pollUntil([] { return gMasterServer.registered != 0; }));
}

TEST_F(MasterClientTest, AnUnansweredRegistrationIsSentFiveTimesOneSecondApartThenDropped) {
  // A dedicated host without the race view: its first registration says 0 players, every repeat 1.
  gDedicatedHost = 1;
  gSessionUsePassword = 1;
  gSessionUseMapcycle = 1;
  master_->setMode(FakeMasterServer::Mode::Silent);
  gIsSessionHost = 1;
  setTime(1.0);
  gMasterServer.registerHost(gGameSettings.host_name, kMasterCode, 8, 0);
  // registerHost() has already sent once before stepping starts, so the counter reveals four sends
  // while the master receives five. The range runs on to 12.0 to leave time for the last attempt
  // to expire.
  const StepResult r = stepAndPoll(1.05, 12.0, 0.1, gMasterServer.registerTries);
  EXPECT_FALSE(r.anyTrue);
  ASSERT_TRUE(master_->waitForType(kMasterRegister, 5));
  const auto sent = master_->receivedOfType(kMasterRegister);
  ASSERT_EQ(sent.size(), 5u);
  ASSERT_EQ(r.sendTimes.size(), 4u);
  double previous = 1.0;
  for (double t : r.sendTimes) {
    // A repeat needs more than a second since the previous send and can go out only on a 0.1 s
    // step, hence the window from 1.0 to 1.15.
    EXPECT_GT(t - previous, 1.0);
    EXPECT_LT(t - previous, 1.15);
    previous = t;
  }
  EXPECT_EQ(sent[0].bytes[46], 0);
  for (size_t i = 1; i < sent.size(); ++i) EXPECT_EQ(sent[i].bytes[46], 1);
  // The password and map-cycle settings appear as 5 in the flag byte, in the first send and the
  // repeats alike.
  for (const auto& d : sent) EXPECT_EQ(d.bytes[53], 5);
  EXPECT_EQ(gMasterServer.registerPending, 0);
  EXPECT_EQ(gMasterServer.registerTries, 0);
  gSessionUsePassword = gSessionUseMapcycle = 0;
}

TEST_F(MasterClientTest, AFifthRegistrationWhoseFirstSendIsLostIsStillRepeated) {
  // Four complete rounds come first, at 1, 11, 21 and 31 s, so that a count of registrations
  // carried over from one round to the next would show up in the fifth as a missing repeat.
  for (int round = 0; round < 4; ++round) {
    setTime(1.0 + round * 10);
    registerNow();
    gMasterServer.unregisterHost();
    // Waiting for both values ends the round with its acknowledgement read, before the next
    // registration begins.
    ASSERT_TRUE(pollUntil([] { return gMasterServer.registered == 0 && gMasterServer.unregisterPending == 0; }));
  }
  master_->setMode(FakeMasterServer::Mode::Silent);
  setTime(50.0);
  gMasterServer.registerHost(gGameSettings.host_name, kMasterCode, 8, 1);
  ASSERT_TRUE(master_->waitForType(kMasterRegister, 5));
  master_->setMode(FakeMasterServer::Mode::Answer);
  // This is 1.1 s after the silent send, so a repeat is due and can now be answered. Four rounds,
  // the lost send and this repeat make the six registrations expected below.
  setTime(51.1);
  EXPECT_TRUE(pollUntil([] { return gMasterServer.registered != 0; }));
  EXPECT_EQ(master_->receivedOfType(kMasterRegister).size(), 6u);
}

TEST_F(MasterClientTest, UnregisteringIsAcknowledgedAndAnUnregisteredHostSendsNothing) {
  gIsSessionHost = 1;
  // Being the session host is not enough: without a registration there is nothing to withdraw, so
  // no attempt becomes pending.
  gMasterServer.unregisterHost();
  EXPECT_FALSE(gMasterServer.poll());
  EXPECT_EQ(gMasterServer.unregisterPending, 0);
  setTime(1.0);
  registerNow();
  // While registered, poll() returns true even with no exchange under way; after the
  // acknowledgement it returns false again.
  EXPECT_TRUE(gMasterServer.poll());
  gMasterServer.unregisterHost();
  ASSERT_TRUE(master_->waitForType(kMasterUnregister, 1));
  const Bytes m = master_->receivedOfType(kMasterUnregister)[0].bytes;
  // The whole message is the type byte, a 16-bit length and the 16-bit session port.
  ASSERT_EQ(m.size(), 5u);
  EXPECT_EQ(readBe16(m.data() + 1), 5);
  EXPECT_EQ(readBe16(m.data() + 3), gSessionPort);
  EXPECT_TRUE(pollUntil([] { return gMasterServer.registered == 0; }));
  EXPECT_EQ(gMasterServer.unregisterPending, 0);
  EXPECT_FALSE(gMasterServer.poll());
  EXPECT_EQ(master_->registrationCount(), 0u);
  // An unanswered unregistration: five sends 0.5 s apart, then the host counts as unregistered.
  setTime(5.0);
  registerNow();
  master_->setMode(FakeMasterServer::Mode::Silent);
  gMasterServer.unregisterHost();
  const StepResult r = stepAndPoll(5.05, 9.0, 0.1, gMasterServer.unregisterTries);
  // The first of the five sends came from unregisterHost() itself, so stepping sees four. The
  // master's total is six because the acknowledged unregistration above counts too.
  EXPECT_EQ(r.sendTimes.size(), 4u);
  EXPECT_TRUE(master_->waitForType(kMasterUnregister, 6));
  // Giving up ends in the same state as an acknowledgement, so a silent master cannot keep the
  // host registered.
  EXPECT_EQ(gMasterServer.registered, 0);
  EXPECT_EQ(gMasterServer.unregisterPending, 0);
}

TEST_F(MasterClientTest, ServerStateReportsRepeatUntilAcknowledgedAndKind3IsSentOnce) {
  std::strcpy(gSessionRaceParams.venue, "Lumber Run");
  gDedicatedHost = 1;
  gSessionUsePlayerList = 1;
  setTime(1.0);
  registerNow();
  master_->setMode(FakeMasterServer::Mode::Silent);
  gMasterServer.sendServerInfo(0, 8, kMasterCode, gSessionPort, 1, 0, 1, 300, 5, 5);
  ASSERT_TRUE(master_->waitForType(kMasterServerState, 1));
  const Bytes first = master_->receivedOfType(kMasterServerState)[0].bytes;
  ASSERT_EQ(first.size(), 38u);
  // Type 14, length 38, kind 0, the 8 passed as second argument, and 196; length and 196 are
  // big-endian, high byte first.
  const uint8_t expectedHead[] = {14, 0, 38, 0, 8, 0, 196};
  EXPECT_EQ(std::memcmp(first.data(), expectedHead, sizeof expectedHead), 0);
  EXPECT_EQ(readBe16(first.data() + 7), gSessionPort);
  EXPECT_EQ(first[9], 1);
  EXPECT_EQ(first[11], 1);
  EXPECT_EQ(readBe16(first.data() + 12), 300);
  EXPECT_EQ(first[14], 5);
  EXPECT_EQ(first[15], 5);
  EXPECT_EQ(first[20], 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.data() + 21)), "Lumber Run");

  // A running-race update meanwhile: sent once, the pending report and its counters untouched.
  setTime(1.2);
  // The snapshot is taken before the kind 3 send, so the comparison after it shows whether that
  // send wrote over the report awaiting acknowledgement.
  Bytes pending(gMasterServer.pendingInfo, gMasterServer.pendingInfo + 38);
  gMasterServer.sendServerInfo(3, 8, kMasterCode, gSessionPort, 1, 0, 1, 300, 5, 7);
  EXPECT_EQ(gMasterServer.infoTries, 1);
  // The time stays at 1.0 although the update left at 1.2; otherwise regular updates would keep
  // pushing back the repeat of the pending report.
  EXPECT_FLOAT_EQ(gMasterServer.infoSentAt, 1.0f);
  EXPECT_EQ(Bytes(gMasterServer.pendingInfo, gMasterServer.pendingInfo + 38), pending);

  const StepResult r = stepAndPoll(1.25, 5.0, 0.1, gMasterServer.infoTries);
  ASSERT_TRUE(master_->waitForType(kMasterServerState, 5));
  const auto sent = master_->receivedOfType(kMasterServerState);
  ASSERT_EQ(sent.size(), 5u);  // four of kind 0 and the one update
  // The update was sent second, at 1.2, before stepping began, which places it between the first
  // report and its repeats.
  EXPECT_EQ(sent[1].bytes[3], 3);
  for (size_t i = 2; i < sent.size(); ++i) EXPECT_EQ(sent[i].bytes, first) << i;  // repeats in full
  double previous = 1.0;
  // Three repeats, because the first of the four kind 0 sends preceded the stepping; the first gap
  // is therefore measured from 1.0.
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_GT(r.sendTimes[i] - previous, 0.5);
    EXPECT_LT(r.sendTimes[i] - previous, 0.65);
    previous = r.sendTimes[i];
  }
  EXPECT_EQ(gMasterServer.infoPending, 0);
  // After the last attempt the buffer is zeroed as well, so no old report is left to be repeated.
  EXPECT_EQ(Bytes(gMasterServer.pendingInfo, gMasterServer.pendingInfo + 38), Bytes(38, 0));

  // Answered at once: one send and the pending state is gone.
  master_->setMode(FakeMasterServer::Mode::Answer);
  gMasterServer.sendServerInfo(1, 8, kMasterCode, gSessionPort, 1, 0, 1, 300, 5, 6);
  EXPECT_TRUE(pollUntil([] { return gMasterServer.infoPending == 0; }));
  EXPECT_EQ(gMasterServer.infoTries, 0);
  gSessionUsePlayerList = 0;
}

TEST_F(MasterClientTest, ListQueriesAreThrottledToOnePerFifthOfASecond) {
  setTime(1.0);
  gMasterServer.requestList();
  // Only 0.1 s has passed, under the 0.2 s limit, so the next request is swallowed. Resetting the
  // request time lets the third through at the same instant, which makes two queries in total.
  setTime(1.1);
  gMasterServer.requestList();
  gMasterServer.resetListRequestTime();
  gMasterServer.requestList();
  ASSERT_TRUE(master_->waitForType(kMasterListQuery, 2));
  const auto sent = master_->receivedOfType(kMasterListQuery);
  ASSERT_EQ(sent.size(), 2u);
  const Bytes expected = {15, 0, 6, gGameVersion.vera, gGameVersion.verb, gGameVersion.verc};
  EXPECT_EQ(sent[0].bytes, expected);
  EXPECT_EQ(gMasterServer.refreshState, kRefreshListRequested);
  // The recorded time is that of the query that was really sent last.
  EXPECT_FLOAT_EQ(gMasterServer.listRequestedAt, 1.1f);
}

TEST_F(MasterClientTest, RepliesOfTheWrongLengthOrFromElsewhereChangeNothing) {
  setTime(1.0);
  struct Case {
    Bytes reply;
    bool fromOtherPort;
  };
  // The well-formed reply is 6, 6, as the end of the test shows. The cases change one number or
  // both, and the last keeps the right form but comes from another port.
  const Case registering[] = {
      {masterReply(kMasterRegistered, 5, 5), false}, {masterReply(kMasterRegistered, 7, 7), false},
      {masterReply(kMasterRegistered, 7, 6), false}, {masterReply(kMasterRegistered, 6, 7), false},
      {masterReply(kMasterRegistered, 6, 6), true},
  };
  for (const Case& c : registering) {
    // The state is set anew for each case, so a reply wrongly accepted in one case cannot hide or
    // cause a failure in the next.
    gMasterServer.registered = 0;
    gMasterServer.registerPending = 1;
    deliver(c.reply, c.fromOtherPort);
    EXPECT_EQ(gMasterServer.registered, 0);
    EXPECT_EQ(gMasterServer.registerPending, 1);
  }
  const Case unregistering[] = {
      {masterReply(kMasterUnregistered, 4, 4), false}, {masterReply(kMasterUnregistered, 2, 2), false},
      {masterReply(kMasterUnregistered, 3, 3), true},
  };
  for (const Case& c : unregistering) {
    gMasterServer.registered = 1;
    gMasterServer.unregisterPending = 1;
    deliver(c.reply, c.fromOtherPort);
    EXPECT_EQ(gMasterServer.registered, 1);
    EXPECT_EQ(gMasterServer.unregisterPending, 1);
  }
  // The same replies well formed from the master do count.
  deliver(masterReply(kMasterUnregistered, 3, 3));
  // This is the counter-check: from the state the loops leave behind, correct replies do switch
  // the flag off and on again, so the rejections above were due to the form or sender of the
  // reply.
  EXPECT_EQ(gMasterServer.registered, 0);
  deliver(masterReply(kMasterRegistered, 6, 6));
  EXPECT_EQ(gMasterServer.registered, 1);
  // From another address of the master's machine.
  master_->setMode(FakeMasterServer::Mode::FromOtherAddress);
  // The earlier replies left this state behind; clearing it by hand makes registerHost() begin a
  // new registration.
  gMasterServer.registered = 0;
  gMasterServer.registerPending = 0;
  gMasterServer.registerTries = 0;
  gMasterServer.registerHost(gGameSettings.host_name, kMasterCode, 8, 1);
  ASSERT_TRUE(master_->waitForType(kMasterRegister, 1));
  deliver(masterReply(0, 3, 3));
  EXPECT_EQ(gMasterServer.registered, 0);
}

TEST_F(MasterClientTest, TheRaceSessionReportsThroughItsHooks) {
  // The hooks are a global table, so the previous set is kept and put back at the end.
  const RaceHooks saved = gRaceHooks;
  installMasterServerRaceHooks();
  RaceParams params;
  params.maxRacers = 6;
  params.teamMode = 1;
  params.raceStyle = 1;
  params.scoreLimitChoice = 3;
  setTime(1.0);
  gRaceHooks.sendServerInfo(1, 6, &params, 4);
  ASSERT_TRUE(master_->waitForType(kMasterServerState, 1));
  const Bytes m = master_->receivedOfType(kMasterServerState)[0].bytes;
  EXPECT_EQ(m[3], 1);
  EXPECT_EQ(m[4], 6);
  EXPECT_EQ(readBe16(m.data() + 5), 196);
  EXPECT_EQ(readBe16(m.data() + 7), gSessionPort);
  EXPECT_EQ(m[9], 1);
  EXPECT_EQ(m[11], 1);
  // The 16-bit limit field carries scoreLimitChoice here, and byte 14 the 4 passed as the last
  // argument.
  EXPECT_EQ(readBe16(m.data() + 12), 3);
  EXPECT_EQ(m[14], 4);
  EXPECT_EQ(m[15], 6);
  // Busy until acknowledged; the race step polls only a registered host's report.
  EXPECT_TRUE(gRaceHooks.masterServerBusy());
  // A report is waiting, but the host is not registered, so the pending hook says false while the
  // busy hook says true. Setting the flag below changes the first answer without any new report.
  EXPECT_FALSE(gRaceHooks.masterServerPending());
  EXPECT_FALSE(gRaceHooks.masterServerRegistered());
  gMasterServer.registered = 1;
  EXPECT_TRUE(gRaceHooks.masterServerPending());
  EXPECT_TRUE(gRaceHooks.masterServerRegistered());
  gRaceHooks.pollMasterServer();
  EXPECT_TRUE(pollUntil([] { return !gRaceHooks.masterServerBusy(); }));
  gMasterServer.lastListRequestTime = 5.0f;
  gRaceHooks.resetMasterListRequestTime();
  EXPECT_EQ(gMasterServer.lastListRequestTime, 0.0f);
  gRaceHooks = saved;
}

// --- Opening -------------------------------------------------------------------------------------------

class MasterOpenTest : public MasterClientTest {
 protected:
  void SetUp() override {
    MasterClientTest::SetUp();
    // Closed again after the base set-up, so that each test here opens the client itself.
    gMasterServer.closeSocket();
  }
  void TearDown() override {
    // Comes before the base tear-down, because a look-up still held in the resolver would
    // otherwise never return. The resolver uses this fixture's mutex and flag, so it must be done
    // with them before the fixture is destroyed.
    release();
    MasterClientTest::TearDown();
  }
  void nameMaster(const char* host) {
    // The whole set is copied and written back, so the other endpoints keep their values.
    OnlineEndpoints endpoints = onlineEndpoints();
    endpoints.masterServer.host = host;
    setOnlineEndpoints(endpoints);
  }
  // Names starting with "slow" hang until release() (then answer 127.0.0.99); "master" names the fake.
  void useResolver() {
    platform::setHostResolver([this](const char* name, uint32_t* ip) {
      if (std::strncmp(name, "slow", 4) == 0) {
        std::unique_lock<std::mutex> lock(mutex_);
        // The flag is tested before sleeping, so a look-up that starts after release() returns at
        // once.
        released_.wait(lock, [this] { return isReleased_; });
        *ip = kLoopback + 98;
        return true;
      }
      if (std::strncmp(name, "master", 6) != 0) return false;
      *ip = kFakeMasterIp;
      return true;
    });
  }
  void release() {
    // Setting the flag under the mutex prevents a waiter from testing it, missing the notification
    // and then sleeping for good.
    std::lock_guard<std::mutex> lock(mutex_);
    isReleased_ = true;
    released_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable released_;
  bool isReleased_ = false;
};

TEST_F(MasterOpenTest, AMasterNamedByAHostNameOpensOnALaterPoll) {
  useResolver();
  nameMaster("master.test");
  gMasterListRequestPending = 0;
  // False here means not open yet: the look-up goes on, and a later poll finishes the opening. The
  // list request is marked pending only at that point, not by this call.
  EXPECT_FALSE(gMasterServer.open(0));
  EXPECT_EQ(gMasterListRequestPending, 0);
  EXPECT_TRUE(pollUntil([] { return gMasterServer.isOpen != 0; }));
  EXPECT_EQ(gMasterServer.masterAddress.ip, kFakeMasterIp);
  EXPECT_EQ(gMasterServer.masterHostOrder, kFakeMasterIp);
  EXPECT_EQ(gMasterListRequestPending, 1);
  setTime(1.0);
  gMasterServer.requestList();
  EXPECT_TRUE(master_->waitForType(kMasterListQuery, 1));

  // A name nobody knows leaves the client closed.
  gMasterServer.closeSocket();
  nameMaster("nowhere.test");
  EXPECT_FALSE(gMasterServer.open(0));
  EXPECT_FALSE(pollUntil([] { return gMasterServer.isOpen != 0; }, 0.3));
}

TEST_F(MasterOpenTest, ASecondOpenAbandonsTheFirstLookUpWhoseLateAnswerIsNeverRead) {
  useResolver();
  nameMaster("slow.test");
  EXPECT_FALSE(gMasterServer.open(0));
  nameMaster("master.test");
  EXPECT_FALSE(gMasterServer.open(0));
  // The client opens while the first look-up is still held, so the second does not queue behind
  // it.
  ASSERT_TRUE(pollUntil([] { return gMasterServer.isOpen != 0; }));
  release();
  EXPECT_EQ(platform::reapHostLookups(true), 0);
  // By now the abandoned look-up has been released with its own address, 127.0.0.99. The poll
  // gives the client a chance to take it, and the address must still be the fake master's.
  gMasterServer.poll();
  EXPECT_EQ(gMasterServer.masterAddress.ip, kFakeMasterIp);
  gMasterServer.closeSocket();
  // With the client closed and no look-up of its own left, there is nothing to complete.
  EXPECT_FALSE(gMasterServer.finishOpen());
}

TEST_F(MasterOpenTest, ABlockingOpenGivesUpAfterFiveSeconds) {
  useResolver();
  nameMaster("slow.test");
  // Real time is measured, since the manual clock does not advance by itself; the window of 4.5 to
  // 8 s leaves room for a loaded machine.
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(gMasterServer.openBlocking(0));
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_GT(waited, 4.5);
  EXPECT_LT(waited, 8.0);
  EXPECT_EQ(gMasterServer.isOpen, 0);
  nameMaster("master.test");
  // The slow look-up is still held, yet a new blocking open succeeds, and unlike open() it reports
  // success directly.
  EXPECT_TRUE(gMasterServer.openBlocking(0));
}

TEST_F(MasterOpenTest, AnAddressThatIsNeitherANameNorDottedIsRefusedWithOneLogLine) {
  // Among these are an address with three parts instead of four, one with a part above 255, and a
  // name with a leading hyphen. No resolver is installed in this test.
  for (const char* text : {"10.0.0", "300.1.2.3", "-master", ""}) {
    // Cleared on each pass, so the count of one applies to this address alone.
    logLines_.clear();
    nameMaster(text);
    EXPECT_FALSE(gMasterServer.open(0)) << text;
    EXPECT_EQ(gMasterServer.isOpen, 0);
    ASSERT_EQ(logLines_.size(), 1u) << text;
    EXPECT_NE(logLines_[0].find(std::string("\"") + text + "\""), std::string::npos) << logLines_[0];
  }
}

}  // namespace

/*
 * Sends the online requests that validate the racers, open a session at race start and report
 * results at race end to a fake service, then checks both the fields sent and the globals the
 * reply changed. Each test gives the fake a script that answers, calls the request function and
 * looks at the one recorded request. Validation and results return with their outcome, while the
 * start request runs on a worker and its reply is read by a later call. All the game state is
 * global, so the fixture builds a small race before each test and puts everything back afterwards.
 */
#include "game/net/online_session_requests.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/game_clock.h"
#include "game/net/online_endpoints.h"
#include "game/net/online_login.h"
#include "game/net/online_race_hooks.h"
#include "game/net/race_results.h"
#include "game/race/highscore_store.h"
#include "game/race/race_hooks.h"
#include "game/race/race_limits.h"
#include "game/race/race_setup.h"
#include "game/racer/game_object.h"
#include "game/racer/race_params.h"
#include "game/racer/session_player.h"
#include "game/settings/startup_flags.h"
#include "tests/game/support/fake_online_service.h"

namespace {

using testing_online::FakeAnswer;
using testing_online::FakeOnlineService;
using testing_online::FakeRequest;

// Three racers in race order: slot 2 ("Ann"), slot 0 ("host", the playing host), slot 5 ("Bo", who
// left the race).
class OnlineSessionTest : public ::testing::Test {
 protected:
  // Race order and slot order differ on purpose: positions 0, 1 and 2 hold slots 2, 0 and 5.
  // Numbered fields count positions, so a mix-up of position and slot shows in the checks.
  void SetUp() override {
    fake_.becomeTheService();
    gIsSessionHost = 1;
    gDedicatedHost = 0;
    gOnlineLoginValid = 1;
    std::strcpy(gSessionRaceParams.venue, "Bear Junction");
    gSessionRaceParams.laps = 3;
    // The name holds both separators of a form field. Sent without escaping, it would end at "Ann"
    // and add a false 53E0 field.
    addRacer(racers_[0], 2, "Ann&53E0=1", 1);
    addRacer(racers_[1], 0, "host", 1);
    addRacer(racers_[2], 5, "Bo", 0);
    racers_[0].orderNext = &racers_[1];
    racers_[1].orderNext = &racers_[2];
    gRaceOrder = &racers_[0];
    // Forgets the start request of the test before; otherwise StartCUSession would take this
    // race's request as already sent.
    beginOnlineRace();
  }
  void TearDown() override {
    // Must come first: a worker may still be waiting for a delayed reply, and the endpoints and
    // globals below must not change under it.
    joinSessionStartWorkers();
    resetOnlineEndpoints();
    gRaceOrder = nullptr;
    for (SessionPlayer& p : gSessionPlayers) p = SessionPlayer{};
    gSessionRaceParams = RaceParams{};
    gRaceResults = RaceResultsTable{};
    gIsSessionHost = 0;
    gDedicatedHost = 0;
    gScoreLimitReached = 0;
    gRaceLimits = RaceLimitState{};
    gGameClock = 0.0f;
    gOnlineSessionId = 0;
    gOnlineSessionKey[0] = '\0';
    gOnlineSessionOption = 0;
    ClearOnlineLogin();
    highScoreStore().world.clear();
    gRaceHooks = RaceHooks{};
  }
  // Fills the player entry of the slot, but leaves the link into the race order to the caller. Ids
  // and keys derive from the slot, so slot 2 gets 102 and "k&2", whose "&" tests escaping too. The
  // sled models become 2, 0 and 2.
  static void addRacer(GameObject& r, uint8_t slot, const char* name, uint8_t connected) {
    r.slot = slot;
    SessionPlayer& p = gSessionPlayers[slot];
    std::snprintf(p.name, sizeof p.name, "%s", name);
    p.connected = connected;
    p.onlineUserId = 100 + slot;
    std::snprintf(p.onlineUserKey, sizeof p.onlineUserKey, "k&%d", slot);
    p.sessionPlayerLoggedIn = 1;
    p.sledModel = slot % 3;
  }
  // Uses EXPECT because ASSERT cannot leave a function that returns a value. With no request
  // recorded it hands back an empty one instead of indexing an empty vector.
  FakeRequest onlyRequest() {
    const std::vector<FakeRequest> all = fake_.requests();
    EXPECT_EQ(all.size(), 1u);
    return all.empty() ? FakeRequest{} : all[0];
  }
  FakeOnlineService fake_;
  // gRaceOrder points into this array, so TearDown clears that pointer before the fixture goes.
  GameObject racers_[3];
};

TEST_F(OnlineSessionTest, ValidationSendsTheTakingPartRacersAndStoresTheirValues) {
  gChatVenueCheckValue = 77;
  // The digit in a reply key is the race position: 43A0 belongs to slot 2, while 43A1 and 43B1
  // refuse slot 0 with error 12.
  fake_.setScript([](const FakeRequest&) { return FakeOnlineService::ok("43A0=1&43B0=0&43A1=0&43B1=12"); });
  racers_[2].validationError = 9;
  EXPECT_EQ(ValidateCUSessionUsers(gSessionPlayers), 1);
  EXPECT_EQ(gChatVenueCheckValue, 0);

  const FakeRequest r = onlyRequest();
  EXPECT_EQ(r.path, "/cgi-bin/ValidateCUSessionUsers.cgi");
  // The exact order counts, not just the set of keys. Two 42 pairs appear for the two connected
  // racers, and 41A carries that count.
  const std::vector<std::string> order = {"1A", "1B", "1C", "1D", "1E", "1F", "1G", "40A", "40B", "game",
                                          "42A0", "42B0", "42A1", "42B1", "41A", "a"};
  EXPECT_EQ(r.keyOrder, order);
  EXPECT_EQ(r.keys.at("40B"), "Bear Junction");
  EXPECT_EQ(r.keys.at("42A0"), "102");
  EXPECT_EQ(r.keys.at("42B0"), "k&2");
  EXPECT_EQ(r.keys.at("42A1"), "100");
  EXPECT_EQ(r.keys.at("41A"), "2");

  EXPECT_EQ(gSessionPlayers[2].sessionPlayerLoggedIn, 1);
  EXPECT_EQ(gSessionPlayers[0].sessionPlayerLoggedIn, 0);
  EXPECT_EQ(gSessionPlayers[0].validationCopy, 0);
  EXPECT_EQ(racers_[1].validationError, 12);
  EXPECT_EQ(racers_[2].validationError, 0);  // cleared, not sent: the racer left
  EXPECT_EQ(gSessionPlayers[5].sessionPlayerLoggedIn, 1);
  EXPECT_EQ(gOnlineLoginValid, 0);  // the playing host's own slot was refused
}

TEST_F(OnlineSessionTest, RequestFailuresGiveTheirCodes) {
  struct Case {
    FakeAnswer answer;
    int32_t validation;
    int32_t results;
    int32_t status;
  };
  const Case cases[] = {
      {FakeOnlineService::line("NOT OK: 003"), 2, 2, kResultsRefused},
      {FakeOnlineService::line("NOT OK: 999"), -5, -5, kResultsRefused},
      {FakeOnlineService::line("OK: data=A&a=b"), -6, -6, kResultsNotDelivered},
      {FakeAnswer{"HTTP/1.0 404 Not Found\n\nError 404\n", 0, false, true}, 0, 0, kResultsNotDelivered},
  };
  for (const Case& c : cases) {
    // One script answers both calls below. Capturing the case by reference works because both
    // calls have their answer before the loop moves on.
    fake_.setScript([&c](const FakeRequest&) { return c.answer; });
    EXPECT_EQ(ValidateCUSessionUsers(gSessionPlayers), c.validation) << c.answer.bytes;
    EXPECT_EQ(EndCUSession(gSessionPlayers), c.results) << c.answer.bytes;
    EXPECT_EQ(gOnlineResultsStatus, c.status) << c.answer.bytes;
  }
  EXPECT_EQ(gSessionPlayers[2].sessionPlayerLoggedIn, 1);  // nothing read from a failed reply
}

TEST_F(OnlineSessionTest, ValidityFollowsTheHostsKind) {
  struct Case {
    uint8_t host, dedicated;
    int32_t slot;
    uint8_t value, before, after;
  };
  const Case cases[] = {
      {1, 1, 3, 0, 0, 1}, {1, 0, 0, 0, 1, 0}, {1, 0, 0, 1, 0, 1}, {1, 0, 2, 0, 1, 1}, {0, 0, 0, 0, 1, 1},
  };
  // A dedicated host turns valid even on value 0. A playing host takes over the value for its own
  // slot 0 and ignores slot 2, and a machine that isn't the host keeps what it had.
  for (const Case& c : cases) {
    gIsSessionHost = c.host;
    gDedicatedHost = c.dedicated;
    gOnlineLoginValid = c.before;
    applyValidationToLogin(c.slot, c.value);
    EXPECT_EQ(gOnlineLoginValid, c.after) << int(c.host) << int(c.dedicated) << c.slot << int(c.value);
  }
}

TEST_F(OnlineSessionTest, TheRaceStartRequestRunsBesideTheMainLoopOncePerRace) {
  fake_.setScript([](const FakeRequest&) {
    FakeAnswer a = FakeOnlineService::ok("54A=4242&54B=a-session-key-longer-than-24&54C=3&55A0=1&55A1=4");
    a.delayMs = 3000;  // long beside the checks below even on a loaded machine, short of the 5-s limit
    return a;
  });
  gSessionRaceParams.raceStyle = 1;
  gSessionRaceParams.scoreLimitChoice = 7;  // past the table: the race's own limit goes out
  gScoreLimit = 1234;
  gSessionRaceParams.timeLimit = 300;
  // The clock goes out in milliseconds: 0.25 s is expected as "250" in test_tid.
  gGameClock = 0.25f;

  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(StartCUSession(gSessionPlayers), 1);
  EXPECT_EQ(StartCUSession(gSessionPlayers), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(2500));  // not the reply's 3 s
  EXPECT_TRUE(sessionStartRequested());
  EXPECT_FALSE(sessionStartDone());
  int frames = 0;
  // A lost reply ends the loop here and fails the test instead of hanging it.
  const auto guard = before + std::chrono::seconds(60);
  while (!sessionStartDone() && std::chrono::steady_clock::now() < guard) {
    ++frames;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(sessionStartDone()) << "no reply within a minute";
  EXPECT_GT(frames, 10);  // the loop went on while the request ran
  EXPECT_EQ(readStartCUSessionReply(gSessionPlayers), 1);
  EXPECT_EQ(gOnlineSessionId, 4242);
  // The key is cut to its first 24 characters.
  EXPECT_STREQ(gOnlineSessionKey, "a-session-key-longer-tha");
  EXPECT_EQ(gOnlineSessionOption, 3);
  EXPECT_EQ(gSessionPlayers[2].sessionPlayerLoggedIn, 1);
  // The value 4 is stored as it came, not reduced to 0 or 1.
  EXPECT_EQ(gSessionPlayers[0].sessionPlayerLoggedIn, 4);
  EXPECT_EQ(gSessionPlayers[0].validationCopy, 4);

  const FakeRequest r = onlyRequest();  // the second call sent nothing
  EXPECT_EQ(r.path, "/cgi-bin/StartCUSession.cgi");
  EXPECT_EQ(r.keys.at("51A"), "1");
  EXPECT_EQ(r.keys.at("51B"), "Bear Junction");
  EXPECT_EQ(r.keys.at("51E"), "1234");
  EXPECT_EQ(r.keys.at("51F"), "300");
  EXPECT_EQ(r.keys.at("test_tid"), "250");
  EXPECT_EQ(r.keys.at("53A0"), "Ann&53E0=1");  // one name, not a second field
  EXPECT_EQ(r.keys.at("53E0"), "1");
  EXPECT_EQ(r.keys.at("53B1"), "100");
  EXPECT_EQ(r.keys.count("53A2"), 0u);  // the racer who left uses up its number
  EXPECT_EQ(r.keys.at("52A"), "3");
  EXPECT_EQ(r.keyOrder.back(), "a");
}

TEST_F(OnlineSessionTest, AReplyOfAnEarlierRaceIsDiscarded) {
  fake_.setScript([](const FakeRequest&) {
    FakeAnswer a = FakeOnlineService::ok("54A=1");
    a.delayMs = 2000;  // the next race surely starts before it
    return a;
  });
  EXPECT_EQ(StartCUSession(gSessionPlayers), 1);
  beginOnlineRace();  // the next race starts before the reply came
  EXPECT_FALSE(sessionStartRequested());
  // Waits until the late reply has come in, so the checks below prove it was dropped and not
  // merely still on its way.
  joinSessionStartWorkers();
  EXPECT_FALSE(sessionStartDone());
  EXPECT_EQ(readStartCUSessionReply(gSessionPlayers), 0);
  EXPECT_EQ(gOnlineSessionId, 0);
}

TEST_F(OnlineSessionTest, ResultsGoOutPerRacerAndBringRankTextsAndWorldRecords) {
  gOnlineSessionId = 77;
  std::strcpy(gOnlineSessionKey, "s k");
  // Whole seconds are sent and the fraction is dropped, so 95.7 is expected as "95".
  gRaceLimits.endClock = 95.7f;
  racers_[0].laps = 3;
  // Times travel in ten-thousandths of a second: 30.5 becomes 305000 and 94.25 becomes 942500. The
  // reply uses the same unit, so its 65B and 65E turn back into these times.
  racers_[0].bestLap = 30.5f;
  racers_[0].lastGateTime = 94.25f;
  gSessionPlayers[5].resultFlag = 2;
  gSessionPlayers[5].resultValue = 55;
  fake_.setScript([](const FakeRequest&) {
    return FakeOnlineService::ok(
        "63A=1&65A=Ann&65B=942500&65C=258&65D=Cy&65E=305000&65F=2&64B0=Champion&64A0=1&64B1=Rookie&64A1=0&"
        "64B2=Gone");
  });
  EXPECT_EQ(EndCUSession(gSessionPlayers), 1);
  EXPECT_EQ(gOnlineResultsStatus, kResultsDelivered);

  const FakeRequest r = onlyRequest();
  EXPECT_EQ(r.path, "/cgi-bin/EndCUSession.cgi");
  EXPECT_EQ(r.keys.at("60A"), "77");
  EXPECT_EQ(r.keys.at("60B"), "s k");
  EXPECT_EQ(r.keys.at("60E"), "95");
  EXPECT_EQ(r.keys.at("61A0"), "Ann&53E0=1");
  EXPECT_EQ(r.keys.at("62C0"), "3");
  EXPECT_EQ(r.keys.at("62E0"), "305000");
  EXPECT_EQ(r.keys.at("62F0"), "942500");
  EXPECT_EQ(r.keys.at("62A1"), "0");
  // Unlike at the race start, the racer who left is still reported, under position 2.
  EXPECT_EQ(r.keys.at("62A2"), "1");
  EXPECT_EQ(r.keys.at("62B2"), "2");
  EXPECT_EQ(gSessionPlayers[5].resultValue, 0);

  EXPECT_STREQ(gRaceResults.rows[0].rankText, "Champion");
  EXPECT_STREQ(gRaceResults.rows[1].rankText, "Rookie");
  EXPECT_STREQ(gRaceResults.rows[2].rankText, "Gone");
  EXPECT_EQ(gSessionPlayers[0].sessionPlayerLoggedIn, 0);
  EXPECT_EQ(gOnlineLoginValid, 0);
  const StoredRecord* race = highScoreStore().world.getRaceTimeForLaps("Bear Junction", 3);
  ASSERT_NE(race, nullptr);
  EXPECT_FLOAT_EQ(race->time, 94.25f);
  EXPECT_EQ(race->sledModel, 2);  // the low 8 bits of 258
  EXPECT_STREQ(race->country, "--");
  const StoredRecord* lap = highScoreStore().world.getBestLapTime("Bear Junction");
  ASSERT_NE(lap, nullptr);
  EXPECT_FLOAT_EQ(lap->time, 30.5f);
}

TEST_F(OnlineSessionTest, NoWorldRecordWithoutANewOneButRankTextsStill) {
  // The record fields are present, but 63A is 2 instead of 1, so they must not be stored. The rank
  // text stands at position 1 with none at 0, which shows that its number is used.
  fake_.setScript([](const FakeRequest&) { return FakeOnlineService::ok("63A=2&65A=Ann&65B=942500&64B1=Rookie"); });
  EXPECT_EQ(EndCUSession(gSessionPlayers), 1);
  EXPECT_STREQ(gRaceResults.rows[1].rankText, "Rookie");
  const StoredRecord* race = highScoreStore().world.getRaceTimeForLaps("Bear Junction", 3);
  // Either no entry or one with a negative time counts as having no record.
  EXPECT_TRUE(race == nullptr || race->time < 0.0f);
}

TEST_F(OnlineSessionTest, TheRaceHooksEndAnUnregisteredHostsRaceWithoutARequest) {
  installOnlineRaceHooks();
  // A leftover text that must be gone after the two race ends below, although no reply arrives to
  // replace it.
  std::strcpy(gRaceResults.rows[0].rankText, "old");

  gRaceHooks.setWaitingRoomEntryMode(5);  // an Internet race's end on a host not registered
  EXPECT_EQ(gOnlineResultsStatus, kResultsHostNotRegistered);
  gRaceHooks.endLanSession();  // a LAN race's end goes on to its own
  EXPECT_EQ(gOnlineResultsStatus, kResultsDelivered);
  EXPECT_STREQ(gRaceResults.rows[0].rankText, "");
  EXPECT_EQ(fake_.requestCount(), 0u);

  // gIsSessionHost is still 1 from SetUp, so the mode passed in decides this status.
  gRaceHooks.setWaitingRoomEntryMode(1);  // a client's race end: its results are being calculated
  EXPECT_EQ(gOnlineResultsStatus, kResultsCalculating);
}

}  // namespace

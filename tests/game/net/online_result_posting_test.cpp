/*
 * Checks what the host sends about a race and what the reply changes in the session's players. The
 * fixture links three racers into a race order and ties each to a player through its slot; the
 * tests then validate the players, post results or run the self tests against a fake service.
 * Numbered fields such as cid0 count places in the race order, not slots, so replies have to be
 * carried back through the slot. Race order, players and race parameters are globals that TearDown
 * restores.
 */
#include "game/net/online_result_posting.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/net/online_endpoints.h"
#include "game/net/online_login.h"
#include "game/net/online_older_requests.h"
#include "game/net/online_self_tests.h"
#include "game/race/race_setup.h"
#include "game/race/teams.h"
#include "game/racer/game_object.h"
#include "game/racer/race_params.h"
#include "game/racer/session_player.h"
#include "game/settings/startup_flags.h"
#include "game/world/level_catalogue.h"
#include "tests/game/support/fake_online_service.h"

namespace {

using testing_online::FakeOnlineService;
using testing_online::FakeRequest;

// Racers in race order: slot 1 ("Ann"), slot 0 ("host", the playing host), slot 4 ("Bo", who left).
class ResultPostingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_.becomeTheService();
    gIsSessionHost = 1;
    std::strcpy(gSessionRaceParams.venue, "Bear Junction");
    gSessionRaceParams.timeLimit = 300;
    // Order and slots differ, so confusing the two shows up: racer 0 of the order is the player in
    // slot 1.
    const uint8_t slots[3] = {1, 0, 4};
    const char* names[3] = {"Ann", "host", "Bo"};
    for (int i = 0; i < 3; ++i) {
      racers_[i].slot = slots[i];
      // Gives 10, 20 and 30 points, and the next line activities 5, 6 and 7, so each racer can be
      // told apart in the request.
      racers_[i].points = static_cast<int16_t>(10 * (i + 1));
      racers_[i].activity = static_cast<int16_t>(i + 5);
      // The race order is a linked list that starts at gRaceOrder; the last racer must end it with
      // a null pointer.
      racers_[i].orderNext = i < 2 ? &racers_[i + 1] : nullptr;
      SessionPlayer& p = gSessionPlayers[slots[i]];
      std::strcpy(p.name, names[i]);
      // Bo keeps a name, id and key but is not connected, which marks him as having left.
      p.connected = i < 2 ? 1 : 0;
      p.onlineUserId = 50 + i;
      std::snprintf(p.onlineUserKey, sizeof p.onlineUserKey, "key %d", i);
      p.rank = 3;
      p.experience = 700;
    }
    gRaceOrder = &racers_[0];
  }
  void TearDown() override {
    resetOnlineEndpoints();
    // The list points into racers_, which ends with the fixture, so the global must not keep it.
    gRaceOrder = nullptr;
    for (SessionPlayer& p : gSessionPlayers) p = SessionPlayer{};
    gSessionRaceParams = RaceParams{};
    gIsSessionHost = 0;
    ClearOnlineLogin();
    for (VenueEntry& v : gVenueTable) v.enabled = 0;
    gOnlineSelfTestSettings = OnlineSelfTestSettings{};
  }
  FakeOnlineService fake_;
  GameObject racers_[3];
};

TEST_F(ResultPostingTest, ValidationSendsTheTakingPartRacersAndStoresTheirValidity) {
  gOnlineLoginValid = 1;
  fake_.setScript([](const FakeRequest&) { return FakeOnlineService::ok("valid0=1&valid1=0"); });
  EXPECT_EQ(validateUsers(gSessionPlayers), 1);
  const FakeRequest r = fake_.requests().at(0);
  EXPECT_EQ(r.path, "/cgi-bin/validateusers.cgi");
  const std::vector<std::string> order = {"vera", "verb", "verc", "cid0", "key0", "cid1", "key1", "count", "a"};
  // Only the two connected racers are sent, numbered 0 and 1 in race order; Bo has no fields.
  EXPECT_EQ(r.keyOrder, order);
  EXPECT_EQ(r.keys.at("key1"), "key 1");
  EXPECT_EQ(r.keys.at("count"), "2");
  // valid0 belongs to Ann, first in the order, and so lands in slot 1; valid1 is the host's and
  // lands in slot 0.
  EXPECT_EQ(gSessionPlayers[1].sessionPlayerLoggedIn, 1);
  EXPECT_EQ(gSessionPlayers[0].validationCopy, 0);
  // It was set to 1 above: validating the players ends the login's validity.
  EXPECT_EQ(gOnlineLoginValid, 0);

  fake_.setScript([](const FakeRequest&) { return FakeOnlineService::line("NOT OK: 004"); });
  EXPECT_EQ(validateUsers(gSessionPlayers), 2);
}

TEST_F(ResultPostingTest, ResultsCarryPlacesPointsAndLeaversAndBringRanksBack) {
  gSessionPlayers[4].resultFlag = 3;
  gSessionPlayers[4].resultValue = 77;
  gSessionPlayers[4].validationCopy = 1;
  fake_.setScript([](const FakeRequest&) {
    return FakeOnlineService::ok(
        "tf=6&valid0=1&exp0=900&rank0=4&title0=A%20title%20far%20longer%20than%20allowed&accexp0=11&wp0=1&cp0=2&ap0=3&"
        "valid1=0&exp1=5&rank1=9&accexp1=12");
  });
  EXPECT_EQ(postRaceResults(gSessionPlayers), 1);
  EXPECT_EQ(gOnlineResultsStatus, kResultsDelivered);
  EXPECT_EQ(gResultsSecondStatus, 6);

  const FakeRequest r = fake_.requests().at(0);
  EXPECT_EQ(r.path, "/cgi-bin/registergame.cgi");
  EXPECT_EQ(r.keys.at("count"), "3");
  EXPECT_EQ(r.keys.at("world"), "Bear Junction");
  EXPECT_EQ(r.keys.at("gametime"), "300");
  EXPECT_EQ(r.keys.at("place0"), "1");
  EXPECT_EQ(r.keys.at("points1"), "20");
  EXPECT_EQ(r.keys.at("act1"), "6");
  EXPECT_EQ(r.keys.at("place2"), "4");  // the racer who left comes after every racer
  // Bo's racer holds 30 points, but a racer who left is sent with 0.
  EXPECT_EQ(r.keys.at("points2"), "0");
  EXPECT_EQ(r.keys.at("lostconnectstat2"), "3");
  EXPECT_EQ(r.keys.at("dnftime2"), "77");
  EXPECT_EQ(r.keys.at("validinstartofmatch2"), "1");
  // The fields about a lost connection go out for the one who left, not for the host, who is still
  // there.
  EXPECT_EQ(r.keys.count("lostconnectstat1"), 0u);
  // The value 77 has been sent and is cleared afterwards.
  EXPECT_EQ(gSessionPlayers[4].resultValue, 0);

  const SessionPlayer& ann = gSessionPlayers[1];
  EXPECT_EQ(ann.experience, 900);
  EXPECT_EQ(ann.rank, 4);
  // The rank went from 3 to 4.
  EXPECT_EQ(ann.rankRaised, 1);
  // The title is cut to 19 characters, the closing blank included.
  EXPECT_STREQ(ann.title, "A title far longer ");
  EXPECT_EQ(ann.scoreboardValues[0], 11);
  EXPECT_EQ(ann.resultPointValues[2], 3);
  EXPECT_EQ(ann.resultPlace, 1);
  const SessionPlayer& host = gSessionPlayers[0];
  EXPECT_EQ(host.experience, 700);  // not valid: its record stays
  EXPECT_EQ(host.rank, 3);
  // accexp1 is stored although valid1 is 0: an invalid player loses the new experience and rank,
  // not the scoreboard value.
  EXPECT_EQ(host.scoreboardValues[0], 12);
  EXPECT_EQ(gOnlineLoginValid, 0);

  fake_.setScript([](const FakeRequest&) { return FakeOnlineService::line("NOT OK: 999"); });
  EXPECT_EQ(postRaceResults(gSessionPlayers), -5);
  EXPECT_EQ(gOnlineResultsStatus, kResultsRefused);
  // ann is a reference, so this reads the player as the second posting left it.
  EXPECT_EQ(ann.rankRaised, 0);  // cleared for the new posting
}

TEST_F(ResultPostingTest, ATeamRaceSendsTeamsAndTheMembersTotals) {
  gSessionRaceParams.teamMode = 1;
  TeamManager manager(2, 8, 8);
  Team* blue = manager.addTeam("Blue", 4, 0);
  TeamMember* member = manager.addMember(&racers_[0], blue);
  ASSERT_NE(member, nullptr);
  member->addScore(30);
  gSessionPlayers[1].teamIndex = 1;
  fake_.setScript([](const FakeRequest&) { return FakeOnlineService::ok("tf=1"); });
  EXPECT_EQ(postRaceResults(gSessionPlayers), 1);
  const FakeRequest r = fake_.requests().at(0);
  // teamIndex counts from 0 and the field from 1, so index 1 goes out as 2.
  EXPECT_EQ(r.keys.at("team0"), "2");
  // The team member's total of 30 is sent, not the 10 points of the racer itself.
  EXPECT_EQ(r.keys.at("points0"), "30");
  // No place is sent for a racer in a team race.
  EXPECT_EQ(r.keys.count("place0"), 0u);
  EXPECT_EQ(r.keys.at("gametype"), "1");
}

TEST_F(ResultPostingTest, SelfTestsRunAgainstTheService) {
  fake_.setScript([](const FakeRequest& r) {
    if (r.path == "/web_verifyuser.cgi") {
      // A request without a user field is the e-mail login and gets cid 31. For the others the cid
      // is the name without its first letter, so t8 gets 8.
      const std::string who = r.keys.count("user") ? r.keys.at("user") : "mail";
      return FakeOnlineService::ok("cid=" + std::string(who == "mail" ? "31" : who.substr(1)) + "&key=secret-" + who);
    }
    return FakeOnlineService::ok("tf=2");
  });
  // The self tests report on standard output, so it is captured for the checks below.
  testing::internal::CaptureStdout();
  EXPECT_EQ(registrationSelfTest("me@example.invalid", "pw"), 1);
  MLpostningTest();
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("Registration ok.\n"), std::string::npos);
  EXPECT_NE(printed.find("Now sending this:\n"), std::string::npos);
  EXPECT_EQ(printed.find("secret-mail"), std::string::npos);  // the key never printed
  EXPECT_NE(printed.find("MLpostningTest: Something must have happened...\n"), std::string::npos);
  std::vector<FakeRequest> got = fake_.requests();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1].keys.at("world"), "HELLO");
  EXPECT_EQ(got[2].keys.at("cid0"), "31");
  // The key returned by the look-up is used in the posting, though it must not be printed.
  EXPECT_EQ(got[2].keys.at("key0"), "secret-mail");
  EXPECT_EQ(got[2].keys.at("points0"), "123");

  gOnlineSelfTestSettings.passwords[0] = "first";
  EXPECT_EQ(onlineResultsSelfTest(), 1);
  got = fake_.requests();
  // The fake keeps its earlier requests: the three from above, then nine more and the posting that
  // closes the run.
  ASSERT_EQ(got.size(), 3u + 9u + 1u);
  EXPECT_EQ(got[3].keys.at("user"), "t1");
  EXPECT_EQ(got[3].keys.at("password"), "first");
  const FakeRequest& post = got.back();
  EXPECT_EQ(post.keys.at("count"), "8");
  EXPECT_EQ(post.keys.at("world"), "TestVenue");
  EXPECT_EQ(post.keys.at("gametime"), "600");
  // Fields count from 0 and the test users from t1, so index 7 is t8 with cid 8.
  EXPECT_EQ(post.keys.at("cid7"), "8");
  EXPECT_EQ(post.keys.at("key7"), "secret-t8");
  EXPECT_EQ(post.keys.at("points7"), "14");
  EXPECT_EQ(post.keys.at("place7"), "8");
  // The self test posts a race of its own, so the session's order and venue must be in place again
  // when it returns.
  EXPECT_EQ(gRaceOrder, &racers_[0]);  // the session's race is back
  EXPECT_STREQ(gSessionRaceParams.venue, "Bear Junction");
}

}  // namespace

/*
 * Runs the login requests against a fake online service and checks both directions: the path and
 * fields that arrive there, and the globals, venue flags and high-score records filled from the
 * reply. A test sets a script that answers the requests after it, makes a login call and then
 * reads the stored state. That state outlives the call, so the fixture clears it between tests,
 * while a second call inside one test starts from what the first one left.
 */
#include "game/net/online_login_requests.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "game/net/country_table.h"
#include "game/net/online_endpoints.h"
#include "game/net/online_request.h"
#include "game/race/highscore_store.h"
#include "game/world/level_catalogue.h"
#include "tests/game/support/fake_online_service.h"

namespace {

using testing_online::FakeOnlineService;
using testing_online::FakeRequest;

class ClientLoginTest : public ::testing::Test {
 protected:
  // The country table has to be filled before a reply is read, since the tests expect a country
  // code to turn into an index of that table.
  void SetUp() override {
    initCountryTable();
    fake_.becomeTheService();
    ClearOnlineLogin();
  }
  // The world records are not cleared here: the test that fills them clears them at its own end.
  void TearDown() override {
    resetOnlineEndpoints();
    ClearOnlineLogin();
    for (VenueEntry& v : gVenueTable) v.enabled = 0;
    highScoreStore().personal.clear();
  }
  FakeOnlineService fake_;
};

TEST_F(ClientLoginTest, LoginStoresTheReplyAndSendsTheQueryInOrder) {
  fake_.setScript([](const FakeRequest&) {
    return FakeOnlineService::ok(
        "11A=4711&11B=KEY-abc&11C=31&11D=SEX1&11E=2&11F=web&11G=A1&11I=Hello%20there&"
        "13A0=5&13A1=3&13B1=Ridge&14B1=612345&14E1=2&14F1=me&13A2=-1&13A3=0");
  });
  int32_t id = 0;
  char key[kOnlineUserKeySize] = "old";
  EXPECT_EQ(ClientLogin("a&53E0=1", "p w", 1, 1, &id, key), 1);
  EXPECT_EQ(id, 4711);
  EXPECT_STREQ(key, "KEY-abc");
  EXPECT_EQ(gOnlineLoginValid, 1);
  EXPECT_EQ(gLocalCountryIndex, 0);  // "SEX1" held to "SEX", which is no country
  // Built from 11C (age), 11E (sex) and 11D (country), with the country already cut to three
  // letters.
  EXPECT_STREQ(gDemographicsText, "AGE=31 SEX=2 COUNTRY=SEX");
  EXPECT_STREQ(gLoginOrigin, "web");
  EXPECT_STREQ(gLoginMessage, "Hello there");
  for (int v = 0; v < kMaxExtLevels; ++v) {
    // 11G=A1 is read as hex digits with the highest bit first: A is 1010 and 1 is 0001, so
    // positions 0, 2 and 7 are on.
    const bool on = v == 0 || v == 2 || v == 7;
    EXPECT_EQ(gVenueTable[v].enabled, on ? 1 : 0) << v;
  }
  EXPECT_EQ(gVenueFlagsText[0], '\0');
  // Entry 1 of the reply makes this record: 13B1 names the venue and 14B1 carries the time.
  const StoredRecord* lap = highScoreStore().personal.getBestLapTime("Ridge");
  ASSERT_NE(lap, nullptr);

  const FakeRequest r = fake_.requests().at(0);
  EXPECT_EQ(r.path, "/cgi-bin/ClientLogin.cgi");
  // The order is checked as well as the content: 10F goes out between 10C and 10D, not in its
  // alphabetical place.
  const std::vector<std::string> order = {"1A", "1B", "1C", "1D", "1E", "10A", "10B", "10C", "10F", "10D", "10E", "game"};
  EXPECT_EQ(r.keyOrder, order);
  EXPECT_EQ(r.keys.at("10A"), "a&53E0=1");  // one name, not a second field
  EXPECT_EQ(r.keys.count("53E0"), 0u);
  EXPECT_EQ(r.keys.at("10B"), "p w");
  EXPECT_EQ(r.keys.at("game"), "2");
}

TEST_F(ClientLoginTest, RefusalResetsTheLoginAndLowerCaseFlagsEnableNothing) {
  // Set by hand so that the refusal has something to clear.
  gOnlineLoginValid = 1;
  fake_.setScript([](const FakeRequest&) { return FakeOnlineService::line("NOT OK: 002"); });
  int32_t id = 5;
  char key[kOnlineUserKeySize] = "old";
  // A refused login gives 10 plus the service's code: 002 becomes 12.
  EXPECT_EQ(ClientLogin("ann", "x", 0, 0, &id, key), 12);
  EXPECT_STREQ(key, "");
  EXPECT_EQ(gOnlineLoginValid, 0);
  EXPECT_STREQ(gDemographicsText, "AGE=0 SEX=0 COUNTRY=0");

  // The f in 11G would switch on the first four venues if it were read as 15. Lower-case letters
  // count as 0, as the hexDigitValue checks below show.
  fake_.setScript([](const FakeRequest&) { return FakeOnlineService::ok("11A=1&11D=SE&11G=f"); });
  EXPECT_EQ(ClientLogin("ann", "x", 0, 0, &id, key), 1);
  for (int v = 0; v < kMaxExtLevels; ++v) EXPECT_EQ(gVenueTable[v].enabled, 0) << v;
  EXPECT_EQ(gLocalCountryIndex, 202);
  // The reply has no 11C and no 11E, so age and sex read 0 while the country is still taken.
  EXPECT_STREQ(gDemographicsText, "AGE=0 SEX=0 COUNTRY=SE");

  // The page's form copies the message into the page's buffer.
  fake_.setScript([](const FakeRequest&) { return FakeOnlineService::ok("11A=9&11I=Hi"); });
  char message[8] = "zzz";
  // This form takes a text buffer and its size instead of the id and key, so the id is checked
  // through gOnlineUserId.
  EXPECT_EQ(ClientLogin("ann", "x", 0, 1, message, sizeof message), 1);
  EXPECT_STREQ(message, "Hi");
  EXPECT_EQ(gOnlineUserId, 9);
  EXPECT_EQ(hexDigitValue('a'), 0);
  EXPECT_EQ(hexDigitValue('F'), 15);
}

TEST_F(ClientLoginTest, ServerLoginStoresTheWorldRecords) {
  fake_.setScript([](const FakeRequest& r) {
    EXPECT_EQ(r.path, "/cgi-bin/ServerLogin.cgi");
    EXPECT_EQ(r.keys.at("20A"), "1");
    return FakeOnlineService::ok(
        "21A=3&22A0=0&22B0=Ridge&22D0=3&23A0=Bo&23B0=1234567&23F0=4&23G0=SWE&23H0=bo1&"
        "22A1=7&22A2=3&22B2=Ridge&23A2=Cy&23C2=450000&22A3=-1&22A4=0");
  });
  EXPECT_EQ(ServerLogin(), 1);
  EXPECT_EQ(gWorldRecordsOnline, 1);
  EXPECT_EQ(gOnlineLoginValid, 1);
  const StoredRecord* race = highScoreStore().world.getRaceTimeForLaps("Ridge", 3);
  ASSERT_NE(race, nullptr);
  // Times travel in ten-thousandths of a second: 23B0=1234567 becomes 123.4567.
  EXPECT_NEAR(race->time, 123.4567f, 1e-3f);
  EXPECT_STREQ(race->racerName, "Bo");
  EXPECT_STREQ(race->country, "SWE");
  const StoredRecord* lap = highScoreStore().world.getBestLapTime("Ridge");
  ASSERT_NE(lap, nullptr);
  // The lap time comes from 23C2, not from a 23B field: 450000 / 10000 = 45.
  EXPECT_NEAR(lap->time, 45.0f, 1e-3f);
  // The reply has no 23G2, so the country falls back to two dashes.
  EXPECT_STREQ(lap->country, "--");

  fake_.setScript([](const FakeRequest&) { return FakeOnlineService::line("NOT OK: 999"); });
  EXPECT_EQ(ServerLogin(), -5);
  // A failed login takes back the online mark that the successful one above had set.
  EXPECT_EQ(gWorldRecordsOnline, 0);
  highScoreStore().world.clear();
}

TEST_F(ClientLoginTest, VerifyUserReadsRankAndTitle) {
  fake_.setScript([](const FakeRequest&) { return FakeOnlineService::line("NOT OK: 001"); });
  int32_t id = 3, rank = 9, experience = 9;
  char key[kOnlineUserKeySize] = "k";
  char title[kOnlineTitleSize] = "t";
  // A refusal overwrites the caller's old values: the rank goes from 9 to 0 and the title becomes
  // a fixed text.
  EXPECT_EQ(verifyUser("t1", "pw", &id, key, &rank, &experience, title), 11);
  EXPECT_STREQ(title, "RANKING NOT ENABLED");
  EXPECT_EQ(rank, 0);
  fake_.setScript([](const FakeRequest&) {
    return FakeOnlineService::ok("cid=12&key=KK&rank=4&exp=300&title=Ace%20of%20the%20hills%20and%20more&country=ZW&venues=8");
  });
  EXPECT_EQ(verifyUser("t1", "pw", &id, key, &rank, &experience, title), 1);
  EXPECT_EQ(id, 12);
  EXPECT_STREQ(key, "KK");
  EXPECT_EQ(rank, 4);
  EXPECT_EQ(experience, 300);
  // One place of the buffer is needed for the closing NUL, so the title is cut to kOnlineTitleSize
  // - 1 characters.
  EXPECT_EQ(std::string(title), std::string("Ace of the hills and more").substr(0, kOnlineTitleSize - 1));
  EXPECT_EQ(gLocalCountryIndex, 236);
  // venues=8 is 1000 with the highest bit first, so venue 0 is on and venue 1 is off.
  EXPECT_EQ(gVenueTable[0].enabled, 1);
  EXPECT_EQ(gVenueTable[1].enabled, 0);
  EXPECT_EQ(fake_.requests().back().path, "/web_verifyuser.cgi");
}

}  // namespace

/*
 * Sends the older service requests to a fake service in one test and checks the result numbers,
 * the stored key and cid, and the paths and fields that arrived. classifyAliasReply is then tried
 * on bare texts; no request is involved there, so the endpoints are already reset by that point.
 */
#include "game/net/online_older_requests.h"

#include <gtest/gtest.h>

#include "game/net/online_endpoints.h"
#include "tests/game/support/fake_online_service.h"

namespace {

using testing_online::FakeOnlineService;
using testing_online::FakeRequest;

TEST(OnlineOlderRequestsTest, QueriesAndResults) {
  FakeOnlineService fake;
  fake.becomeTheService();
  fake.setScript([](const FakeRequest&) { return FakeOnlineService::ok("fname=A&lname=B&key=K1&cid=77"); });
  EXPECT_EQ(verifyUserByEmail("a@b.test", "pw&x=1"), 1);
  EXPECT_STREQ(gEmailLoginKey, "K1");
  EXPECT_STREQ(gEmailLoginCid, "77");
  FakeRequest r = fake.requests().back();
  EXPECT_EQ(r.path, "/web_verifyuser.cgi");
  EXPECT_EQ(r.keys.at("password"), "pw&x=1");
  // The & in the password must go out encoded, or it would split off a field of its own named x.
  EXPECT_EQ(r.keys.count("x"), 0u);

  fake.setScript([](const FakeRequest&) { return FakeOnlineService::line("NOT OK: 003"); });
  // Code 003 gives plain 2 here, not a login number such as 13.
  EXPECT_EQ(registerGameResult("count=2&nplayers=2"), 2);
  EXPECT_EQ(fake.requests().back().keys.at("nplayers"), "2");
  EXPECT_EQ(getRankTitles(5, "k y"), 2);
  EXPECT_EQ(fake.requests().back().keys.at("key"), "k y");
  fake.setScript([](const FakeRequest&) { return FakeOnlineService::line("OK: done"); });
  EXPECT_EQ(registerUserAlias("Al", "a@b.test"), 1);
  EXPECT_EQ(fake.requests().back().path, "/cgi-bin/register1.cgi");
  resetOnlineEndpoints();

  EXPECT_EQ(classifyAliasReply("INFO: exists"), 2);
  EXPECT_EQ(classifyAliasReply("ERROR: db"), -5);
  EXPECT_EQ(classifyAliasReply("OK: fine"), 1);
  EXPECT_EQ(classifyAliasReply("what"), -6);
  EXPECT_EQ(classifyAliasReply(nullptr), -4);
}

}  // namespace

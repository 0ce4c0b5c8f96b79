/*
 * Tests the way of one request from the query text to the classified reply. The first tests post
 * to a fake service and check the bytes sent, the choice of proxy, the treatment of odd replies
 * and the time limit. The later ones need no connection: they feed reply texts straight to the
 * line reader, the classifier, the field list and the form coding. Those tests use no fixture,
 * while the posting ones share global game settings and endpoints that have to be put back.
 */
#include "game/net/online_request.h"

#include <chrono>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "game/net/online_endpoints.h"
#include "game/settings/game_settings.h"
#include "tests/game/support/fake_online_service.h"

namespace {

using testing_online::FakeAnswer;
using testing_online::FakeOnlineService;
using testing_online::FakeRequest;

class OnlineRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The proxy settings are part of the global game settings, so the whole struct is kept for
    // TearDown. The tests then start from no proxy, with an empty proxy name and port.
    saved_ = gGameSettings;
    gGameSettings.network_enableproxy = 0;
    gGameSettings.network_proxy[0] = '\0';
    gGameSettings.network_port[0] = '\0';
    fake_.becomeTheService();
  }
  void TearDown() override {
    gGameSettings = saved_;
    resetOnlineEndpoints();
  }
  // The fake's port is asked for at run time, so the expected host text has to be put together
  // from it.
  std::string serviceName() const { return "127.0.0.1:" + std::to_string(fake_.port()); }

  FakeOnlineService fake_;
  GameSettings saved_;
};

TEST_F(OnlineRequestTest, PostSendsTheLinesAndReadsTheScrambledReply) {
  fake_.setScript([](const FakeRequest&) { return FakeOnlineService::ok("1A=7&name=Ann%20B"); });
  const char* reply = postOnlineRequest("/cgi-bin/ClientLogin.cgi?1A=2&2A=x%26y&a=b");
  ASSERT_NE(reply, nullptr);
  // The fields come back readable behind "OK: " but still in their form coding: %20 stays, and
  // decoding is left to the field parser. The line ends with a=b.
  EXPECT_STREQ(reply, "OK: 1A=7&name=Ann%20B&a=b");

  const auto requests = fake_.requests();
  ASSERT_EQ(requests.size(), 1u);
  const FakeRequest& r = requests[0];
  // The request's lines end in a bare line feed, without the CR usual in HTTP.
  EXPECT_TRUE(r.lineFeedsOnly);
  // The full URL is sent even though no proxy is in use.
  EXPECT_EQ(r.requestLine, "POST http://" + serviceName() + "/cgi-bin/ClientLogin.cgi HTTP/1.0");
  const std::vector<std::string> expected = {"Accept: */*",
                                             "Accept-Language: sv",
                                             "Content-type: application/x-www-form-urlencoded",
                                             "Accept-encoding: gzip, deflate",
                                             "User-Agent: Korvax",
                                             "Host: " + serviceName(),
                                             "Content-Length: " + std::to_string(r.body.size()),
                                             "Proxy-Connection: close",
                                             "Pragma: No-Cache"};
  // Compares the whole list, so an added, missing or reordered header line fails too.
  EXPECT_EQ(r.headerLines, expected);
  ASSERT_TRUE(r.queryReadable);
  EXPECT_EQ(r.query, "1A=2&2A=x%26y&a=b");
  // The query above keeps %26; the split fields are decoded after splitting, so the & stays inside
  // the value.
  EXPECT_EQ(r.keys.at("2A"), "x&y");

  // Without '?': no path and the 16 characters of an empty text form.
  fake_.setScript([](const FakeRequest&) { return FakeOnlineService::line("NOT OK: 002"); });
  EXPECT_STREQ(postOnlineRequest("nothing"), "NOT OK: 002");
  const FakeRequest empty = fake_.requests().back();
  EXPECT_EQ(empty.requestLine, "POST http://" + serviceName() + " HTTP/1.0");
  EXPECT_EQ(empty.body.size(), 5u + 16u);
  EXPECT_TRUE(empty.queryReadable);
  EXPECT_EQ(empty.query, "");
}

TEST_F(OnlineRequestTest, ProxySettingsChooseTheEndpoint) {
  fake_.setScript([](const FakeRequest&) { return FakeOnlineService::line("NOT OK: 004"); });
  // Through the proxy with an empty proxy host: the service host, on the proxy port.
  OnlineEndpoints endpoints = onlineEndpoints();
  endpoints.service.port = 9;  // nothing there: only the proxy port reaches the fake
  setOnlineEndpoints(endpoints);
  gGameSettings.network_enableproxy = 1;
  std::snprintf(gGameSettings.network_port, sizeof gGameSettings.network_port, "%u", fake_.port());
  EXPECT_STREQ(postOnlineRequest("/p.cgi?a=1"), "NOT OK: 004");
  ASSERT_EQ(fake_.requestCount(), 1u);
  EXPECT_EQ(fake_.requests()[0].requestLine, "POST http://127.0.0.1:9/p.cgi HTTP/1.0");  // the absolute URL

  // A named proxy host.
  std::snprintf(gGameSettings.network_proxy, sizeof gGameSettings.network_proxy, "127.0.0.1");
  // The service port is still 9 here, so the fake is reached only if the proxy's host and port are
  // both used.
  EXPECT_STREQ(postOnlineRequest("/q.cgi?b=2"), "NOT OK: 004");
  EXPECT_EQ(fake_.requestCount(), 2u);

  // A proxy port below 1025 other than 80 becomes 80, where the fake is not.
  std::snprintf(gGameSettings.network_port, sizeof gGameSettings.network_port, "1024");
  // The reply is not checked, since it depends on what, if anything, listens on port 80 of this
  // machine. A count still at 2 shows that the fake got nothing.
  postOnlineRequest("/r.cgi?c=3");
  EXPECT_EQ(fake_.requestCount(), 2u);
}

TEST_F(OnlineRequestTest, RepliesOfEveryKind) {
  // The last two cases differ: a data= text that cannot be read back becomes the unreadable error,
  // while a line without a closing line feed is handed on as it came. An ERROR line and a 404 both
  // count as no reply.
  const struct {
    FakeAnswer answer;
    const char* expected;  // nullptr: no reply
  } cases[] = {
      {FakeOnlineService::line("NOT OK: 999 gone"), "NOT OK: 999 gone"},
      {FakeOnlineService::line("OK: plain&x=1"), "OK: plain&x=1"},  // no data=: unchanged
      {FakeOnlineService::line("ERROR: database"), nullptr},
      {FakeAnswer{"HTTP/1.0 404 Not Found\n\nError 404\n", 0, false, true}, nullptr},
      {FakeOnlineService::line("OK: data=IIIIIIIIIIIIIvIIab&a=b"), kOnlineErrorUnreadableReply},
      {FakeAnswer{"HTTP/1.0 200 OK\n\nOK: data=cut-in-the-middle", 0, false, true}, "OK: data=cut-in-the-middle"},
  };
  for (const auto& c : cases) {
    // The script holds a reference to c, so it is set anew for each case before the request goes
    // out.
    fake_.setScript([&](const FakeRequest&) { return c.answer; });
    const char* reply = postOnlineRequest("/x.cgi?k=v");
    if (c.expected == nullptr) {
      EXPECT_EQ(reply, nullptr) << c.answer.bytes;
    } else {
      ASSERT_NE(reply, nullptr) << c.answer.bytes;
      EXPECT_STREQ(reply, c.expected);
    }
  }
  // More than the receive buffer holds: only what fits is read.
  FakeAnswer huge = FakeOnlineService::line("OK: " + std::string(100000, 'z'));
  fake_.setScript([&](const FakeRequest&) { return huge; });
  const char* reply = postOnlineRequest("/x.cgi?k=v");
  ASSERT_NE(reply, nullptr);
  EXPECT_LT(std::strlen(reply), kOnlineReceiveBufferSize);
  // The lower bound shows that a long reply is cut rather than dropped: of the 100000 letters more
  // than 80000 must arrive.
  EXPECT_GT(std::strlen(reply), 80000u);
}

TEST(OnlineReplyLine, PlainTextThatWouldBreakTheLineIsUnreadable) {
  // What the scrambled fields read back to must stay one line: a line feed or a NUL in them would end
  // the line or cut its fields short.
  const struct {
    // A std::string with a given length, because one case has a NUL inside: "a=1\0b=2" is 7
    // characters, and a plain literal would end after the third.
    std::string fields;
    std::string expected;
  } cases[] = {
      {"a=1&b=2", "OK: a=1&b=2&a=b"},
      {"a=1\nb=2", kOnlineErrorUnreadableReply},
      {std::string("a=1\0b=2", 7), kOnlineErrorUnreadableReply},
      {"a=1\n", kOnlineErrorUnreadableReply},
  };
  for (const auto& c : cases) {
    const std::string sent = FakeOnlineService::ok(c.fields).bytes;
    std::string line;
    // Reading succeeds even when the fields are unreadable. The line then holds the error text, so
    // a caller has to look at the line and not only at the result.
    ASSERT_TRUE(readOnlineReplyLine(sent, &line)) << sent;
    EXPECT_EQ(line, c.expected) << sent;
    EXPECT_EQ(line.find('\n'), std::string::npos);
  }
}

TEST_F(OnlineRequestTest, SilentOrLateServiceGivesNoReplyAfterFiveSeconds) {
  FakeAnswer silent;
  silent.silent = true;
  fake_.setScript([&](const FakeRequest&) { return silent; });
  const auto started = std::chrono::steady_clock::now();
  const char* reply = postOnlineRequest("/x.cgi?k=v");
  const auto elapsed = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(reply, nullptr);
  // The lower bound proves that the whole wait was used; the upper one leaves about four seconds
  // for a loaded machine.
  EXPECT_GE(elapsed, std::chrono::milliseconds(5000));
  EXPECT_LT(elapsed, std::chrono::seconds(9));
  EXPECT_EQ(classifyOnlineReply(reply, true, 0, nullptr), kOnlineResultNoReply);
  // Outside a login a missing reply gives back the third argument: 0 here, -4 in the next test.
  EXPECT_EQ(classifyOnlineReply(reply, false, 0, nullptr), 0);
}

TEST(OnlineReplyTest, ClassificationFollowsTheFirstCharacters) {
  // A login adds the service's code to 10, so 003 gives 13, and a missing or malformed code gives
  // 10. Other requests give 2 for each of these. 999 is apart from both and gives -5 either way.
  const struct {
    const char* reply;
    int32_t login;
    int32_t other;
  } cases[] = {
      {"NOT OK: 999", -5, -5},      {"NOT OK: 003", 13, 2}, {"NOT OK: 001", 11, 2}, {"NOT OK", 10, 2},
      {"NOT OK: 00x", 10, 2},       {"Error 404", -6, -6},  {"ERROR: Unknown host", -6, -6},
      {"OK: a=1&a=b", 1, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(classifyOnlineReply(c.reply, true, 0, nullptr), c.login) << c.reply;
    EXPECT_EQ(classifyOnlineReply(c.reply, false, 0, nullptr), c.other) << c.reply;
  }
  EXPECT_EQ(classifyOnlineReply(nullptr, false, -4, nullptr), -4);
  // The parsed fields are handed out when a pointer for them is passed, and the caller then has to
  // free them.
  OnlineReplyField* fields = nullptr;
  EXPECT_EQ(classifyOnlineReply("OK: id=42&a=b", true, 0, &fields), 1);
  // The reply says id and the look-up ID: names match without regard to case.
  EXPECT_EQ(replyIntValue(fields, "ID", 0), 42);
  freeReplyFields(fields);
}

TEST(OnlineReplyTest, FieldsParseAndRead) {
  OnlineReplyField* list = parseReplyFields("x=1&y=&z");
  ASSERT_NE(list, nullptr);
  // The list starts with a node of empty name and value, so the real fields begin at list->next.
  EXPECT_EQ(list->name, "");
  EXPECT_EQ(list->value, "");
  std::vector<std::pair<std::string, std::string>> got;
  for (const OnlineReplyField* n = list->next; n != nullptr; n = n->next) got.emplace_back(n->name, n->value);
  const std::vector<std::pair<std::string, std::string>> expected = {{"x", "1"}, {"y", ""}, {"z", ""}};
  EXPECT_EQ(got, expected);
  // y is present but empty and reads as 0; the fallback 7 is for names that are missing, like q in
  // the next check.
  EXPECT_EQ(replyIntValue(list, "y", 7), 0);
  EXPECT_EQ(replyIntValue(list, "q", 7), 7);
  EXPECT_STREQ(replyText(list, "X", "d"), "1");
  EXPECT_STREQ(replyText(list, "q", "d"), "d");
  freeReplyFields(list);

  const std::string text = "13A4=77&13A5=9999999999&n=a%20b&v=1=2&long" + std::string(30, 'n') + "=" +
                           std::string(20000, 'v');
  list = parseReplyFields(text.c_str());
  EXPECT_EQ(replyIndexedIntValue(list, "13A", 4, -1), 77);
  EXPECT_EQ(replyIndexedIntValue(list, "13A", 5, -1), 2147483647);  // held to 32 bits
  EXPECT_EQ(replyIndexedIntValue(list, "13A", 6, -1), -1);
  // The index is part of the name looked up: the reply has n but no n0.
  EXPECT_STREQ(replyIndexedText(list, "n", 0, "none"), "none");
  EXPECT_STREQ(replyText(list, "n", ""), "a b");
  EXPECT_STREQ(replyText(list, "v", ""), "2");  // a second '=' starts the value anew
  const OnlineReplyField* last = list;
  while (last->next != nullptr) last = last->next;
  // The last field was sent with a name of 34 letters and a value of 20000; both are cut to their
  // limits instead of being refused.
  EXPECT_EQ(last->name.size(), kReplyFieldNameLimit);
  EXPECT_EQ(last->value.size(), kReplyFieldValueLimit);
  freeReplyFields(list);

  // Passing nullptr starts a new list, so this result must be kept. The later calls add to the
  // list they are given.
  list = appendReplyField(nullptr, "a", "1");
  appendReplyField(list, "b", "2");
  EXPECT_STREQ(findReplyField(list, "B"), "2");
  EXPECT_EQ(findReplyField(list, "c"), nullptr);
  appendReplyField(list, "C", "3");  // a field added after a look-up is found too
  appendReplyField(list, "c", "4");  // the first of a name wins
  EXPECT_STREQ(findReplyField(list, "c"), "3");
  freeReplyFields(list);
  EXPECT_EQ(parseReplyFields(nullptr), nullptr);
}

TEST(OnlineReplyTest, FormTextCoding) {
  EXPECT_EQ(urlEncode("a b/c"), "a%20b%2Fc");
  EXPECT_EQ(urlEncode("\n"), "%0A");
  // The byte E5 is escaped while Z and 9 pass. Z is no hex digit, so the C++ escape in the literal
  // ends after E5.
  EXPECT_EQ(urlEncode("\xE5Z9"), "%E5Z9");
  EXPECT_EQ(urlEncode("a&53E0=1"), "a%2653E0%3D1");
  // %4a is J, a plus is a blank, and a percent sign with nothing behind it stays.
  EXPECT_EQ(urlDecode("%4a+%"), "J %");
  EXPECT_EQ(urlDecode("ab%4"), "ab@");  // one digit left: it is the high one
  // Characters that are no hex digits count as 0, so %zz becomes a NUL. The expected text needs
  // its length given, or it would end at that NUL.
  EXPECT_EQ(urlDecode("%zz!"), std::string("\0!", 2));
  EXPECT_EQ(urlDecode(urlEncode("any text & more = 100%").c_str()), "any text & more = 100%");
}

}  // namespace

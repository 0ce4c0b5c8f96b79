/*
 * Drives a ChatTranslator through its mode cycle and through whole translate() calls answered by a
 * FakeTranslationPage. translate() works in place: the caller's array holds the line on entry, and
 * the translation or a failure text on return. The fixture makes the fake page the translation
 * host before each test, the page records what is posted, and a script set on it decides its
 * reply. The last test checks the form body alone, with no page involved.
 */
#include "game/net/chat_translator.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "game/net/online_endpoints.h"
#include "platform/tcp.h"
#include "tests/game/support/fake_translation_page.h"

namespace {

using testing_online::FakeTranslationPage;
using testing_online::TranslationPost;

class ChatTranslatorTest : public ::testing::Test {
 protected:
  void SetUp() override { page_.becomeTheTranslationHost(); }
  // The endpoints are shared by the whole program, so a test that left them changed, as the one
  // with the closed port does, would misdirect the tests after it.
  void TearDown() override { resetOnlineEndpoints(); }

  FakeTranslationPage page_;
  ChatTranslator translator_;
};

TEST(ChatTranslatorModes, CycleThroughThePairsAndHoldBuffersOnlyWhileOn) {
  ChatTranslator t;
  EXPECT_STREQ(t.modeText(), "Translation mode: Off");
  EXPECT_EQ(t.languagePair(true), nullptr);
  EXPECT_EQ(t.requestBuffer, nullptr);
  t.nextMode();
  EXPECT_EQ(t.getMode(), 1);
  ASSERT_NE(t.requestBuffer, nullptr);
  ASSERT_NE(t.replyBuffer, nullptr);
  EXPECT_STREQ(t.modeText(), "Translation mode: English <-> French");
  EXPECT_STREQ(t.languagePair(true), "en_fr");
  EXPECT_STREQ(t.languagePair(false), "fr_en");
  char* kept = t.requestBuffer.get();
  t.setMode(7);  // from one pair to another: the buffers stay
  EXPECT_EQ(t.requestBuffer.get(), kept);
  EXPECT_STREQ(t.modeText(), "Translation mode: German <-> English");
  EXPECT_STREQ(t.languagePair(true), "de_en");
  EXPECT_STREQ(t.languagePair(false), "en_de");
  // Three steps from 7 reach 10, the last mode of the cycle; the fourth wraps to 0, which also
  // releases both buffers.
  for (int i = 0; i < 3; ++i) t.nextMode();
  EXPECT_EQ(t.getMode(), 10);
  EXPECT_STREQ(t.modeText(), "Translation mode: Spanish <-> English");
  t.nextMode();
  EXPECT_EQ(t.getMode(), 0);
  EXPECT_EQ(t.requestBuffer, nullptr);
  EXPECT_EQ(t.replyBuffer, nullptr);
  // A mode outside the cycle is not rejected: it has the fallback text and no language pair, and
  // the next step leads to 0, not 43.
  t.setMode(42);
  EXPECT_STREQ(t.modeText(), "Translation mode: Unknown (should never happen)");
  EXPECT_EQ(t.languagePair(false), nullptr);
  t.nextMode();
  EXPECT_EQ(t.getMode(), 0);
}

TEST_F(ChatTranslatorTest, ModeOffLeavesTheTextAndSendsNothing) {
  char text[32] = "hello there";
  // Off counts as success, so a true result does not tell a caller that the line was translated.
  EXPECT_TRUE(translator_.translate(true, text));
  EXPECT_STREQ(text, "hello there");
  EXPECT_TRUE(page_.posts().empty());
}

TEST_F(ChatTranslatorTest, IncomingLineInFrenchModeIsPostedWithTheReversePair) {
  // Mode 6 has fr_en as its own pair, so an incoming line (first argument false) goes out as
  // en_fr. The fake page puts the pair it received in front of the text, which makes the direction
  // visible in the result.
  translator_.setMode(6);
  char text[64] = "hello there";
  EXPECT_TRUE(translator_.translate(false, text));
  EXPECT_STREQ(text, "<en_fr> hello there");
  const auto posts = page_.posts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].requestLine, "POST /translate.dyn HTTP/1.1");
  EXPECT_EQ(posts[0].body, "lp=en_fr&urltext=hello+there");
  bool lengthSeen = false;
  for (const std::string& line : posts[0].headerLines) {
    // The announced length must equal the body's byte count, here 28 for
    // "lp=en_fr&urltext=hello+there".
    if (line == "Content-Length: " + std::to_string(posts[0].body.size())) lengthSeen = true;
    EXPECT_EQ(line.find('\r'), std::string::npos);
  }
  EXPECT_TRUE(lengthSeen);

  // An outgoing line uses the mode's own pair.
  std::strcpy(text, "salut");
  EXPECT_TRUE(translator_.translate(true, text));
  EXPECT_STREQ(text, "<fr_en> salut");
}

TEST_F(ChatTranslatorTest, PagesWithoutATranslatedLineFail) {
  translator_.setMode(1);
  const std::string cases[] = {
      FakeTranslationPage::answer("<textarea name=\"q\">\n</textarea>\n</html>\n"),  // an empty text area
      FakeTranslationPage::answer("<html>no form here</html>\n"),
      FakeTranslationPage::answer("<p>x</p>\n<textarea name=\"q\">"),  // the text area is the last line
      "",                                                             // nothing at all
  };
  for (const std::string& reply : cases) {
    // The reply is captured by value because page_ belongs to the fixture and keeps its script
    // longer than the local array of cases lives.
    page_.setScript([reply](const TranslationPost&) { return reply; });
    char text[64] = "hello";
    EXPECT_FALSE(translator_.translate(true, text)) << reply;
    EXPECT_STREQ(text, "(Translation failed)") << reply;
  }
}

TEST_F(ChatTranslatorTest, AMissingServiceFailsAndASmallBufferGetsACutLine) {
  translator_.setMode(2);
  char text[16] = "hello";
  page_.setScript([](const TranslationPost&) {
    return FakeTranslationPage::pageWithTranslation(std::string(5000, 'x') + "tail");
  });
  // The reply holds 5004 characters and the array 16, so 15 and the terminator fit. Cutting a
  // translation is not a failure.
  EXPECT_TRUE(translator_.translate(true, text, sizeof text));
  EXPECT_EQ(std::string(text), std::string(15, 'x'));
  // Even the failure text is cut to the buffer.
  char tiny[8] = "hi";
  page_.setScript([](const TranslationPost&) { return FakeTranslationPage::answer("nothing\n"); });
  EXPECT_FALSE(translator_.translate(true, tiny));
  EXPECT_STREQ(tiny, "(Transl");

  // A port nobody listens on.
  platform::TcpSocket closed;
  // Listening on port 0 lets the system pick a free port. Its number has to be read while the
  // socket is open; closing the socket then leaves a port that refuses the connection.
  ASSERT_TRUE(platform::tcpCreate(&closed));
  ASSERT_TRUE(platform::tcpListen(&closed, {0x7F000001u, 0}, 1));
  OnlineEndpoints endpoints = onlineEndpoints();
  endpoints.translation.port = platform::tcpLocalEndpoint(&closed).port;
  platform::tcpClose(&closed);
  setOnlineEndpoints(endpoints);
  std::strcpy(text, "hello");
  EXPECT_FALSE(translator_.translate(true, text));
  EXPECT_STREQ(text, "(Translation fa");
}

TEST_F(ChatTranslatorTest, ALineCannotAddFormFields) {
  translator_.setMode(3);
  // Sent raw, the '&' would end the urltext field and start a second lp field. The page's decoded
  // pair and text show that the line arrived as one value.
  char text[64] = "a&lp=xx_yy b+c%";
  EXPECT_TRUE(translator_.translate(true, text));
  const auto posts = page_.posts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].pair, "en_it");
  EXPECT_EQ(posts[0].text, "a&lp=xx_yy b+c%");
  EXPECT_STREQ(text, "<en_it> a&lp=xx_yy b+c%");
}

TEST(ChatTranslatorBody, IsCutToItsLimitNeverInsideAnEscape) {
  EXPECT_EQ(translationFormBody("en_de", "Guten Tag!"), "lp=en_de&urltext=Guten+Tag%21");
  // The fillers cover plain characters, three-byte escapes and a mix. An escape that does not fit
  // whole is left out, so a body may end up to two bytes below the limit.
  for (const char* filler : {"x", "&", "x&"}) {
    std::string text;
    while (text.size() < 300) text += filler;
    const std::string body = translationFormBody("en_fr", text.c_str());
    EXPECT_LE(body.size(), static_cast<size_t>(kTranslationBodyMax)) << filler;
    EXPECT_GE(body.size(), static_cast<size_t>(kTranslationBodyMax - 2)) << filler;
    // Only the last escape can be cut. It takes three bytes from its '%', so that position plus 3
    // may not pass the end.
    const size_t percent = body.rfind('%');
    if (percent != std::string::npos) {
      EXPECT_LE(percent + 3, body.size()) << filler;
    }
  }
}

}  // namespace

// The chat lines: the wrapper's breaks (line feeds, blanks, hard cuts, the width bound), the typed
// line's trimming, echo and flood guard, received lines in arrival order with unconnected senders
// dropped, and the text cleaner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/frontend/menu_widgets.h"
#include "game/frontend/results_table.h"
#include "game/frontend/text_controls.h"
#include "game/net/chat_lines.h"
#include "game/net/lobby_flags.h"
#include "game/race/hud/message_lines.h"
#include "game/racer/session_player.h"
#include "game/settings/game_settings.h"
#include "game/shell/frame_clock.h"
#include "tests/game/frontend/front_end_fixture.h"

namespace {

// The pieces WrapChatText leaves, each from its start up to the next.
std::vector<std::string> wrap(const char* source, int32_t lines, int32_t width, std::string* changed = nullptr) {
  // The wrapper writes into its text, turning line feeds into blanks, so it gets a writable copy;
  // the + 1 brings the terminating null along.
  std::vector<char> text(source, source + std::strlen(source) + 1);
  // Every start is preset to the non-null address 1, so an unused entry reads as null only if the
  // wrapper itself wrote null there.
  std::vector<char*> starts(static_cast<size_t>(lines), reinterpret_cast<char*>(1));
  WrapChatText(lines, width, text.data(), starts.data());
  std::vector<std::string> pieces;
  for (int32_t i = 0; i < lines && starts[i] != nullptr; ++i) {
    // The wrapper puts no terminator between pieces: a piece ends where the next one starts, and
    // the last one at the end of the text. The bound is tested first, so the entry past the array
    // is not read.
    const char* end = (i + 1 < lines && starts[i + 1] != nullptr) ? starts[i + 1] : starts[i] + std::strlen(starts[i]);
    pieces.emplace_back(static_cast<const char*>(starts[i]), end);
  }
  // The loop above stops at the first null, so this also catches a start set after a null one.
  for (int32_t i = static_cast<int32_t>(pieces.size()); i < lines; ++i) EXPECT_EQ(starts[i], nullptr) << i;
  if (changed != nullptr) *changed = text.data();
  return pieces;
}

using Pieces = std::vector<std::string>;

TEST(WrapChatText, Breaks) {
  struct Case {
    const char* text;
    int32_t lines;
    int32_t width;
    Pieces pieces;
  };
  // The blank that causes a break stays at the end of its piece, so the pieces joined give the
  // text back. In "hello world again" at width 10 the first ten characters are "hello worl"; their
  // last blank ends "hello ", and the same step on "world agai" ends "world ".
  const Case cases[] = {
      {"abcdefghij", 5, 10, {"abcdefghij"}},                 // exactly w, no blank
      {"abc def gh", 5, 10, {"abc def gh"}},                 // exactly w with blanks
      {"abcdefghijk", 5, 10, {"abcdefghij", "k"}},           // w + 1 without a blank: a hard cut
      {"hello world again", 5, 10, {"hello ", "world ", "again"}},
      {"abcdefghijklmnopqrstuvwxy", 2, 10, {"abcdefghij", "klmnopqrstuvwxy"}},  // the last holds the rest
      {"a b", 5, 1, {"a", " ", "b"}},
      {"abc", 5, 0, {"a", "b", "c"}},    // a width below 1 counts as 1
      {"abc", 5, -7, {"a", "b", "c"}},
      {"", 5, 10, {""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wrap(c.text, c.lines, c.width), c.pieces) << '"' << c.text << "\" width " << c.width;
  }
}

TEST(WrapChatText, LineFeedBreaksAndBecomesABlank) {
  std::string after;
  // The first ten characters hold a line feed at index 3 and a blank at index 9. The line feed
  // wins, although the longer piece would also have fitted.
  EXPECT_EQ(wrap("abc\ndefgh ijklmn", 5, 10, &after), (Pieces{"abc ", "defgh ", "ijklmn"}));
  EXPECT_EQ(after, "abc defgh ijklmn");
  // A line feed past the width is not taken for this line.
  EXPECT_EQ(wrap("abcdefghijkl\nm", 5, 10, &after), (Pieces{"abcdefghij", "kl ", "m"}));
  // The line feed at index 12 lies outside the first ten characters. It becomes a blank only when
  // the second piece reaches it.
  EXPECT_EQ(after, "abcdefghijkl m");
}

TEST(WrapChatText, TheTwoLineSplitAndTheSample) {
  char first[86];
  char second[86];
  const std::string words = "one two three four five six seven eight nine ten eleven";  // 55 characters
  // The width is 46 less the length of the name: 46 - 3 = 43 here, and 46 - 16 = 30 for the last
  // name below. The words up to "eight " take 40 characters, and "nine " would make 45.
  SplitChatTextTwoLines(words.c_str(), "Bob", first, second);                  // width 43
  EXPECT_STREQ(first, "one two three four five six seven eight ");
  EXPECT_STREQ(second, "nine ten eleven");
  SplitChatTextTwoLines("short", "Bob", first, second);
  EXPECT_STREQ(first, "short");
  // A text that fits on one line must still write the second buffer, which holds the previous
  // split's text at this point.
  EXPECT_STREQ(second, "");
  SplitChatTextTwoLines(std::string(50, 'x').c_str(), "NameOfSixteenChr", first, second);  // width 30
  EXPECT_EQ(std::string(first), std::string(30, 'x'));
  EXPECT_EQ(std::string(second), std::string(20, 'x'));

  char pieces[4][33];
  const int32_t n = WrapChatTextTest(pieces);
  ASSERT_GE(n, 1);
  std::string joined;
  for (int32_t i = 0; i < n; ++i) {
    // The pieces before the last keep to 9 characters. The last takes whatever is left, so only
    // its 33-byte buffer bounds it.
    EXPECT_LE(std::strlen(pieces[i]), i + 1 < n ? 9u : 32u) << i;
    joined += pieces[i];
  }
  EXPECT_EQ(joined.substr(0, 5), "Fresh");
}

TEST(ReplaceUnprintableChars, BlanksControlAndHighCharacters) {
  // The literal is split after \x01 because a hex escape takes every hex digit that follows, and
  // the "a" would become part of it. The line feed, 0x7f, 0x80, 0xdc, 0xdf and 0xfc are kept;
  // 0x01, 0x81, 0xe9, 0x1f and the tab become blanks.
  char text[] = "\x01" "a\nb\x7f\x80\x81\xdc\xdf\xfc\xe9\x1f\t";
  ReplaceUnprintableChars(text);
  EXPECT_STREQ(text, " a\nb\x7f\x80 \xdc\xdf\xfc   ");
  ReplaceUnprintableChars(nullptr);
}

class ChatLines : public front_end_test::FrontEndFixture {
 protected:
  void SetUp() override {
    FrontEndFixture::SetUp();
    // A fatal assertion returns only from the function it stands in, so the base set-up's failure
    // has to be asked for here.
    if (HasFatalFailure()) return;
    // The fixture owns both controls; the lobby globals only point to them.
    terminal_ = new ScrollTextTerminal(0, 0, 592, 96, 1, 1, 0, 0, 0, 0);
    entry_ = new EditControl(0, 100, 592, 14, 1);
    gLobbyChatList = terminal_;
    gLobbyChatEntry = entry_;
    gLobbyTimers = LobbyTimers{};
    gFrameTime = 10.0f;
    gGameSettings = GameSettings{};
    std::snprintf(gGameSettings.player_name, sizeof gGameSettings.player_name, "%s", "Ann");
    gOwnSessionSlot = 2;
    gReceivedChat = ReceivedChat{};
    for (SessionPlayer& p : gSessionPlayers) p = SessionPlayer{};
  }
  void TearDown() override {
    // The globals are cleared before the controls are deleted, so they do not point to freed
    // objects.
    gLobbyChatList = nullptr;
    gLobbyChatEntry = nullptr;
    delete terminal_;
    delete entry_;
    gLobbyTimers = LobbyTimers{};  // the flood guard set here would hold a later case's first line back
    gGameSettings = GameSettings{};
    gReceivedChat = ReceivedChat{};
    for (SessionPlayer& p : gSessionPlayers) p = SessionPlayer{};
    FrontEndFixture::TearDown();
  }
  std::vector<std::string> shown() const {
    std::vector<std::string> lines;
    for (int16_t i = 0; i < terminal_->lineCount; ++i) lines.emplace_back(terminal_->GetLine(i)->text());
    return lines;
  }
  ScrollTextTerminal* terminal_ = nullptr;
  EditControl* entry_ = nullptr;
};

TEST_F(ChatLines, TypedLineIsTrimmedEchoedAndFloodGuarded) {
  entry_->SetText("   ab   ");
  SendTypedChatLine();
  EXPECT_EQ(shown(), (std::vector<std::string>{" Ann> ab"}));
  EXPECT_EQ(terminal_->GetLine(0)->color, &gSlotColours[2]);
  EXPECT_STREQ(entry_->Text(), "");
  // The guard holds the frame time from which the next line may go out: 10 + 1 = 11.
  EXPECT_FLOAT_EQ(gLobbyTimers.chatFloodGuard, 11.0f);

  // Within the second: neither sent nor cleared.
  gFrameTime = 10.9f;
  entry_->SetText("again");
  SendTypedChatLine();
  EXPECT_EQ(shown().size(), 1u);
  EXPECT_STREQ(entry_->Text(), "again");

  // A frame time equal to the guard is already late enough. This line moves the guard to 12.
  gFrameTime = 11.0f;
  SendTypedChatLine();
  EXPECT_EQ(shown().back(), " Ann> again");
  EXPECT_STREQ(entry_->Text(), "");

  // Only blanks: the edit line is cleared, nothing shown, the guard untouched.
  gFrameTime = 11.1f;
  entry_->SetText("      ");
  SendTypedChatLine();
  EXPECT_EQ(shown().size(), 2u);
  EXPECT_STREQ(entry_->Text(), "");
  // The guard still runs until 12 at frame time 11.1, yet the blank line was cleared, so blanks
  // are dealt with before the guard is asked. Had the line counted as sent, the guard would be
  // 12.1.
  EXPECT_FLOAT_EQ(gLobbyTimers.chatFloodGuard, 12.0f);
}

TEST_F(ChatLines, EchoWrapsToTheWidthLeftByTheName) {
  // A 16-character name leaves 30; a longer one is shown cut to 16 and leaves 30 as well.
  for (const char* name : {"Sixteen_Letters_", "Twenty_Letters_Name_"}) {
    terminal_->Clear();
    // Both passes run at the same frame time, so the guard left by the first name would hold back
    // the second name's line.
    gLobbyTimers.chatFloodGuard = 0.0f;
    std::snprintf(gGameSettings.player_name, sizeof gGameSettings.player_name, "%s", name);
    entry_->SetText(std::string(40, 'z').c_str());
    SendTypedChatLine();
    const std::string prefix = " " + std::string(name, 16) + "> ";
    // The 40 characters have no blank and are cut hard at 30, leaving 10. Each piece is shown with
    // the name in front.
    EXPECT_EQ(shown(), (std::vector<std::string>{prefix + std::string(30, 'z'), prefix + std::string(10, 'z')}))
        << name;
  }
}

TEST_F(ChatLines, ReceivedLinesInArrivalOrderFromConnectedSlots) {
  auto queue = [](int16_t slot, const char* name, const char* text) {
    ReceivedChatLine& line = gReceivedChat.lines[gReceivedChat.count++];
    line.senderSlot = slot;
    // The name is copied without a terminator, so one that fills the field has none. Shorter names
    // end at the zeros left by the reset in SetUp.
    std::memcpy(line.senderName, name, std::min(std::strlen(name), sizeof line.senderName));
    std::snprintf(line.text, sizeof line.text, "%s", text);
  };
  // Slots 1 and 3 are the only ones connected. Slot 4 stands for a sender who has left, and -1 for
  // one without a slot, which must not be used as an index.
  gSessionPlayers[1].connected = 1;
  gSessionPlayers[3].connected = 1;
  queue(1, "Bo", "first");
  queue(4, "Gone", "dropped");
  queue(-1, "unknown", "dropped too");
  queue(3, "AVeryLongSenderNa", std::string(35, 'q').c_str());  // 17 characters, unterminated
  ShowReceivedChatLines();
  EXPECT_EQ(shown(), (std::vector<std::string>{" Bo> first", " AVeryLongSenderN> " + std::string(30, 'q'),
                                               " AVeryLongSenderN> " + std::string(5, 'q')}));
  EXPECT_EQ(terminal_->GetLine(0)->color, &gSlotColours[1]);
  EXPECT_EQ(terminal_->GetLine(1)->color, &gSlotColours[3]);
  // The dropped lines leave the queue too, so a second call would not meet them again.
  EXPECT_EQ(gReceivedChat.count, 0);
}

}  // namespace

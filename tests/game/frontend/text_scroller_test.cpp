// The credits scroller: loading (lead-in, line ends, cuts and limits), the scroll with its pause at
// the end of the text, restart; and the paged message panel.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/frontend/menu_state.h"
#include "game/frontend/text_scroller.h"
#include "game/shell/frame_clock.h"
#include "tests/game/frontend/front_end_fixture.h"

namespace {

using front_end_test::FrontEndFixture;

// Loads a scroller from memory by pointer and length, without a file. The text may be a temporary
// that is gone once this returns, so the scroller has to keep its own copy of the lines for the
// tests to read.
std::unique_ptr<TextScroller> loaded(const std::string& text) {
  auto scroller = std::make_unique<TextScroller>();
  scroller->loadTextFrom(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return scroller;
}

TEST(CreditsText, LinesFollowThirtyEmptyLeadInLines) {
  struct Case {
    const char* what;
    std::string text;
    int32_t count;
  };
  // Each count is 30 lead-in lines plus the text's own: a line end after the last line adds none,
  // while an empty line inside counts, so 30 + 3 = 33.
  const Case cases[] = {
      {"five lines", "one\r\ntwo\r\nthree\r\nfour\r\nfive", 35},
      {"five lines, the last one ended", "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\n", 35},
      {"an empty line inside", "one\r\n\r\nthree", 33},
      {"nothing", "", 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto scroller = loaded(c.text);
    EXPECT_EQ(scroller->lineCount, c.count);
    for (int i = 0; i < 30; ++i) EXPECT_STREQ(scroller->lines[i], "");
  }
  auto five = loaded("one\r\ntwo\r\nthree\r\nfour\r\nfive");
  EXPECT_STREQ(five->lines[30], "one");
  EXPECT_STREQ(five->lines[34], "five");
}

TEST(CreditsText, LongLinesAreCutAndLinesPastTheLimitDropped) {
  auto wide = loaded(std::string(70, 'x') + "\r\nnext");
  // The seven characters past 63 are dropped, not wrapped: the next line of the text still lands
  // at index 31.
  EXPECT_EQ(std::string(wide->lines[30]), std::string(63, 'x'));
  EXPECT_STREQ(wide->lines[31], "next");

  std::string many;
  for (int i = 0; i < 600; ++i) many += "line " + std::to_string(i) + "\r\n";
  auto full = loaded(many);
  EXPECT_EQ(full->lineCount, kScrollerLines);
  EXPECT_STREQ(full->lines[kScrollerLines - 1], "line 481");
}

// The port and the scroll state are globals rather than members of the scroller, so each test
// starts them afresh and gives the port back before the front end goes. The clock is a global too,
// and only the tests move it.
class Scroller : public FrontEndFixture {
 protected:
  void SetUp() override {
    FrontEndFixture::SetUp();
    if (HasFatalFailure()) return;
    createControlTextPort(&gScrollerTextPort, 640 / 2 - 240, 100, 512, 440);
    gScrollerState = ScrollerState{};
    gFrameTime = 100.0f;
  }
  void TearDown() override {
    releaseControlTextPort(&gScrollerTextPort);
    FrontEndFixture::TearDown();
  }

  // Draws frames of 1/30 s until `seconds` have passed.
  void drawFor(TextScroller& scroller, float seconds) {
    // Adding a half rounds to the nearest frame, so a product a hair below a whole number does not
    // lose one: 4.9 seconds give 147 frames.
    const int frames = static_cast<int>(seconds * 30.0f + 0.5f);
    for (int i = 0; i < frames; ++i) {
      gFrameTime += 1.0f / 30.0f;
      scroller.draw();
    }
  }
};

TEST_F(Scroller, FiveLinesPauseFiveSecondsAtOffset22ThenScrollOn) {
  auto scroller = loaded("one\r\ntwo\r\nthree\r\nfour\r\nfive");
  // The first draw sets the starting point: nothing has scrolled yet, and the port made at y 100
  // is moved to 125.
  scroller->draw();
  EXPECT_EQ(gScrollerState.lineOffset, 0);
  EXPECT_EQ(gScrollerTextPort.screenY, 125);

  int frames = 0;
  // The frame limit ends the loop if the pause never comes, and the assertion after it then fails.
  while (!gScrollerState.paused && frames < 1000) {
    gFrameTime += 1.0f / 30.0f;
    scroller->draw();
    ++frames;
  }
  ASSERT_EQ(gScrollerState.paused, 1);
  EXPECT_EQ(gScrollerState.lineOffset, 22);
  // 22 lines of 8 pixels at 28 pixels a second take 176 / 28 = 6.29 seconds, about 189 frames; the
  // tolerance is three frames.
  EXPECT_NEAR(frames / 30.0f, 22 * 8 / 28.0f, 0.1f);
  const int32_t stoodAt = gScrollerState.pixelPosition;

  // 4.9 and then 0.2 seconds put the five-second mark between the two checks.
  drawFor(*scroller, 4.9f);
  EXPECT_EQ(gScrollerState.paused, 1);
  EXPECT_EQ(gScrollerState.pixelPosition, stoodAt);
  drawFor(*scroller, 0.2f);
  EXPECT_EQ(gScrollerState.paused, 0);
  const int32_t resumedAt = gScrollerState.pixelPosition;
  // The time spent paused must not be made up in one jump. About 0.1 second of scrolling, some 3
  // pixels, may already have passed since the pause ended.
  EXPECT_NEAR(resumedAt, stoodAt, 4) << "on from where it stood";
  drawFor(*scroller, 1.0f);
  EXPECT_NEAR(gScrollerState.pixelPosition, resumedAt + 28, 1);
  // Between whole lines the port itself moves up by the pixels left over, which makes the scroll
  // smooth.
  EXPECT_EQ(gScrollerTextPort.screenY, 125 - gScrollerState.pixelOffset);

  scroller->restart();
  scroller->draw();
  EXPECT_EQ(gScrollerState.lineOffset, 0);
  EXPECT_EQ(gScrollerState.paused, 0);
  EXPECT_EQ(gScrollerState.atEnd, 0);
}

TEST_F(Scroller, WithoutACreditsFileItScrollsBlank) {
  createTextScroller();  // no folder is current
  createTextScroller();  // the one before goes
  ASSERT_NE(gTextScroller, nullptr);
  // Only the empty lead-in is there, yet it scrolls like any text.
  EXPECT_EQ(gTextScroller->lineCount, 30);
  drawFor(*gTextScroller, 2.0f);
  EXPECT_GT(gScrollerState.pixelPosition, 0);
  deleteTextScroller();
  EXPECT_EQ(gTextScroller, nullptr);
}

TEST_F(Scroller, PanelPagesLinesAndGroups) {
  TextScroller scroller;
  scroller.addPanelLine("before any page");  // ignored
  scroller.addPanelPage("no separators");     // ignored
  scroller.addPanelPage("one;2");             // ignored
  // A page needs two separators, for title, row and column.
  scroller.addPanelPage("Title;3;4");
  ASSERT_EQ(scroller.pageCount, 1);
  EXPECT_STREQ(scroller.pages[0].title, "Title");
  EXPECT_EQ(scroller.pages[0].row, 3);
  EXPECT_EQ(scroller.pages[0].column, 4);
  EXPECT_EQ(scroller.pages[0].group, 0);
  scroller.addPanelLine(std::string(60, 'l').c_str());
  EXPECT_EQ(std::string(scroller.pages[0].lines[0]), std::string(51, 'l'));
  for (int i = 0; i < 25; ++i) scroller.addPanelLine("x");
  // One long line and 25 short ones make 26, of which 20 are kept.
  EXPECT_EQ(scroller.pages[0].lineCount, 20);

  scroller.newPanelGroup();
  for (int i = 0; i < 40; ++i) scroller.addPanelPage("p;0;0");
  // One page and 40 more would be 41; adding stops at 29 without an error.
  EXPECT_EQ(scroller.pageCount, 29);
  EXPECT_EQ(scroller.pages[1].group, 1);

  // A step goes to the first page of the next group, here page 1, and from the last group back to
  // page 0.
  scroller.stepPanelGroup(1);
  EXPECT_EQ(scroller.currentPage, 1);
  scroller.stepPanelGroup(1);
  EXPECT_EQ(scroller.currentPage, 0);

  // The drawing routines that nothing calls: the panel's port sits at screen width / 2 - 128.
  scroller.drawPanel(&gScrollerTextPort, 128, false);
  EXPECT_EQ(gScrollerTextPort.screenX, 640 / 2 - 128);
  scroller.drawPanelReveal(&gScrollerTextPort, 10.5f, 10.0f);
  EXPECT_EQ(gScrollerTextPort.screenX, 640 / 2 - 128);
  // Half of the one-second reveal has passed at 10.5, so it is not finished; at 11.0 it is.
  EXPECT_FALSE(scroller.revealLine(&gScrollerTextPort, "hello", 2, 10.5f, 10.0f, 1.0f));
  EXPECT_TRUE(scroller.revealLine(&gScrollerTextPort, "hello", 2, 11.0f, 10.0f, 1.0f));
  EXPECT_TRUE(scroller.revealLineOut(&gScrollerTextPort, "hello", 2, 12.0f, 10.0f, 1.0f));
  EXPECT_EQ(gErrorCode, 0);
}

}  // namespace

// Text ports: creation checks, the character buffers (printing, line feeds, scrolling), number formats
// and the glyph drawing of the software and picture paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/draw2d/font8x7.h"
#include "engine/base/memory.h"
#include "engine/draw2d/text_port.h"
#include "engine/base/vram.h"
#include "tests/engine/support/two_d_fixture.h"

namespace {

class TextPortTest : public two_d_test::TwoDTest {
 protected:
  void SetUp() override {
    TwoDTest::SetUp();
    if (HasFatalFailure()) return;
    vram_ = qvu_VRAMRecord{};
    vram_.baseAddress = frame_.data();
    vram_.width = kFrameWidth;
    vram_.height = kFrameHeight;
    vram_.rowBytes = kFrameWidth * 2;
    vram_.depth = 16;
  }
  void TearDown() override {
    qv_ClearError();
    for (qv_TextPort* p : {&port_, &other_}) {
      if (p->state == qvu_kTextPortCreated) qvu_LLTReleaseTextPort(p);
    }
    TwoDTest::TearDown();
  }

  // Initialises and creates a port of the given size and mode at (x, y); it becomes current.
  bool make(qv_TextPort& p, int16_t width, int16_t height, int16_t mode = 0, int16_t x = 0, int16_t y = 0) {
    if (!qvu_LLTInitTextPort(&p)) return false;
    p.width = width;
    p.height = height;
    p.textMode = mode;
    p.screenX = x;
    p.screenY = y;
    p.vram = &vram_;
    if (!qvu_LLTNewTextPort(&p)) return false;
    qvu_LLTSetCurrentTextPort(&p);
    return gErrorCode == 0;
  }

  // The text of one row of the output buffer.
  std::string row(const qv_TextPort& p, int32_t r) const {
    const uint8_t* b = p.buffers[p.bufferIndex] + r * p.columns;
    return std::string(reinterpret_cast<const char*>(b), static_cast<size_t>(p.columns));
  }
  // The first n characters of the output buffer's row.
  std::string start(const qv_TextPort& p, int32_t r, size_t n) const { return row(p, r).substr(0, n); }

  static constexpr int32_t kFrameWidth = 64;
  static constexpr int32_t kFrameHeight = 32;
  std::vector<uint16_t> frame_ = std::vector<uint16_t>(kFrameWidth * kFrameHeight, 0);
  qvu_VRAMRecord vram_{};
  qv_TextPort port_{};
  qv_TextPort other_{};
};

TEST_F(TextPortTest, CreationSizesTheGrid) {
  ASSERT_TRUE(make(port_, 240, 80));
  EXPECT_EQ(port_.columns, 30);
  EXPECT_EQ(port_.rows, 10);
  EXPECT_EQ(port_.pixelWidth, 240);
  EXPECT_EQ(port_.pixelHeight, 80);
  EXPECT_EQ(port_.usesPict, 1) << "every kind but software draws through a picture";
  EXPECT_EQ(port_.pict.state, qvu_kPictCreated);
  EXPECT_EQ(port_.pict.palette[0].alpha, 0) << "the background entry is transparent";
  EXPECT_EQ(port_.pict.palette[1].red, 255 * 256);
  EXPECT_EQ(row(port_, 0), std::string(30, ' '));
  EXPECT_EQ(port_.buffers[1], port_.buffers[0] + 300);

  ASSERT_TRUE(make(other_, 40, 2, 1));
  EXPECT_EQ(other_.pixelWidth, 360);
  EXPECT_EQ(other_.pixelHeight, 16);
  EXPECT_EQ(other_.columns, 40);
  EXPECT_EQ(other_.rows, 2);
}

TEST_F(TextPortTest, CreationChecks) {
  struct Case {
    const char* name;
    void (*prepare)(qv_TextPort&);
    int16_t code;
  };
  const Case cases[] = {
      {"not initialised", [](qv_TextPort& p) { p.state = 0; }, qvu_LLTTextPortWasntInitialized},
      {"no display record", [](qv_TextPort& p) { p.vram = nullptr; }, qvu_LLTMissingVRAMPtr},
      {"no width", [](qv_TextPort& p) { p.width = -1; }, qvu_LLTMissingTextWidth},
      {"no height", [](qv_TextPort& p) { p.height = -1; }, qvu_LLTMissingTextHeight},
      {"text mode 2", [](qv_TextPort& p) { p.textMode = 2; }, qvu_LLTillegalTextMode},
      {"narrower than a cell", [](qv_TextPort& p) { p.width = 7; }, qvu_LLTMissingTextWidth},
      {"no rows", [](qv_TextPort& p) { p.height = 0; }, qvu_LLTMissingTextHeight},
      {"more pixels than fit", [](qv_TextPort& p) {
         p.textMode = 1;
         p.width = 4000;
       }, qvu_LLTMissingTextWidth},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qv_TextPort p{};
    ASSERT_TRUE(qvu_LLTInitTextPort(&p));
    p.width = 80;
    p.height = 16;
    p.vram = &vram_;
    c.prepare(p);
    EXPECT_FALSE(qvu_LLTNewTextPort(&p));
    EXPECT_EQ(takeCode(), c.code);
    EXPECT_NE(p.state, qvu_kTextPortCreated);
  }
}

TEST_F(TextPortTest, FailedAllocationIsReportedAndLeavesThePortUncreated) {
  ASSERT_TRUE(qvu_LLTInitTextPort(&port_));
  port_.width = 80;
  port_.height = 16;
  port_.vram = &vram_;
  for (int32_t failing = 1; failing <= 3; ++failing) {
    SCOPED_TRACE(failing);
    qv_FailAllocationAfter(failing);
    EXPECT_FALSE(qvu_LLTNewTextPort(&port_));
    qv_FailAllocationAfter(0);
    EXPECT_EQ(takeCode(), qv_OutOfMemory);
    EXPECT_EQ(port_.state, qvu_kTextPortInitialised);
  }
  EXPECT_TRUE(qvu_LLTNewTextPort(&port_));
}

TEST_F(TextPortTest, PrintingWrapsAndScrollsAtTheLastRow) {
  ASSERT_TRUE(make(port_, 32, 24));  // 4 x 3
  qvu_LLTPrintString("abcdefgh");
  EXPECT_EQ(row(port_, 0), "abcd");
  EXPECT_EQ(row(port_, 1), "efgh");
  EXPECT_EQ(port_.cursorCol, 0);
  EXPECT_EQ(port_.cursorRow, 2);
  qvu_LLTPrintString("ijkl");  // a whole last row scrolls once
  EXPECT_EQ(row(port_, 0), "efgh");
  EXPECT_EQ(row(port_, 1), "ijkl");
  EXPECT_EQ(row(port_, 2), "    ");
  EXPECT_EQ(port_.cursorCol, 0);
  EXPECT_EQ(port_.cursorRow, 2);
}

TEST_F(TextPortTest, LineFeedsMoveDownAndScrollButStoreNothing) {
  ASSERT_TRUE(make(port_, 32, 24));
  qvu_LLTPrintString("ab\ncd\n\n");
  EXPECT_EQ(row(port_, 0), "cd  ");
  EXPECT_EQ(row(port_, 1), "    ");
  EXPECT_EQ(row(port_, 2), "    ");
  EXPECT_EQ(port_.cursorRow, 2);
  EXPECT_EQ(port_.cursorCol, 0);
  qvu_LLTPrintChar('z');
  qvu_LLTPrintChar(10);
  EXPECT_EQ(row(port_, 1), "z   ");
  for (int r = 0; r < 3; ++r) EXPECT_EQ(row(port_, r).find('\n'), std::string::npos);
}

TEST_F(TextPortTest, NumberFormats) {
  ASSERT_TRUE(make(port_, 256, 16));  // 32 x 2
  struct Case {
    const char* name;
    void (*print)();
    const char* text;
  };
  const Case cases[] = {
      {"negative, width 3", [] { qvu_LLTPrintNumber(-5, 3); }, "-005"},
      {"longer than the width", [] { qvu_LLTPrintNumber(1234, 2); }, " 34"},
      {"zero, own width", [] { qvu_LLTPrintUnsigned(0, static_cast<int16_t>(0xFFFF)); }, "0"},
      {"largest unsigned, own width", [] { qvu_LLTPrintUnsigned(4294967295u, -1); }, "4294967295"},
      {"smallest signed, own width", [] { qvu_LLTPrintNumber(INT32_MIN, -1); }, "-2147483648"},
      {"width 0", [] { qvu_LLTPrintUnsigned(77, 0); }, ""},
      {"width above 31", [] { qvu_LLTPrintUnsigned(7, 40); }, "0000000000000000000000000000007"},
      {"hex with sign column", [] { qvu_LLTPrintHex(-255, 3); }, "-0FF"},
      {"hex, 8 digits raw", [] { qvu_LLTPrintHex(-1, 8); }, "FFFFFFFF"},
      {"true", [] { qvu_LLTPrintBool(true); }, " TRUE"},
      {"false", [] { qvu_LLTPrintBool(false); }, "FALSE"},
      {"quarter turn", [] { qvu_LLTPrintAngle(0x4000); }, " 090"},
      {"half turn", [] { qvu_LLTPrintAngle(0x8000); }, "-179"},
      {"minus a quarter turn", [] { qvu_LLTPrintAngle(0xC000); }, "-089"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qvu_LLTClearTextPort();
    c.print();
    const std::string text = c.text;
    EXPECT_EQ(start(port_, 0, text.size() + 1), text + " ");
    EXPECT_EQ(port_.cursorCol, static_cast<int16_t>(text.size()));
  }
  EXPECT_EQ(gErrorCode, 0);
}

TEST_F(TextPortTest, HexTableRows) {
  ASSERT_TRUE(make(port_, 160, 24));  // 20 x 3
  const int32_t values[4] = {0x1A, -1, 0x12345678, 0};
  qvu_LLTPrintHexTable(values, 2, 2);
  EXPECT_EQ(row(port_, 0), "0000001A FFFFFFFF   ");
  EXPECT_EQ(row(port_, 1), "12345678 00000000   ");
  EXPECT_EQ(port_.cursorRow, 2);
}

TEST_F(TextPortTest, CursorPositionsOutsideTheGridAreRefused) {
  ASSERT_TRUE(make(port_, 240, 80));  // 30 x 10
  qvu_LLTSetCursorPos(4, 5);
  struct Case {
    int16_t column, row, code;
  };
  const Case cases[] = {{0, 18, qvu_LLTTextRowsOverflow},
                        {30, 0, qvu_LLTTextColumnsOverflow},
                        {-1, 0, qvu_LLTTextColumnsOverflow},
                        {0, -1, qvu_LLTTextRowsOverflow}};
  for (const Case& c : cases) {
    qvu_LLTSetCursorPos(c.column, c.row);
    EXPECT_EQ(takeCode(), c.code) << c.column << ", " << c.row;
    EXPECT_EQ(port_.cursorCol, 4);
    EXPECT_EQ(port_.cursorRow, 5);
  }
  qvu_LLTSetCursorPos(29, 9);
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_EQ(port_.cursorCol, 29);
}

TEST_F(TextPortTest, ClearRowBlanksFromTheCursorWithoutScrolling) {
  ASSERT_TRUE(make(port_, 32, 16));  // 4 x 2
  qvu_LLTPrintString("abcdefg");
  qvu_LLTSetCursorPos(2, 1);
  qvu_LLTClearRow();
  EXPECT_EQ(row(port_, 0), "abcd");
  EXPECT_EQ(row(port_, 1), "ef  ");
  EXPECT_EQ(port_.cursorCol, 2);
  EXPECT_EQ(port_.cursorRow, 1);
  qvu_LLTSetCursorPos(1, 0);
  qvu_LLTClearRow();
  EXPECT_EQ(row(port_, 0), "a   ");
  EXPECT_EQ(row(port_, 1), " f  ") << "a row's worth from the cursor reaches into the next row";
}

TEST_F(TextPortTest, OutputNeedsACurrentCreatedPort) {
  qvu_LLTPrintChar('a');
  EXPECT_EQ(takeCode(), qvu_LLTNoCurrentTextPort);
  ASSERT_TRUE(make(port_, 32, 16));
  ASSERT_TRUE(qvu_LLTReleaseTextPort(&port_));
  EXPECT_EQ(qvu_LLTGetCurrentTextPort(), nullptr);
  qvu_LLTPrintNumber(1, 1);
  EXPECT_EQ(takeCode(), qvu_LLTNoCurrentTextPort);
  qvu_LLTSetCurrentTextPort(&port_);
  EXPECT_EQ(takeCode(), qvu_LLTTextPortWasnNewed);
  EXPECT_FALSE(qvu_LLTReleaseTextPort(&port_));
  EXPECT_EQ(takeCode(), qvu_LLTTextPortWasnNewed);
}

TEST_F(TextPortTest, OpenGLRedrawEmptiesTheOutputBufferAndSwapsBuffers) {
  ASSERT_TRUE(make(port_, 32, 16));
  qvu_LLTPrintString("hi");
  uint8_t* first = port_.buffers[0];
  ASSERT_TRUE(qvu_LLTRedrawTextPort());
  EXPECT_EQ(port_.bufferIndex, 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(first), 8), std::string(8, ' '));
  qvu_LLTPrintChar('x');
  EXPECT_EQ(port_.buffers[1][2], 'x') << "the cursor carries over to the other buffer";
}

// The software back end draws glyphs straight into a 16-bit frame buffer.
class SoftTextPortTest : public TextPortTest {
 protected:
  int16_t rendererKind() const override { return qv_kRendererSoftware; }

  uint16_t pixel(int32_t x, int32_t y) const { return frame_[static_cast<size_t>(y) * kFrameWidth + x]; }
  // Whether pixel (x, y) of the cell at (cellX, cellY) holds the foreground.
  bool lit(int32_t cellX, int32_t cellY, int32_t x, int32_t y) const { return pixel(cellX + x, cellY + y) == kWhite; }

  // The glyph of 'A' drawn in its cell at (cellX, cellY) and the pixel ring around the cell: white where
  // the glyph is set, the port's black where a set pixel is next to it (the strokes' edge, which reaches
  // one pixel left of and above the cell), `ground` elsewhere (the eighth row included).
  void expectGlyphA(int32_t cellX, int32_t cellY, uint16_t ground) const {
    const uint8_t* glyph = qvu_GetFontGlyph('A');
    auto on = [glyph](int32_t x, int32_t y) {
      return x >= 0 && x < 8 && y >= 0 && y < 7 && glyph[qvu_FontPixelOffset(x, y)] == 0xFF;
    };
    for (int32_t y = -1; y < 9; ++y) {
      for (int32_t x = -1; x < 9; ++x) {
        if (cellX + x < 0 || cellY + y < 0 || cellX + x >= kFrameWidth || cellY + y >= kFrameHeight) continue;
        bool edge = false;
        for (int32_t dy = -1; dy <= 1; ++dy) {
          for (int32_t dx = -1; dx <= 1; ++dx) edge = edge || on(x + dx, y + dy);
        }
        EXPECT_EQ(pixel(cellX + x, cellY + y), on(x, y) ? kWhite : edge ? uint16_t{0} : ground) << x << ", " << y;
      }
    }
  }

  static constexpr uint16_t kWhite = 0x7FFF;
};

TEST_F(SoftTextPortTest, RedrawDrawsChangedCellsOnly) {
  ASSERT_TRUE(make(port_, 32, 16, 0, 8, 4));
  EXPECT_EQ(port_.usesPict, 0);
  qvu_LLTPrintString("A");
  ASSERT_TRUE(qvu_LLTRedrawTextPort());
  expectGlyphA(8, 4, 0);
  EXPECT_EQ(pixel(0, 0), 0) << "outside the port nothing is written";

  // Without new output nothing is drawn again: a pixel changed behind the port's back stays.
  frame_[5 * kFrameWidth + 10] = 0x1234;
  ASSERT_TRUE(qvu_LLTRedrawTextPort());
  ASSERT_TRUE(qvu_LLTRedrawTextPort());
  EXPECT_EQ(pixel(10, 5), 0x1234);
}

TEST_F(SoftTextPortTest, GlyphlessCharactersDrawNothingOnSixteenBits) {
  ASSERT_TRUE(make(port_, 32, 16));
  qvu_LLTPrintChar(200);
  qvu_LLTPrintChar(31);
  ASSERT_TRUE(qvu_LLTRedrawTextPort());
  for (uint16_t p : frame_) ASSERT_EQ(p, 0);
}

TEST_F(SoftTextPortTest, CellsOutsideTheFrameBufferAreClipped) {
  ASSERT_TRUE(make(port_, 64, 16, 0, 60, 28));  // reaches past the 64 x 32 frame buffer
  qvu_LLTPrintString("HH");
  ASSERT_TRUE(qvu_LLTRedrawTextPort());
  EXPECT_TRUE(lit(60, 28, 0, 0)) << "the visible corner of the first H is drawn";
}

// Clearing and printing draw no ground: what lies behind the port (a scene of 0x1234 here, unlike the
// port's black) shows between the glyphs, as under OpenGL; only the strokes' one-pixel edge takes the
// port's black, so that light letters read over a light scene.
TEST_F(SoftTextPortTest, ClearAndRedrawLeaveWhatLiesBehindThePortInSight) {
  std::fill(frame_.begin(), frame_.end(), uint16_t{0x1234});
  ASSERT_TRUE(make(port_, 32, 16, 0, 8, 4));
  qv_ResetTestBackEnd();
  qvu_LLTClearTextPort();
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_EQ(qv_TestBackEnd().count(qv_BackEndOp::DrawRect), 0) << "no rectangle is filled";
  EXPECT_EQ(std::count(frame_.begin(), frame_.end(), uint16_t{0x1234}), kFrameWidth * kFrameHeight);
  qvu_LLTPrintString("A");
  ASSERT_TRUE(qvu_LLTRedrawTextPort());
  expectGlyphA(8, 4, 0x1234);
}

// Back ends that draw through the port's picture: glyph bytes are written as palette indexes, then
// the picture goes to the back end (which, for Direct3D, reports that it is not included).
// The engine starts under OpenGL (the Direct3D kind cannot start) and the kind is switched after.
class PictTextPortTest : public TextPortTest {
 protected:
  void SetUp() override {
    TextPortTest::SetUp();
    qv_AppPrefs.rendererKind = qv_kRendererDirect3D;
  }
  void TearDown() override {
    qv_AppPrefs.rendererKind = qv_kRendererOpenGL;
    TextPortTest::TearDown();
  }
};

TEST_F(PictTextPortTest, GlyphsGoIntoThePictureAndGlyphlessCellsAreBlank) {
  ASSERT_TRUE(make(port_, 24, 8));  // 3 x 1
  ASSERT_EQ(port_.usesPict, 1);
  std::memset(port_.pict.bitmap, 1, 24 * 8);  // everything foreground first
  qvu_LLTPrintChar('A');
  qvu_LLTPrintChar(250);
  EXPECT_FALSE(qvu_LLTRedrawTextPort());
  EXPECT_EQ(takeCode(), qv_Direct3DSourceWasntIncluded);
  const uint8_t* glyph = qvu_GetFontGlyph('A');
  for (int32_t y = 0; y < 7; ++y) {
    for (int32_t x = 0; x < 8; ++x) {
      EXPECT_EQ(port_.pict.bitmap[y * 24 + x], glyph[qvu_FontPixelOffset(x, y)] == 0xFF ? 1 : 0) << x << ", " << y;
      EXPECT_EQ(port_.pict.bitmap[y * 24 + 8 + x], 0) << "no glyph: blank";
    }
  }
  EXPECT_EQ(port_.pict.bitmap[7 * 24], 1) << "the eighth row is never drawn";
  EXPECT_EQ(port_.pict.bitmap[16], 1) << "an unchanged cell is not drawn";
}

}  // namespace

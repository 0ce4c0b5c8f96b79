// Pictures without GL: creation checks, each back end's preparation, software drawing (clipped) and
// release.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/draw2d/picture.h"
#include "engine/base/vram.h"
#include "tests/engine/support/two_d_fixture.h"

namespace {

// Follows a picture from a producer's buffers through creation, drawing and release. fill() plays
// the producer, qvu_NewPict checks the fields and prepares the palette for the current back end,
// and qvu_DrawPict needs a picture that has passed it. PictureTest covers the checks and the
// OpenGL and Direct3D palettes; SoftPictureTest reuses it with the software back end and reads the
// drawn pixels from a small frame buffer. Until creation succeeds the bitmap and palette stay with
// the producer, so tests and TearDown free them.
class PictureTest : public two_d_test::TwoDTest {
 protected:
  void TearDown() override {
    qv_ClearError();
    // The release has to come first and leave both pointers null, because the frees below run
    // whether or not the picture was created.
    if (pict_.state == qvu_kPictCreated) qvu_ReleasePict(&pict_);
    std::free(pict_.bitmap);  // whatever a failed creation left with the producer
    std::free(pict_.palette);
    TwoDTest::TearDown();
  }

  // Fills an initialised picture the way a producer does: an 8-bit bitmap whose pixel (x, y) is
  // x + width × y, and a palette whose entry i is (i, 2i, 3i) in 8-bit channels.
  void fill(int32_t width, int32_t height, int32_t colours = 16) {
    // A failed ASSERT here leaves only fill(); the calling test goes on.
    ASSERT_TRUE(qvu_InitPict(&pict_));
    pict_.width = width;
    pict_.height = height;
    pict_.rowBytes = width;
    pict_.depth = 8;
    // Allocated with malloc because the tests and TearDown give it back with std::free.
    pict_.bitmap = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(width) * height));
    // The index wraps after 255. A 4 x 4 picture uses 0 to 15, which just fits the default 16
    // colours.
    for (int32_t i = 0; i < width * height; ++i) pict_.bitmap[i] = static_cast<uint8_t>(i);
    pict_.bitmapSize = width * height;
    pict_.palette = static_cast<qvu_PaletteEntry*>(std::calloc(colours, sizeof(qvu_PaletteEntry)));
    for (int32_t i = 0; i < colours; ++i) {
      // Multiplying by 256 puts the 8-bit value in the high byte: entry 7 is 0x0700, 0x0E00,
      // 0x1500. In large palettes the products wrap at 16 bits, for blue from entry 86 on.
      pict_.palette[i] = qvu_PaletteEntry{static_cast<uint16_t>(i * 256), static_cast<uint16_t>(2 * i * 256),
                                          static_cast<uint16_t>(3 * i * 256), 0xFFFF};
    }
    pict_.colorCount = colours;
  }

  qvu_Pict pict_{};
};

TEST_F(PictureTest, CreationChecksInOrder) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, since the lambdas in the table capture nothing.
    void (*spoil)(qvu_Pict&);
    int16_t code;
  };
  const Case cases[] = {
      {"not initialised", [](qvu_Pict& p) { p.state = 0; }, qvu_PictWasntInitialized},
      {"no bitmap", [](qvu_Pict& p) { std::free(p.bitmap), p.bitmap = nullptr; }, qvu_MissingPictBitmap},
      {"no width", [](qvu_Pict& p) { p.width = -1; }, qvu_MissingOrIllegalPictWidth},
      {"no height", [](qvu_Pict& p) { p.height = -1; }, qvu_MissingOrIllegalPictHeight},
      {"no row bytes", [](qvu_Pict& p) { p.rowBytes = -1; }, qvu_MissingOrIllegalPictRowBytes},
      {"no palette, even at 16 bits",
       [](qvu_Pict& p) {
         p.depth = 16;
         std::free(p.palette), p.palette = nullptr;
       },
       qvu_MissingPictPalette},
      {"no colours", [](qvu_Pict& p) { p.colorCount = 0; }, qvu_MissingPictNumColorsPalette},
      {"transparent without index", [](qvu_Pict& p) { p.transparent = 1; }, qvu_MissingPictTranspaColor},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fill(4, 4);
    c.spoil(pict_);
    EXPECT_FALSE(qvu_NewPict(&pict_));
    EXPECT_EQ(takeCode(), c.code);
    EXPECT_NE(pict_.state, qvu_kPictCreated);
    // A refused creation has not taken the buffers, so they are freed here, and the reset below
    // keeps TearDown from freeing them again.
    std::free(pict_.bitmap);
    std::free(pict_.palette);
    pict_ = qvu_Pict{};
  }
  EXPECT_FALSE(qvu_NewPict(nullptr));
  EXPECT_EQ(takeCode(), qv_NILPointerInParameter);
}

TEST_F(PictureTest, OpenGLPreparationMakesTheTransparentEntryClearAndKeepsThePalette) {
  fill(4, 4);
  pict_.transparent = 1;
  pict_.transparentIndex = 5;
  ASSERT_TRUE(qvu_NewPict(&pict_));
  EXPECT_EQ(pict_.state, qvu_kPictCreated);
  EXPECT_EQ(pict_.palette[5].alpha, 0);
  EXPECT_EQ(pict_.palette[4].alpha, 0xFFFF);
  // OpenGL uses the palette itself as the private one, so both pointers name one block.
  EXPECT_EQ(pict_.privatePalette, pict_.palette);
  ASSERT_TRUE(qvu_ReleasePict(&pict_));  // the shared palette is freed once
  EXPECT_EQ(pict_.state, 0);
  EXPECT_EQ(pict_.palette, nullptr);
  // -1 marks that no transparent index is set.
  EXPECT_EQ(pict_.transparentIndex, -1);
  EXPECT_FALSE(qvu_ReleasePict(&pict_));
  EXPECT_EQ(takeCode(), qvu_PictWasntNewed);
}

TEST_F(PictureTest, Direct3DPreparationDropsThePaletteAndDrawingReportsTheMissingBackEnd) {
  fill(4, 4);
  qv_AppPrefs.rendererKind = qv_kRendererDirect3D;
  // EXPECT lets a failure run on to the last line, which puts the OpenGL kind back before
  // TearDown.
  EXPECT_TRUE(qvu_NewPict(&pict_));
  EXPECT_EQ(pict_.palette, nullptr);
  EXPECT_EQ(pict_.privatePalette, nullptr);
  qvu_VRAMRecord vram{};
  EXPECT_FALSE(qvu_DrawPict(&pict_, 0, 0, &vram, qvu_kPictBackBuffer));
  EXPECT_EQ(takeCode(), qv_Direct3DSourceWasntIncluded);
  qv_AppPrefs.rendererKind = qv_kRendererOpenGL;
}

TEST_F(PictureTest, DrawingChecks) {
  fill(4, 4);
  qvu_VRAMRecord vram{};
  EXPECT_FALSE(qvu_DrawPict(&pict_, 0, 0, &vram, 2));
  EXPECT_EQ(takeCode(), qvu_PictWasntNewed) << "a picture is drawn once created";
  ASSERT_TRUE(qvu_NewPict(&pict_));
  EXPECT_FALSE(qvu_DrawPict(&pict_, 0, 0, nullptr, 2));
  EXPECT_EQ(takeCode(), qv_NILPointerInParameter);
  // Set after creation and without an index, so qvu_DrawPict has to catch it itself.
  pict_.transparent = 1;
  EXPECT_FALSE(qvu_DrawPict(&pict_, 0, 0, &vram, 2));
  EXPECT_EQ(takeCode(), qvu_MissingPictTranspaColor);
}

// The software back end prepares a 16-bit private palette and copies into the frame buffer.
class SoftPictureTest : public PictureTest {
 protected:
  int16_t rendererKind() const override { return qv_kRendererSoftware; }

  void SetUp() override {
    PictureTest::SetUp();
    // vram_ points into the vector, so frame_ must not be resized while a test draws.
    vram_.baseAddress = frame_.data();
    vram_.width = kWidth;
    vram_.height = kHeight;
    vram_.rowBytes = kWidth * 2 + 4;  // rows padded: the row bytes count, not the width
  }
  uint16_t at(int32_t x, int32_t y) const {
    uint16_t v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(frame_.data()) + y * vram_.rowBytes + x * 2, 2);
    return v;
  }
  // The display pixel of palette entry i of fill(): 8-bit channels (i, 2i, 3i) cut to 5 bits.
  static uint16_t entryPixel(int32_t i) {
    // Entry 7 gives 7 >> 3 = 0, 14 >> 3 = 1 and 21 >> 3 = 2, so the pixel is (1 << 5) | 2 = 34.
    // This holds up to entry 85; from 86 on, 3i passes 255 and would spill into the green bits.
    return static_cast<uint16_t>(((i >> 3) << 10) | (((2 * i) >> 3) << 5) | ((3 * i) >> 3));
  }

  static constexpr int32_t kWidth = 8;
  static constexpr int32_t kHeight = 4;
  // Each row is 10 words, 8 pixels and 2 of padding, matching the 20 row bytes set in SetUp. The
  // 0xAAAA fill shows which words were never written.
  std::vector<uint16_t> frame_ = std::vector<uint16_t>((kWidth + 2) * kHeight, 0xAAAA);
  qvu_VRAMRecord vram_{};
};

TEST_F(SoftPictureTest, PreparationConvertsEightBitChannelsAndFreesThePalette) {
  fill(2, 2, 256);
  // Entry 200 is outside the range of entryPixel(), so it gets its own channels: 255 >> 3 = 31,
  // 128 >> 3 = 16 and 16 >> 3 = 2.
  pict_.palette[200] = qvu_PaletteEntry{0xFF00, 0x8000, 0x1000, 0xFFFF};
  ASSERT_TRUE(qvu_NewPict(&pict_));
  EXPECT_EQ(pict_.palette, nullptr);
  const uint16_t* table = static_cast<const uint16_t*>(pict_.privatePalette);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table[200], (31 << 10) | (16 << 5) | 2);
  EXPECT_EQ(table[7], entryPixel(7));
  // The creation above already made the table, so a second conversion is refused instead of
  // replacing it.
  EXPECT_FALSE(qvu_CreatePictConvTab555(&pict_));
  EXPECT_EQ(takeCode(), qvu_PictPrivPltArleadyAllocated);
}

TEST_F(SoftPictureTest, DrawingIsClippedToTheFrameBuffer) {
  fill(4, 3, 16);  // pixels 0..11
  ASSERT_TRUE(qvu_NewPict(&pict_));
  ASSERT_TRUE(qvu_DrawPict(&pict_, -2, -1, &vram_, 0));
  // Source (2, 1) lands on (0, 0); rows 1 and 2 of the picture, columns 2 and 3.
  EXPECT_EQ(at(0, 0), entryPixel(6));
  EXPECT_EQ(at(1, 0), entryPixel(7));
  // Source (2, 2) is index 2 * 4 + 2 = 10.
  EXPECT_EQ(at(0, 1), entryPixel(10));
  EXPECT_EQ(at(1, 1), entryPixel(11));
  EXPECT_EQ(at(2, 0), 0xAAAA);
  EXPECT_EQ(at(0, 2), 0xAAAA);

  ASSERT_TRUE(qvu_DrawPict(&pict_, 6, 2, &vram_, 0));
  EXPECT_EQ(at(6, 2), entryPixel(0));
  // The picture starts at (6, 2), so this is source (1, 1), index 5; its other columns and its
  // last row fall outside.
  EXPECT_EQ(at(7, 3), entryPixel(5));
  // Word 2 * 10 + 8 = 28 is the first padding word of row 2, where an unclipped third column would
  // land.
  EXPECT_EQ(frame_[2 * (kWidth + 2) + kWidth], 0xAAAA) << "row padding beyond the width is untouched";

  ASSERT_TRUE(qvu_DrawPict(&pict_, 100, -50, &vram_, 0));  // wholly outside: nothing
  EXPECT_EQ(takeCode(), 0);
}

TEST_F(SoftPictureTest, TransparentPixelsAndEveryOtherLine) {
  fill(2, 4, 16);  // rows 0,1 / 2,3 / 4,5 / 6,7
  pict_.transparent = 1;
  pict_.transparentIndex = 1;
  ASSERT_TRUE(qvu_NewPict(&pict_));
  // Source row r goes to screen row 2r, so rows 2 and 3 would land on 4 and 6, below the 4-row
  // frame buffer, and are clipped.
  ASSERT_TRUE(qvu_DrawPict(&pict_, 0, 0, &vram_, qvu_kPictEveryOtherLine));
  EXPECT_EQ(at(0, 0), entryPixel(0));
  // Entries 0, 1 and 2 all convert to pixel 0, so the test tells drawn from untouched by the
  // 0xAAAA fill, and the skip goes by index, not colour.
  EXPECT_EQ(at(1, 0), 0xAAAA) << "the transparent index is skipped";
  EXPECT_EQ(at(0, 1), 0xAAAA) << "every second screen row is left";
  EXPECT_EQ(at(0, 2), entryPixel(2)) << "source row 1 lands two rows down";
  EXPECT_EQ(at(0, 3), 0xAAAA);
}

TEST_F(SoftPictureTest, PreparationNeedsAColourPort) {
  fill(2, 2);
  DaColorPort = nullptr;
  EXPECT_FALSE(qvu_NewPict(&pict_));
  EXPECT_EQ(takeCode(), qv_ColorPortWasntSet);
  // Put back before the fixture is torn down. The refused picture's buffers are freed in TearDown.
  qv_SetColorPort(&colorPort_);
}

}  // namespace

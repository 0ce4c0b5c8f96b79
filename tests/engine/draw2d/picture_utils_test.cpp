// Picture utilities: the picture table, empty pictures and their size checks, row and bit inversion,
// rescaling, clearing, the fast blit with clipping on every side, and texture copies.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/draw2d/picture.h"
#include "tests/engine/support/two_d_fixture.h"

namespace {

// Runs the picture helpers on plain memory: allocation, inversion, scaling, clearing, blitting,
// copying from a texture and the global table of pictures. Most tests build a_ and b_ with
// qvu_InitPict and qvu_NewEmptyPict, run one helper and compare the pixels. These pictures never
// go through qvu_NewPict, so TearDown frees their buffers directly rather than releasing them.
// Expected 32-bit values are read as whole words and assume little-endian memory.
class PictureUtilsTest : public two_d_test::TwoDTest {
 protected:
  void TearDown() override {
    for (qvu_Pict* p : {&a_, &b_}) {
      std::free(p->bitmap);
      std::free(p->palette);
    }
    qv_ClearError();
    // The table is global and a second one is refused while it exists, so one left by a failed
    // test would break the next.
    if (gPictArray != nullptr) qvu_ReleasePictArray();
    TwoDTest::TearDown();
  }
  // An empty 32-bit picture.
  void empty32(qvu_Pict& p, int32_t width, int32_t height) {
    ASSERT_TRUE(qvu_InitPict(&p));
    p.width = width;
    p.height = height;
    p.depth = 32;
    // The row bytes are not set by the caller; this call works them out from width and depth.
    ASSERT_TRUE(qvu_NewEmptyPict(&p));
  }
  static uint32_t px(const qvu_Pict& p, int32_t x, int32_t y) {
    uint32_t v;
    std::memcpy(&v, p.bitmap + y * p.rowBytes + x * 4, 4);
    return v;
  }
  static void setPx(qvu_Pict& p, int32_t x, int32_t y, uint32_t v) { std::memcpy(p.bitmap + y * p.rowBytes + x * 4, &v, 4); }

  qvu_Pict a_{};
  qvu_Pict b_{};
};

TEST_F(PictureUtilsTest, EmptyPictureSizeChecks) {
  struct Case {
    int32_t width, height, depth;
    int16_t code;
  };
  // 2048 is the largest size taken and 2049 is refused. The last case expects success, marked by
  // code 0.
  const Case cases[] = {{2049, 10, 8, qvu_MissingOrIllegalPictWidth},
                        {0, 10, 8, qvu_MissingOrIllegalPictWidth},
                        {10, 2049, 8, qvu_MissingOrIllegalPictHeight},
                        {10, 10, 24, qvu_UnsupportedPictDepth},
                        {2048, 1, 16, 0}};
  for (const Case& c : cases) {
    qvu_Pict p{};
    ASSERT_TRUE(qvu_InitPict(&p));
    p.width = c.width;
    p.height = c.height;
    p.depth = c.depth;
    EXPECT_EQ(qvu_NewEmptyPict(&p), c.code == 0);
    EXPECT_EQ(takeCode(), c.code) << c.width << " x " << c.height << " x " << c.depth;
    if (c.code == 0) {
      // 2048 pixels of 2 bytes make 4096 bytes a row, and with one row the bitmap is the same
      // size.
      EXPECT_EQ(p.rowBytes, 4096);
      EXPECT_EQ(p.bitmapSize, 4096);
      // The bitmap is already there, so a second allocation is refused rather than leaking the
      // first.
      EXPECT_FALSE(qvu_NewEmptyPict(&p));
      EXPECT_EQ(takeCode(), qvu_PictBitmapAlreadyAllocated);
    }
    std::free(p.bitmap);
    std::free(p.palette);
  }
  ASSERT_TRUE(qvu_InitPict(&a_));
  a_.width = 3;
  a_.height = 2;
  a_.depth = 8;
  ASSERT_TRUE(qvu_NewEmptyPict(&a_));
  EXPECT_NE(a_.palette, nullptr) << "an 8-bit picture gets a palette";
}

TEST_F(PictureUtilsTest, InvertingRowsAndBits) {
  std::vector<uint8_t> rows = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5};
  // Rows of 2 bytes, 5 of them: 0 swaps with 4 and 1 with 3.
  qvu_InvertBitmapTopDown(rows.data(), 2, 5);
  EXPECT_EQ(rows, (std::vector<uint8_t>{5, 5, 4, 4, 3, 3, 2, 2, 1, 1})) << "the middle row stays";
  // Only one row of 2 bytes is inverted: 5 becomes 0xFA, while the 4 in the next row stays.
  qvu_InvertBitmapGray(rows.data(), 2, 1);
  EXPECT_EQ(rows[0], 0xFA);
  EXPECT_EQ(rows[2], 4);
}

TEST_F(PictureUtilsTest, RescalingPicksNearestPixels) {
  const uint8_t source[2 * 2] = {1, 2, 3, 4};
  uint8_t destination[4 * 3];
  ASSERT_TRUE(qvu_RescaleBitmap(8, source, 2, 2, 2, destination, 4, 3, 4));
  // Columns 0 to 3 take source columns 0, 0, 1, 1 (x * 2 / 4) and rows 0 to 2 take source rows 0,
  // 0, 1 (y * 2 / 3).
  const uint8_t expected[12] = {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4};
  EXPECT_EQ(std::memcmp(destination, expected, 12), 0);
  EXPECT_FALSE(qvu_RescaleBitmap(32, source, 2, 2, 2, destination, 4, 3, 4));
  EXPECT_EQ(takeCode(), qvu_UnsupportedPictDepth);

  ASSERT_TRUE(qvu_InitPict(&a_));
  a_.width = 2;
  a_.height = 2;
  a_.depth = 16;
  ASSERT_TRUE(qvu_NewEmptyPict(&a_));
  const uint16_t pixels[4] = {0x1111, 0x2222, 0x3333, 0x4444};
  std::memcpy(a_.bitmap, pixels, 8);
  // Shrinking to one pixel keeps the top-left one. The bitmap pointer is read again afterwards,
  // since the call may replace the buffer.
  ASSERT_TRUE(qvu_RescalePict(&a_, 1, 1));
  EXPECT_EQ(a_.rowBytes, 2);
  EXPECT_EQ(a_.bitmapSize, 2);
  uint16_t kept;
  std::memcpy(&kept, a_.bitmap, 2);
  EXPECT_EQ(kept, 0x1111);
}

TEST_F(PictureUtilsTest, ClearStoresTheColourBytesReversed) {
  empty32(a_, 3, 2);
  ASSERT_TRUE(qvu_ClearPict(&a_, 0x11223344u));
  // The last pixel is checked, so the fill must have reached the end. In memory the bytes are 11
  // 22 33 44, which read back as a little-endian word gives 0x44332211.
  EXPECT_EQ(px(a_, 2, 1), 0x44332211u);
  // Only the field changes, to reach the depth check; the buffer stays 32-bit and the depth is put
  // back below.
  a_.depth = 16;
  EXPECT_FALSE(qvu_ClearPict(&a_, 0));
  EXPECT_EQ(takeCode(), qvu_OnlyRGBA32PictSupported);
  a_.depth = 32;
}

TEST_F(PictureUtilsTest, FastBlitClipsOnEverySide) {
  empty32(a_, 4, 4);
  empty32(b_, 4, 4);
  for (int32_t y = 0; y < 4; ++y) {
    // The low byte is the pixel's index, y * 4 + x, and the 0xA0 on top tells a copied pixel 0
    // from an empty one.
    for (int32_t x = 0; x < 4; ++x) setPx(a_, x, y, 0xA0000000u | static_cast<uint32_t>(y * 4 + x));
  }
  const int32_t all[4] = {0, 0, 4, 4};
  ASSERT_TRUE(qvu_FastPictBlit(&a_, &b_, all, -1, -2, 0));
  EXPECT_EQ(px(b_, 0, 0), 0xA0000000u | 9u) << "source (1, 2) lands on (0, 0)";
  // Source (3, 3), index 15, is the last pixel and lands on (2, 1).
  EXPECT_EQ(px(b_, 2, 1), 0xA0000000u | 15u);
  // Column 3 would need source column 4. The zero also relies on qvu_NewEmptyPict handing out a
  // cleared bitmap.
  EXPECT_EQ(px(b_, 3, 0), 0u) << "nothing is taken from beyond the source";
  EXPECT_EQ(px(b_, 0, 2), 0u);

  std::memset(b_.bitmap, 0, 64);
  const int32_t beyond[4] = {-2, -2, 9, 9};  // limited to the source
  // The rectangle's corner (-2, -2) goes to (1, 1), so source (0, 0) lands on (3, 3) and only that
  // pixel fits in the target.
  ASSERT_TRUE(qvu_FastPictBlit(&a_, &b_, beyond, 1, 1, 0));
  EXPECT_EQ(px(b_, 3, 3), 0xA0000000u | 0u) << "the source's corner keeps its place relative to the rectangle";
  EXPECT_EQ(px(b_, 2, 3), 0u);

  std::memset(b_.bitmap, 0xFF, 64);
  // Picks the single source pixel (1, 0), 0xA0000001, whose first byte in memory is 01.
  const int32_t one[4] = {1, 0, 2, 1};
  ASSERT_TRUE(qvu_FastPictBlit(&a_, &b_, one, 0, 0, 1));
  EXPECT_EQ(px(b_, 0, 0), 0xFFFFFF01u) << "mode 1 copies the first byte";
  ASSERT_TRUE(qvu_FastPictBlit(&a_, &b_, one, 1, 0, 2));
  EXPECT_EQ(px(b_, 1, 0), 0xA00000FFu) << "mode 2 copies the other three";
  EXPECT_FALSE(qvu_FastPictBlit(&a_, &b_, one, 0, 0, 3));
  EXPECT_EQ(takeCode(), qvu_illegalPictAlphaBlitMode);
}

TEST_F(PictureUtilsTest, DuplicateNeedsEqualSizes) {
  empty32(a_, 2, 2);
  empty32(b_, 2, 2);
  setPx(a_, 1, 1, 77);
  ASSERT_TRUE(qvu_DuplicatePict(&a_, &b_));
  EXPECT_EQ(px(b_, 1, 1), 77u);
  // Only the recorded size changes from 16; the buffer does not, so the refusal comes from
  // comparing bitmapSize.
  b_.bitmapSize = 4;
  EXPECT_FALSE(qvu_DuplicatePict(&a_, &b_));
  EXPECT_EQ(takeCode(), qvu_PictSizeDiscrepancy);
}

TEST_F(PictureUtilsTest, TextureTexelsBecomeArgbWords) {
  const int16_t texture = newTexture(4, 2, "small");
  qv_TestBackEnd().texel[0] = 0x11;
  qv_TestBackEnd().texel[1] = 0x22;
  qv_TestBackEnd().texel[2] = 0x33;
  qv_TestBackEnd().texel[3] = 0x44;
  ASSERT_TRUE(qvu_InitPict(&a_));
  ASSERT_TRUE(qvu_TextureToNewPict(texture, &a_));
  EXPECT_EQ(a_.width, 4);
  EXPECT_EQ(a_.height, 2);
  // The texel is red 11, green 22, blue 33, alpha 44; alpha moves to the top byte. The test back
  // end has one texel to give, so every pixel gets this value.
  EXPECT_EQ(px(a_, 3, 1), 0x44112233u);
  // One read for each of the 4 * 2 texels.
  EXPECT_EQ(qv_TestBackEnd().count(qv_BackEndOp::GetTexel), 8);
}

TEST_F(PictureUtilsTest, PictureTableHandsOutIds) {
  ASSERT_TRUE(qvu_NewPictArray(2));
  EXPECT_FALSE(qvu_NewPictArray(2));
  EXPECT_EQ(takeCode(), qvu_PictArrayAlreadyAllocated);
  EXPECT_EQ(qvu_GetNewPictID(), 0);
  EXPECT_EQ(qvu_GetNewPictID(), 1);
  // A full table returns 0, which is also a valid id, so only the error code tells the two apart.
  EXPECT_EQ(qvu_GetNewPictID(), 0);
  EXPECT_EQ(takeCode(), qvu_PictIDOverflow);
  EXPECT_FALSE(qvu_NewPictID(1));
  EXPECT_EQ(takeCode(), qvu_PictIDAlreadyUsed);
  EXPECT_FALSE(qvu_NewPictID(3));
  EXPECT_EQ(takeCode(), qvu_PictIDOverflow);
  ASSERT_NE(qvu_GetPictFromID(1), nullptr);
  // Handing out an id also initialises its picture, so it can be filled in straight away.
  EXPECT_EQ(qvu_GetPictFromID(1)->state, qvu_kPictInitialised);
  EXPECT_EQ(qvu_GetPictFromID(2), nullptr);
  EXPECT_EQ(takeCode(), qvu_PictIDWasntNewed);
  ASSERT_TRUE(qvu_ReleasePictArray());
  // -1 marks that there is no table, which is not the same as an empty one.
  EXPECT_EQ(gPictArrayCount, -1);
  EXPECT_FALSE(qvu_ReleasePictArray());
  EXPECT_EQ(takeCode(), qvu_PictArrayWasntAllocated);
}

}  // namespace

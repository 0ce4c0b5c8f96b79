// The 2D layer through the OpenGL back end on Mesa, checked by reading pixels back: picture overlays
// queued at one place, overlay orientation and mirroring, a picture with a transparent colour, and a
// text port drawn with a font texture made from the built-in 8 x 7 glyphs.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/draw2d/font8x7.h"
#include "engine/draw2d/overlay_port.h"
#include "engine/draw2d/picture.h"
#include "engine/draw2d/picture_overlays.h"
#include "engine/draw2d/text_port.h"
#include "engine/data/texture_table.h"
#include "engine/opengl/opengl_2d.h"
#include "engine/scene/renderer_dispatch.h"
#include "engine/scene/viewport.h"
#include "engine/base/vram.h"
#include "tests/engine/support/ogl_fixture.h"

namespace {

using ogl_testing::describe;
using ogl_testing::near;
using ogl_testing::pixel;
using Colour = std::array<uint8_t, 4>;

constexpr Colour kBlack{0, 0, 0, 255};
constexpr Colour kRed{255, 0, 0, 255};
constexpr Colour kGreen{0, 255, 0, 255};
constexpr Colour kBlue{0, 0, 255, 255};
constexpr Colour kWhite{255, 255, 255, 255};
constexpr int kTolerance = 3;

class TwoDLayerGLTest : public ogl_testing::OpenGLTest {
 protected:
  void SetUp() override {
    OpenGLTest::SetUp();
    if (HasFatalFailure()) return;
    clearScreen();
    // The view port the overlays lie over (the whole window); only the fields the 2D layer reads.
    viewPort_.state = kViewPortCreated;
    viewPort_.width = ogl_testing::kWidth;
    viewPort_.height = ogl_testing::kHeight;
    viewPort_.rowBytes = ogl_testing::kWidth * 2;
    viewPort_.backColor[3] = 255;
  }
  void TearDown() override {
    qv_ClearError();
    if (gPictOverlayPort.state == 34) qvu_ExitPictOverlays();
    if (overlays_.state == 34) qv_ReleaseOverlayPort(&overlays_);
    if (text_.state == qvu_kTextPortCreated) qvu_LLTReleaseTextPort(&text_);
    if (pict_.state == qvu_kPictCreated) qvu_ReleasePict(&pict_);
    qv_OGL_DeleteFontLists();
    qv_ClearError();
    OpenGLTest::TearDown();
  }

  static void clearScreen() {
    qv_OGL_Begin2D();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }

  // A texture whose top half is `top` and bottom half `bottom` (or left and right halves).
  int16_t twoColourTexture(int32_t size, const Colour& first, const Colour& second, bool sideBySide) {
    Picture p = solid(size, size, first[0], first[1], first[2]);
    p.palette[2] = qvu_PaletteEntry{static_cast<uint16_t>(second[0] * 257), static_cast<uint16_t>(second[1] * 257),
                                    static_cast<uint16_t>(second[2] * 257), 0xFFFF};
    for (int32_t y = 0; y < size; ++y) {
      for (int32_t x = 0; x < size; ++x) {
        if ((sideBySide ? x : y) >= size / 2) p.pixels[static_cast<size_t>(y) * size + x] = 2;
      }
    }
    return defineTexture(p, "halves");
  }

  void expectPixel(int x, int y, const Colour& expected) {
    const Colour got = pixel(x, y);
    EXPECT_TRUE(near(got, expected, kTolerance)) << "at " << x << ", " << y << ": " << describe(got);
  }

  qv_ViewPort viewPort_{};
  qv_OverlayPort overlays_{};
  qv_TextPort text_{};
  qvu_Pict pict_{};
  qvu_VRAMRecord vram_{};
};

TEST_F(TwoDLayerGLTest, QueuedPicturesDrawInOrderAndVanishAfterTheFlush) {
  Picture red = solid(32, 32, 255, 0, 0);
  Picture green = solid(32, 32, 0, 255, 0);
  Picture blue = solid(32, 32, 0, 0, 255);
  Picture fallback = solid(8, 8, 255, 255, 255);
  const int32_t textures[3] = {defineTexture(red, "red"), defineTexture(green, "green"), defineTexture(blue, "blue")};
  const int16_t defaultTexture = defineTexture(fallback, "default");
  ASSERT_GE(defaultTexture, 0);
  ASSERT_TRUE(qvu_InitPictOverlays(100, &viewPort_, defaultTexture));

  // All three at one place: the third lies on top.
  for (const int32_t& t : textures) ASSERT_TRUE(qvu_QueuePictOverlay(&t, 100, 80));
  ASSERT_TRUE(qvu_FlushPictOverlays(&viewPort_));
  expectPixel(100, 80, kBlue);
  expectPixel(131, 111, kBlue);
  expectPixel(132, 111, kBlack);
  expectPixel(99, 80, kBlack);

  // Staggered, so that each lies over the one queued before it.
  clearScreen();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(qvu_QueuePictOverlay(&textures[i], 200 + 10 * i, 200 + 10 * i));
  ASSERT_TRUE(qvu_FlushPictOverlays(&viewPort_));
  expectPixel(205, 205, kRed);
  expectPixel(215, 215, kGreen);
  expectPixel(225, 225, kBlue);

  // The next frame shows none of them unless queued again.
  clearScreen();
  ASSERT_TRUE(qvu_FlushPictOverlays(&viewPort_));
  expectPixel(100, 80, kBlack);
  expectPixel(225, 225, kBlack);
  EXPECT_EQ(gErrorCode, 0);
}

TEST_F(TwoDLayerGLTest, OverlaysKeepTheTexturesOrientationAndMirror) {
  const int16_t upDown = twoColourTexture(32, kRed, kGreen, false);
  ASSERT_GE(upDown, 0);
  qv_InitOverlayPort(&overlays_);
  overlays_.portRect[0] = 0;
  overlays_.portRect[1] = 0;
  overlays_.portRect[2] = ogl_testing::kWidth;
  overlays_.portRect[3] = ogl_testing::kHeight;
  overlays_.rowBytes = ogl_testing::kWidth * 2;
  qv_NewOverlayPort(&overlays_);
  qv_SetCurrentOverlayPort(&overlays_);
  for (int32_t i = 0; i < 3; ++i) {
    qv_NewOverlay(i);
    qv_Overlay o;
    qv_GetOverlayInfo(i, &o);
    o.texture = upDown;
    o.x = 100.0f + 100.0f * i;
    o.y = 100.0f;
    o.depth = -1.0f;
    if (i == 1) o.flags |= qv_kOverlayMirrorV;
    if (i == 2) o.width = o.height = 64.0f;  // scaled twice
    qv_SetOverlayInfo(i, &o);
  }
  ASSERT_EQ(gErrorCode, 0);
  qv_AddViewPortToOverlayPort(&viewPort_);
  ASSERT_TRUE(qv_DrawOverlays(1));
  expectPixel(100, 90, kRed);     // the texture's top half above the pivot
  expectPixel(100, 110, kGreen);  // and its bottom half below
  expectPixel(100, 120, kBlack);
  expectPixel(200, 90, kGreen);
  expectPixel(200, 110, kRed);
  expectPixel(300, 70, kRed);
  expectPixel(300, 130, kGreen);
  expectPixel(300, 133, kBlack);
  EXPECT_EQ(gErrorCode, 0);
}

TEST_F(TwoDLayerGLTest, PictureTransparentColourShowsWhatLiesBehind) {
  ASSERT_TRUE(qvu_InitPict(&pict_));
  pict_.width = 4;
  pict_.height = 2;
  pict_.rowBytes = 4;
  pict_.depth = 8;
  pict_.bitmap = static_cast<uint8_t*>(std::malloc(8));
  const uint8_t pixels[8] = {1, 1, 0, 1, 2, 2, 2, 2};
  std::memcpy(pict_.bitmap, pixels, 8);
  pict_.palette = static_cast<qvu_PaletteEntry*>(std::calloc(3, sizeof(qvu_PaletteEntry)));
  pict_.palette[0] = qvu_PaletteEntry{0xFF00, 0xFF00, 0xFF00, 0xFFFF};
  pict_.palette[1] = qvu_PaletteEntry{0xFF00, 0, 0, 0xFFFF};
  pict_.palette[2] = qvu_PaletteEntry{0, 0, 0xFF00, 0xFFFF};
  pict_.colorCount = 3;
  pict_.transparent = 1;
  pict_.transparentIndex = 0;
  ASSERT_TRUE(qvu_NewPict(&pict_));
  ASSERT_TRUE(qv_DrawRect(300, 300, 10, 10, 0, 255, 0, nullptr, 0, 2));
  ASSERT_TRUE(qvu_DrawPict(&pict_, 300, 300, &vram_, qvu_kPictBackBuffer));
  expectPixel(300, 300, kRed);
  expectPixel(302, 300, kGreen);
  expectPixel(303, 301, kBlue);
  expectPixel(304, 300, kGreen);
}

// Texture 1 holds the OpenGL font: 16 x 16 cells of 8 x 8 pixels, cell k showing character k + 32.
class TextPortGLTest : public TwoDLayerGLTest {
 protected:
  void SetUp() override {
    TwoDLayerGLTest::SetUp();
    if (HasFatalFailure()) return;
    Picture font;
    font.width = 128;
    font.height = 128;
    font.pixels.assign(128 * 128, 0);
    font.palette[0] = qvu_PaletteEntry{0, 0, 0, 0};
    font.palette[1] = qvu_PaletteEntry{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    for (int32_t c = qvu_kFontFirstChar; c <= qvu_kFontLastChar; ++c) {
      const uint8_t* glyph = qvu_GetFontGlyph(c);
      const int32_t cell = c - 32;
      for (int32_t y = 0; y < qvu_kFontGlyphHeight; ++y) {
        for (int32_t x = 0; x < qvu_kFontGlyphWidth; ++x) {
          if (glyph[qvu_FontPixelOffset(x, y)] == 0xFF) {
            font.pixels[static_cast<size_t>((cell / 16) * 8 + y) * 128 + (cell % 16) * 8 + x] = 1;
          }
        }
      }
    }
    ASSERT_TRUE(qv_NewTexture(1));
    ASSERT_TRUE(qv_DefineTexture(1, font.pixels.data(), 128, 128, 128, 8, font.palette.data(), 256, "font", 0));
    qv_OGL_BuildFontLists();
    ASSERT_EQ(gErrorCode, 0);
  }

  // Creates the fixture's text port, width x height pixels at (x, y), and makes it current.
  void makePort(int16_t width, int16_t height, int16_t x, int16_t y) {
    ASSERT_TRUE(qvu_LLTInitTextPort(&text_));
    text_.width = width;
    text_.height = height;
    text_.screenX = x;
    text_.screenY = y;
    text_.vram = &vram_;
    ASSERT_TRUE(qvu_LLTNewTextPort(&text_));
    qvu_LLTSetCurrentTextPort(&text_);
  }

  // Whether the text's cell at (cellX, cellY) shows the glyph of `c` in white on black, pixel by pixel.
  void expectGlyph(int32_t cellX, int32_t cellY, int32_t c) {
    const uint8_t* glyph = qvu_GetFontGlyph(c);
    int wrong = 0;
    for (int32_t y = 0; y < 8; ++y) {
      for (int32_t x = 0; x < 8; ++x) {
        const bool on = glyph != nullptr && y < 7 && glyph[qvu_FontPixelOffset(x, y)] == 0xFF;
        const Colour got = pixel(cellX + x, cellY + y);
        if (!near(got, on ? kWhite : kBlack, kTolerance)) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << "character " << c << " at " << cellX << ", " << cellY;
  }
};

TEST_F(TextPortGLTest, ALineLightsTheExpectedCells) {
  makePort(160, 16, 40, 64);
  ASSERT_FALSE(HasFatalFailure());
  qvu_LLTPrintString("Lap 3/5 ");
  qvu_LLTPrintNumber(-42, 3);
  qvu_LLTPrintString("\nOK");
  ASSERT_TRUE(qvu_LLTRedrawTextPort());
  const std::string first = "Lap 3/5 -042";
  for (size_t i = 0; i < first.size(); ++i) expectGlyph(40 + 8 * static_cast<int32_t>(i), 64, first[i]);
  expectGlyph(40, 72, 'O');
  expectGlyph(48, 72, 'K');
  expectGlyph(56, 72, ' ');
  expectPixel(39, 64, kBlack);

  // Text lasts one frame: a redraw without new output draws nothing.
  clearScreen();
  ASSERT_TRUE(qvu_LLTRedrawTextPort());
  expectGlyph(40, 64, ' ');
  expectGlyph(48, 72, ' ');
  EXPECT_EQ(gErrorCode, 0);
}

// Over a light scene the letters keep a one-pixel edge in the port's black around their strokes (as the
// software back end draws them); the rest of the cell shows the scene.
TEST_F(TextPortGLTest, LettersKeepAnEdgeOfTheBackgroundColourOverALightScene) {
  glClearColor(0.8f, 0.8f, 0.8f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  makePort(64, 8, 40, 64);
  ASSERT_FALSE(HasFatalFailure());
  qvu_LLTPrintString("I");
  ASSERT_TRUE(qvu_LLTRedrawTextPort());
  ASSERT_EQ(gErrorCode, 0);
  const uint8_t* glyph = qvu_GetFontGlyph('I');
  auto on = [glyph](int32_t x, int32_t y) {
    return x >= 0 && x < 8 && y >= 0 && y < 7 && glyph[qvu_FontPixelOffset(x, y)] == 0xFF;
  };
  const Colour grey{204, 204, 204, 255};
  int wrong = 0, edges = 0;
  for (int32_t y = -1; y < 9; ++y) {
    for (int32_t x = -1; x < 9; ++x) {
      bool edge = false;
      for (int32_t dy = -1; dy <= 1; ++dy) {
        for (int32_t dx = -1; dx <= 1; ++dx) edge = edge || on(x + dx, y + dy);
      }
      const Colour expected = on(x, y) ? kWhite : edge ? kBlack : grey;
      edges += !on(x, y) && edge;
      if (!near(pixel(40 + x, 64 + y), expected, kTolerance)) ++wrong;
    }
  }
  EXPECT_GT(edges, 10);
  EXPECT_EQ(wrong, 0);
}

}  // namespace

/*
 * Checks the 2D drawing of the OpenGL back end by reading pixels back: filled rectangles, palette
 * pictures, textured sprites and text from a bitmap font. Each test starts on an opaque black
 * window, draws at known coordinates and samples inside the shape and outside its edges, so that a
 * shifted or flipped result shows. Coordinates run from the top left, with y growing downwards.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <vector>

#include "engine/base/errors.h"
#include "engine/data/texture_table.h"
#include "engine/opengl/gl_state.h"
#include "engine/opengl/opengl_2d.h"
#include "engine/scene/renderer_dispatch.h"
#include "tests/engine/support/ogl_fixture.h"

namespace {

using ogl_testing::describe;
using ogl_testing::near;
using ogl_testing::OpenGLTest;
using ogl_testing::pixel;
using Colour = std::array<uint8_t, 4>;

class OpenGL2DTest : public OpenGLTest {
 protected:
  // The base set-up comes first because GL calls need a current context. The clear then lets
  // kBlack stand for "nothing was drawn here".
  void SetUp() override {
    OpenGLTest::SetUp();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
};

constexpr Colour kBlack{0, 0, 0, 255};

TEST_F(OpenGL2DTest, RectanglesFillFromTheTopLeft) {
  // The last column covered is 10 + 30 - 1 = 39 and the last row 20 + 40 - 1 = 59; the neighbours
  // at 40 and 60 must stay black.
  ASSERT_TRUE(qv_DrawRect(10, 20, 30, 40, 255, 128, 0, nullptr, 0, 2));
  EXPECT_EQ(pixel(10, 20), (Colour{255, 128, 0, 255}));
  EXPECT_EQ(pixel(39, 59), (Colour{255, 128, 0, 255}));
  EXPECT_EQ(pixel(40, 59), kBlack);
  EXPECT_EQ(pixel(39, 60), kBlack);
  EXPECT_EQ(pixel(9, 20), kBlack);
  // Front buffer only: nothing in the back buffer (headless there is one buffer for both).
  ASSERT_TRUE(qv_DrawRect(100, 100, 10, 10, 255, 255, 255, nullptr, 0, 1));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  GLboolean doubleBuffered = GL_FALSE;
  glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
  // With a single buffer the front drawing would turn up in the read-back, so the pixel is checked
  // only when there are two.
  if (doubleBuffered) {
    EXPECT_EQ(pixel(105, 105), kBlack);
  }
  EXPECT_EQ(gErrorCode, 0);
}

TEST_F(OpenGL2DTest, PicturesKeepTheirOrientationAndTransparency) {
  // Two rows: the first red, the second green; index 3 transparent.
  std::vector<uint8_t> bitmap = {1, 1, 1, 3, 2, 2, 2, 2};
  std::vector<qvu_PaletteEntry> palette(256, qvu_PaletteEntry{0, 0, 0, 0xFFFF});
  palette[1] = {0xFFFF, 0, 0, 0xFFFF};
  palette[2] = {0, 0xFFFF, 0, 0xFFFF};
  // White with zero alpha: drawn by mistake, it would stand out against the black background.
  palette[3] = {0xFFFF, 0xFFFF, 0xFFFF, 0};
  ASSERT_TRUE(qv_OGL_BlitPict(bitmap.data(), palette.data(), 4, 4, 2, 4, 3, 200, 100, 2));
  EXPECT_EQ(pixel(200, 100), (Colour{255, 0, 0, 255}));
  EXPECT_EQ(pixel(202, 100), (Colour{255, 0, 0, 255}));
  EXPECT_EQ(pixel(203, 100), kBlack);  // the transparent pixel
  EXPECT_EQ(pixel(200, 101), (Colour{0, 255, 0, 255}));
  EXPECT_EQ(pixel(200, 102), kBlack);
  EXPECT_EQ(pixel(204, 100), kBlack);
  EXPECT_FALSE(qv_OGL_BlitPict(nullptr, palette.data(), 4, 4, 2, 4, 3, 0, 0, 2));
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
}

TEST_F(OpenGL2DTest, SpriteTexturesOnFourCorners) {
  Picture picture = solid(4, 4, 40, 160, 240);
  const int16_t id = defineTexture(picture, "Badge", 0, true);
  ASSERT_GE(id, 0);
  // The corners go upper left, upper right, lower left, lower right, row by row and not around the
  // edge.
  const float corners[8] = {300, 200, 316, 200, 300, 216, 316, 216};
  const int sprite = 0;
  // A colour word with a top byte of 0 draws nothing.
  ASSERT_TRUE(qv_BlitSpriteTexture(id, &sprite, 1.0f, 0, 0x00FFFFFF, corners));
  EXPECT_EQ(pixel(308, 208), kBlack);
  // The lower three bytes are 0 and the texture still shows its own colours, so they do not darken
  // it; the top byte sets the opacity.
  ASSERT_TRUE(qv_BlitSpriteTexture(id, &sprite, 1.0f, 0, static_cast<int32_t>(0xFF000000u), corners));
  EXPECT_TRUE(near(pixel(308, 208), Colour{40, 160, 240, 255}, 2)) << describe(pixel(308, 208));
  EXPECT_EQ(pixel(300, 199), kBlack);
  EXPECT_EQ(pixel(317, 208), kBlack);
  // Half alpha blends with what is there.
  const float lower[8] = {300, 300, 316, 300, 300, 316, 316, 316};
  ASSERT_TRUE(qv_BlitSpriteTexture(id, &sprite, 1.0f, 0, static_cast<int32_t>(0x80000000u), lower));
  // 0x80 is 128 of 255, about half: over black, 40, 160, 240 become 20, 80, 120.
  EXPECT_TRUE(near(pixel(308, 308), Colour{20, 80, 120, 255}, 3)) << describe(pixel(308, 308));
  // Refusals: a slot not in use, no corners.
  EXPECT_FALSE(qv_BlitSpriteTexture(id + 1, &sprite, 1.0f, 0, -1, corners));
  EXPECT_EQ(gErrorCode, qv_SpriteTextureNotDefined);
  qv_ClearError();
  EXPECT_FALSE(qv_BlitSpriteTexture(id, &sprite, 1.0f, 0, -1, nullptr));
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
}

TEST_F(OpenGL2DTest, TextGridDrawsFontCells) {
  // The font: texture 1, a 16 x 16 grid of 8 x 8 cells; only the cell of 'A' (list 'A' - 32) is lit.
  ASSERT_TRUE(qv_NewTexture(1));
  Picture font = solid(128, 128, 0, 0, 0, 0);
  font.palette[2] = qvu_PaletteEntry{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  // 65 - 32 = 33, which is row 33 / 16 = 2 and column 33 % 16 = 1: the lit pixels are x 8 to 15, y
  // 16 to 23 of the texture.
  const int cell = 'A' - 32;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) font.pixels[(cell / 16 * 8 + y) * 128 + cell % 16 * 8 + x] = 2;
  }
  ASSERT_TRUE(qv_DefineTexture(1, font.pixels.data(), 128, 128, 128, 8, font.palette.data(), 256, "Font", 0));
  qv_OGL_BuildFontLists();
  ASSERT_EQ(gErrorCode, 0);
  ASSERT_NE(gOGL.fontListBase, 0u);
  qv_OGL_Begin2D();
  const uint8_t text[4] = {' ', 'A', 'A', 'B'};
  // The text has no terminating zero; the 2 by 2 size alone tells how much is read, row by row.
  // The samples are cell centres, such as 400 + 8 + 4 = 412 and 50 + 8 + 4 = 62.
  qv_OGL_DrawTextGrid(400, 50, text, 2, 2, 0xFFFFFFFFu);
  ASSERT_EQ(gErrorCode, 0);
  // Row 0: a blank (nothing, but 8 pixels further), then 'A'; row 1 (8 lower): 'A', then 'B' (unlit).
  EXPECT_EQ(pixel(404, 54), kBlack);
  EXPECT_TRUE(near(pixel(412, 54), Colour{255, 255, 255, 255}, 2)) << describe(pixel(412, 54));
  EXPECT_TRUE(near(pixel(404, 62), Colour{255, 255, 255, 255}, 2)) << describe(pixel(404, 62));
  EXPECT_EQ(pixel(412, 62), kBlack);
  // The grid ends at y 50 + 2 * 8 = 66, so this point lies below it.
  EXPECT_EQ(pixel(404, 70), kBlack);
  qv_OGL_DeleteFontLists();
  EXPECT_EQ(gOGL.fontListBase, 0u);
}

}  // namespace

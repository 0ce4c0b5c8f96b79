#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/base/errors.h"
#include "engine/data/material_table.h"
#include "engine/base/prefs.h"
#include "engine/data/texture_table.h"
#include "engine/scene/buffer_overflow.h"
#include "engine/opengl/card_class.h"
#include "engine/opengl/gl_state.h"
#include "engine/scene/hardware_draw_path.h"
#include "engine/opengl/opengl_mesh.h"
#include "engine/base/statistics.h"
#include "tests/engine/support/ogl_scene.h"

namespace {

using namespace ogl_testing;
using Colour = std::array<uint8_t, 4>;

constexpr Colour kClear{0, 0, 64, 255};
constexpr Colour kFog{128, 128, 128, 255};
constexpr Colour kBackdrop{40, 90, 40, 255};

enum Material : int32_t { kTextured = 1, kRed, kGreen, kWhite, kBackdropMaterial, kSprite };

class OpenGLFrameTest : public OpenGLSceneTest {
 protected:
  void SetUp() override {
    OpenGLSceneTest::SetUp();
    if (HasFatalFailure()) return;
    viewPort_.backColor[0] = kClear[0];
    viewPort_.backColor[1] = kClear[1];
    viewPort_.backColor[2] = kClear[2];
    colorPort_.backColor[0] = colorPort_.backColor[1] = colorPort_.backColor[2] = 128;
  }

  // The test scene; its regions are described where each is checked.
  void buildScene() {
    Picture bricks = solid(8, 8, 200, 60, 20);
    const int16_t bricksId = defineTexture(bricks, "Bricks");
    Picture badge = solid(8, 8, 230, 200, 30);
    const int16_t badgeId = defineTexture(badge, "Badge", 0, true);
    ASSERT_GE(bricksId, 0);
    ASSERT_GE(badgeId, 0);
    material(kTextured, {255, 255, 255, 255}, bricksId);
    material(kRed, {255, 0, 0, 128});
    material(kGreen, {0, 255, 0, 128});
    material(kWhite, {255, 255, 255, 255});
    material(kBackdropMaterial, {kBackdrop[0], kBackdrop[1], kBackdrop[2], 255});
    material(kSprite, {255, 255, 255, 255}, badgeId);

    // Top left: an opaque textured square, 64 pixels wide, around (160, 120).
    square(kTextured, 10, 160, 120, 100);
    // Top right: two translucent squares, the red one farther; they overlap from x 488 to 528.
    square(kRed, 30, 480, 120, 200);
    square(kGreen, 15, 520, 120, 150);
    // Bottom left: the same white square before the fog (y 300) and half way into it (y 1250).
    square(kWhite, 20, 100, 380, 300);
    square(kWhite, 80, 200, 380, 1250);
    // Bottom middle: a concave U-shaped polygon, its notch open upward, around (320, 360).
    const float y = 200;
    std::vector<qv_Dot> u = {{-30, 0, -30, 0, 0}, {30, 0, -30, 0, 0}, {30, 0, 30, 0, 0},  {10, 0, 30, 0, 0},
                             {10, 0, -10, 0, 0},  {-10, 0, -10, 0, 0}, {-10, 0, 30, 0, 0}, {-30, 0, 30, 0, 0},
                             {kDotEndMarkerX, 0, 0, 0, 0}};
    std::vector<qv_Prim> poly = {qv_TexPoly, 8, kWhite, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 1, 2, 3, 4, 5, 6, 7,
                                 kPrimListEnd, kPrimStreamEnd};
    instance(shape(u, poly), worldX(320, y), y, worldZ(360, y));
    // Bottom right: a sprite of world size 40 x 20 at distance 200 (64 x 32 pixels) around (480, 400).
    sprite(kSprite, 40, 20, 480, 400, 200);
    // The backdrop: a near square over the bottom rows (300 to 480) that is drawn behind everything.
    backdropInstance_ = {};
    qv_Shape* back = shape(squareDots(1), squarePrims(kBackdropMaterial));
    qv_InitInstance(&backdropInstance_);
    backdropInstance_.shape = back;
    backdropInstance_.pos = qv_Pos{0, 20, worldZ(390, 20), {0, 0, 0}};
    backdropInstance_.scale[0] = 20;  // the whole width
    backdropInstance_.scale[2] = 5.625f;  // rows 300 to 480 at distance 20
    ASSERT_TRUE(qv_NewInstance(&backdropInstance_));
    backdropInstance_.flags |= kInstanceRotatable;
    world_.backDrop = &backdropInstance_;
    world_.backDropOn = 1;
    viewPort_.fogOn = 1;
    viewPort_.fogStart = 500;
    viewPort_.fogEnd = 2000;
  }

  qv_Instance backdropInstance_{};
};

testing::AssertionResult pixelNear(int x, int y, Colour expected, int tolerance) {
  const Colour got = pixel(x, y);
  if (near(got, expected, tolerance)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << describe(got) << ", expected "
                                     << describe(expected) << " within " << tolerance;
}

Colour over(Colour top, double alpha, Colour below) {
  Colour out{};
  for (int i = 0; i < 3; ++i) out[i] = static_cast<uint8_t>(top[i] * alpha + below[i] * (1.0 - alpha) + 0.5);
  out[3] = 255;
  return out;
}

TEST_F(OpenGLFrameTest, TheTestScene) {
  buildScene();
  ASSERT_FALSE(HasFatalFailure());
  renderFrame();
  ASSERT_EQ(gErrorCode, 0);
  // The picture of the frame, read before any swap, for whoever looks at the build folder.
  const char* folder = std::getenv("RACING_TEST_TMP");
  const std::string png = std::string(folder != nullptr ? folder : ".") + "/opengl_test_scene.png";
  std::filesystem::create_directories(std::filesystem::path(png).parent_path());
  EXPECT_TRUE(writePng(png, readWindow(), kWidth, kHeight)) << png;

  // The opaque textured square: the texture's colour inside, the clear colour two pixels outside.
  const Colour bricks{200, 60, 20, 255};
  EXPECT_TRUE(pixelNear(160, 120, bricks, 2));
  EXPECT_TRUE(pixelNear(129, 89, bricks, 2));
  EXPECT_TRUE(pixelNear(190, 150, bricks, 2));
  EXPECT_TRUE(pixelNear(126, 120, kClear, 0));
  EXPECT_TRUE(pixelNear(193, 120, kClear, 0));
  EXPECT_TRUE(pixelNear(160, 86, kClear, 0));
  EXPECT_TRUE(pixelNear(160, 153, kClear, 0));

  // Translucent squares, blended far (red) to near (green).
  const double alpha = 128.0 / 255.0;
  const Colour red{255, 0, 0, 255}, green{0, 255, 0, 255};
  EXPECT_TRUE(pixelNear(450, 120, over(red, alpha, kClear), 3));
  EXPECT_TRUE(pixelNear(540, 120, over(green, alpha, kClear), 3));
  EXPECT_TRUE(pixelNear(505, 120, over(green, alpha, over(red, alpha, kClear)), 3));

  // Fog: the near square keeps its colour, the far one lies half way to the fog colour.
  EXPECT_TRUE(pixelNear(100, 380, Colour{255, 255, 255, 255}, 2));
  EXPECT_TRUE(pixelNear(200, 380, over(Colour{255, 255, 255, 255}, 0.5, kFog), 4));

  // The concave polygon: its arms and base filled, its notch not.
  EXPECT_TRUE(pixelNear(285, 340, Colour{255, 255, 255, 255}, 0));
  EXPECT_TRUE(pixelNear(355, 340, Colour{255, 255, 255, 255}, 0));
  EXPECT_TRUE(pixelNear(320, 395, Colour{255, 255, 255, 255}, 0));
  EXPECT_TRUE(pixelNear(320, 340, kBackdrop, 0));
  EXPECT_TRUE(pixelNear(320, 320, kBackdrop, 0));

  // The sprite: 64 x 32 pixels from (448, 384).
  const Colour badge{230, 200, 30, 255};
  EXPECT_TRUE(pixelNear(480, 400, badge, 2));
  EXPECT_TRUE(pixelNear(449, 385, badge, 2));
  EXPECT_TRUE(pixelNear(510, 414, badge, 2));
  EXPECT_TRUE(pixelNear(446, 400, kBackdrop, 0));
  EXPECT_TRUE(pixelNear(514, 400, kBackdrop, 0));
  EXPECT_TRUE(pixelNear(480, 382, kBackdrop, 0));
  EXPECT_TRUE(pixelNear(480, 418, kBackdrop, 0));

  // The backdrop, nearest of all in the world, lies behind everything; above row 300 the clear colour.
  EXPECT_TRUE(pixelNear(600, 470, kBackdrop, 0));
  EXPECT_TRUE(pixelNear(600, 302, kBackdrop, 0));
  EXPECT_TRUE(pixelNear(600, 297, kClear, 0));

  // One burst per opaque material; the translucent pass sets each translucent material once.
  EXPECT_EQ(qv_Statistics.hwSolidMaterialsSet, 3);  // textured, white, backdrop
  EXPECT_EQ(qv_Statistics.hwAlphaMaterialsSet, 3);  // green, red, sprite
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OpenGLFrameTest, ElementByElementDrawingGivesTheSameFrame) {
  buildScene();
  ASSERT_FALSE(HasFatalFailure());
  renderFrame();
  ASSERT_EQ(gErrorCode, 0);
  const std::vector<uint8_t> reference = readWindow();
  // The 3dfx class sends triangles element by element instead of glDrawElements.
  const int32_t card = gOGLCardClass;
  gOGLCardClass = qv_kCard3dfx;
  renderFrame();
  gOGLCardClass = card;
  ASSERT_EQ(gErrorCode, 0);
  const std::vector<uint8_t> manual = readWindow();
  size_t differing = 0;
  for (size_t i = 0; i < reference.size(); ++i) differing += reference[i] != manual[i];
  EXPECT_EQ(differing, 0u);
}

class OpenGLOverflowTest : public OpenGLFrameTest {
 protected:
  void adjustPrefs() override {
    OpenGLFrameTest::adjustPrefs();
    qv_AppPrefs.procPrimBufferSize = 1024;  // far too small for the scene
  }
};

TEST_F(OpenGLOverflowTest, RecoveryGrowsTheBufferUntilTheFrameIsDrawn) {
  buildScene();
  ASSERT_FALSE(HasFatalFailure());
  int frames = 0;
  int32_t size = qv_AppPrefs.procPrimBufferSize;
  for (; frames < 100; ++frames) {
    renderFrame();
    if (gErrorCode == 0) break;
    ASSERT_EQ(gErrorCode, qv_PrimitiveBufferOverflow);
    // Nothing of an overflowed frame is drawn: the view port holds its clear colour.
    EXPECT_TRUE(pixelNear(160, 120, kClear, 0));
    ASSERT_TRUE(qv_RecoverBufferOverflow(&viewPort_, 110));
    EXPECT_EQ(gErrorCode, 0);
    EXPECT_GT(qv_AppPrefs.procPrimBufferSize, size);
    size = qv_AppPrefs.procPrimBufferSize;
  }
  EXPECT_GT(frames, 1);
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_TRUE(pixelNear(160, 120, Colour{200, 60, 20, 255}, 2));
  EXPECT_TRUE(pixelNear(505, 120, over(Colour{0, 255, 0, 255}, 128.0 / 255.0,
                                       over(Colour{255, 0, 0, 255}, 128.0 / 255.0, kClear)),
                        3));
}

TEST_F(OpenGLFrameTest, SmoothShapesIndexTheirMesh) {
  Picture ice = solid(8, 8, 90, 180, 250);
  const int16_t iceId = defineTexture(ice, "Ice");
  ASSERT_GE(iceId, 0);
  material(kTextured, {255, 255, 255, 255}, iceId);
  material(kRed, {255, 255, 255, 128}, iceId);
  const std::vector<qv_SmoothNormal> normals(4, qv_SmoothNormal{0, -1, 0});
  // An opaque smooth square (its mesh sent whole, triangles by index) and a translucent one in front.
  qv_Shape* opaque = shape(squareDots(10), squarePrims(kTextured), 0, normals);
  instance(opaque, worldX(200, 100), 100, worldZ(240, 100));
  qv_Shape* glass = shape(squareDots(10), squarePrims(kRed), 0, normals);
  instance(glass, worldX(232, 50), 50, worldZ(240, 50));
  ASSERT_NE(opaque->flags & kShapeSmooth, 0);
  renderFrame();
  ASSERT_EQ(gErrorCode, 0);
  const Colour iceColour{90, 180, 250, 255};
  EXPECT_TRUE(pixelNear(180, 240, iceColour, 2));
  EXPECT_TRUE(pixelNear(270, 240, over(iceColour, 128.0 / 255.0, kClear), 3));
  // Where the translucent square lies over the opaque one, the opaque colour shows through.
  EXPECT_TRUE(pixelNear(220, 240, iceColour, 3));
  EXPECT_GE(qv_Statistics.hwTriangleBursts, 2);
}

}  // namespace

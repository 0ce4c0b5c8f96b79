/*
 * Draws rectangles, pictures, textured sprites and text in window pixels, turning the callers'
 * downward y into GL's upward y with the window height. Rectangles, pictures and sprites pass
 * through qv_OGL_Begin2D, which changes the projection once and then returns at once until twoD is
 * cleared; the text grid pushes its own projection and pops it again. Pictures travel through one
 * reusable texture, while text needs the display lists built beforehand. They share the state
 * cache in gOGL, so a raw GL call that changes cached state has to mark that entry stale.
 */
#include "engine/opengl/opengl_2d.h"

#include <GL/gl.h>

#include <algorithm>

#include "engine/base/errors.h"
#include "engine/data/picture_decode.h"
#include "engine/data/texture_table.h"
#include "engine/opengl/gl_state.h"
#include "engine/opengl/ogl_system.h"
#include "engine/opengl/opengl_textures.h"

namespace {

constexpr int16_t kFontTexture = 1;

// Draws into the front buffer (flags bit 0), then into the back buffer (bit 1).
template <typename Draw>
void intoBuffers(int32_t bufferFlags, Draw draw) {
  if ((bufferFlags & 1) != 0) {
    glDrawBuffer(GL_FRONT);
    draw();
  }
  // The back buffer is selected even when bit 1 is clear, so drawing that follows a front-buffer
  // call does not land on the visible screen.
  glDrawBuffer(GL_BACK);
  if ((bufferFlags & 2) != 0) draw();
}

// The texture pictures are blitted through: a GL name past every texture slot's, made once.
GLuint pictTextureName() { return static_cast<GLuint>(gOGL.textureCount) + 1; }

bool makePictTexture() {
  // A negative value means the texture is not made yet. It becomes 1 only after the GL check
  // below, so a failed attempt is tried again at the next picture.
  if (gOGL.scratchTexture >= 0) return true;
  const int32_t side = qv_OGL_PictTextureSize();
  glBindTexture(GL_TEXTURE_2D, pictTextureName());
  // The raw bind bypasses the cache. -2 is neither a slot number nor the -1 used for untextured
  // drawing, so the cached id cannot pass for the texture really bound.
  gOGL.boundTexture = -2;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // GL's default minifying filter needs mipmaps; with only level 0 present the texture would be
  // incomplete and would not be applied.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  // The null pointer only reserves storage; qv_OGL_BlitPict later fills the corner it needs.
  glTexImage2D(GL_TEXTURE_2D, 0, gOGL.depthAsked != 16 ? GL_RGBA8 : GL_RGB5_A1, side, side, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, nullptr);
  if (!qv_OGL_CheckGLError()) return false;
  gOGL.scratchTexture = 1;
  return true;
}

}  // namespace

int32_t qv_OGL_PictTextureSize() {
  // For a 640 x 480 window the covering power of two is 1024; if the card's limit is 512, the side
  // is 512 and larger pictures are cropped.
  const int32_t window = qv_OGL_NextPowerOfTwo(std::max(gOGL.windowWidth, gOGL.windowHeight));
  return std::max(1, std::min(gOGL.maxTextureSize, window));
}

void qv_OGL_Begin2D() {
  QV_TRACE("qv_OGL_Begin2D");
  // The switch happens once: qv_OGL_InitRasterizer clears twoD, and the next 2D call then sets
  // everything up again.
  if (gOGL.twoD || !gOGL.videoStarted) return;
  gOGL.twoD = true;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // One unit is one pixel, with y 0 at the bottom edge.
  glOrtho(0.0, gOGL.windowWidth, 0.0, gOGL.windowHeight, 0.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDepthFunc(GL_ALWAYS);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, gOGL.windowWidth, gOGL.windowHeight);
  glDisableClientState(GL_COLOR_ARRAY);
  // The colour array is off: the shading cache no longer knows the state.
  gOGL.smooth = -1;
  gOGL.drawMode = -1;
  if (gOGL.textureUnits >= 2) {
    QV_CALL(qv_OS_OpenGL_ActiveTexture(0), );
    QV_CALL(qv_OS_OpenGL_ActiveClientTexture(0), );
  }
}

bool qv_OGL_DrawRect(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t red, uint8_t green, uint8_t blue,
                     int32_t bufferFlags) {
  QV_TRACE("qv_OGL_DrawRect");
  QV_REQUIRE_STARTED(false);
  if (!gOGL.videoStarted) return false;
  QV_CALL(qv_OGL_Begin2D(), false);
  QV_CALL(qv_OGL_SetBlendMode(0), false);
  QV_CALL(qv_OGL_SetTexturing(false), false);
  glColor4f(red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f);
  // In a window 480 high, y 10 and height 20 give top 470, and the rectangle reaches down to 450.
  const int32_t top = gOGL.windowHeight - y;
  intoBuffers(bufferFlags, [&] { glRecti(x, top, x + width, top - height); });
  QV_CALL(qv_OGL_SetTexturing(true), false);
  return qv_OGL_CheckGLError();
}

bool qv_OGL_BlitPict(const uint8_t* bitmap, const qvu_PaletteEntry* palette, int32_t, int32_t width, int32_t height,
                     int32_t rowBytes, int32_t transparentIndex, int32_t x, int32_t y, int32_t bufferFlags) {
  QV_TRACE("qv_OGL_BlitPict");
  QV_REQUIRE_STARTED(false);
  QV_REQUIRE_PTRS(false, bitmap, palette);
  if (!gOGL.videoStarted) return false;
  const int32_t side = qv_OGL_PictTextureSize();
  // Only the drawn size is cropped. rowBytes keeps the source's full row step, so the remaining
  // rows still line up.
  width = std::min(width, side);
  height = std::min(height, side);
  if (width < 1 || height < 1) return true;
  if (!makePictTexture()) return false;
  QV_CALL(qv_OGL_Begin2D(), false);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  QV_CALL(qv_OGL_SetDrawMode(1), false);
  QV_CALL(qv_OGL_SetSecondTexture(false), false);
  QV_CALL(qv_OGL_SetBlendMode(transparentIndex != -1 ? 1 : 0), false);
  auto* pixels = static_cast<uint8_t*>(gOGL.scratch.resizeSize(width * height * 4, 1.0));
  if (pixels == nullptr) return false;
  if (!ConvertBitmap(bitmap, palette, width, height, rowBytes, 8, pixels, width * 4, true, false)) return false;
  glBindTexture(GL_TEXTURE_2D, pictTextureName());
  gOGL.boundTexture = -2;
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  // The quad must stop where the uploaded pixels end: 320 columns in a 1024 texture give u 0.3125.
  const float u = static_cast<float>(width) / side;
  const float v = static_cast<float>(height) / side;
  const float left = static_cast<float>(x);
  const float right = static_cast<float>(x + width);
  const float bottom = static_cast<float>(gOGL.windowHeight - y - height);
  const float top = static_cast<float>(gOGL.windowHeight - y);
  intoBuffers(bufferFlags, [&] {
    glBegin(GL_QUADS);
    // v 0 is at the bottom edge, so the first uploaded row is the lowest one on the screen.
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(left, bottom);
    glTexCoord2f(u, 0.0f);
    glVertex2f(right, bottom);
    glTexCoord2f(u, v);
    glVertex2f(right, top);
    glTexCoord2f(0.0f, v);
    glVertex2f(left, top);
    glEnd();
  });
  return qv_OGL_CheckGLError();
}

bool qv_OGL_BlitSpriteTexture(int16_t id, const void* spriteInfo, uint32_t colour, const float corners[8]) {
  QV_TRACE_INT("qv_OGL_BlitSpriteTexture", id);
  QV_REQUIRE_STARTED(false);
  QV_REQUIRE_PTRS(false, spriteInfo, corners);
  QV_REQUIRE_INT(id >= 0 && id < qv_GetTextureCount() && id < gOGL.textureCount, qv_TextureOverflow, id, false);
  QV_REQUIRE_INT(gTextureTab[id].inUse != 0, qv_SpriteTextureNotDefined, id, false);
  const uint8_t alpha = static_cast<uint8_t>(colour >> 24);
  // A fully transparent sprite or a stopped video counts as success, not as a failure.
  if (alpha == 0 || !gOGL.videoStarted) return true;
  QV_CALL(qv_OGL_Begin2D(), false);
  QV_CALL(qv_OGL_SetDrawMode(1), false);
  QV_CALL(qv_OGL_SetSecondTexture(false), false);
  QV_CALL(qv_OGL_BindTexture(id), false);
  QV_CALL(qv_OGL_SetBlendMode(gTextureTab[id].mode == qv_TexModeAdd ? 2 : 1), false);
  // Signed byte colours reach 1.0 at 127, so the alpha is halved to fit: 255 becomes 127, fully
  // opaque.
  glColor4b(127, 127, 127, static_cast<GLbyte>(alpha >> 1));
  const qv_OGLTextureEntry& entry = gOGL.textures[id];
  const float h = static_cast<float>(gOGL.windowHeight);
  // The order matches the corners (top-left, top-right, bottom-left, bottom-right), which is also
  // the order a triangle strip needs to form one quad.
  const float uv[4][2] = {{0.0f, 0.0f}, {entry.uScale, 0.0f}, {0.0f, entry.vScale}, {entry.uScale, entry.vScale}};
  glBegin(GL_TRIANGLE_STRIP);
  for (int i = 0; i < 4; ++i) {
    glTexCoord2f(uv[i][0], uv[i][1]);
    glVertex2f(corners[2 * i], h - corners[2 * i + 1]);
  }
  glEnd();
  return qv_OGL_CheckGLError();
}

void qv_OGL_BuildFontLists() {
  QV_TRACE("qv_OGL_BuildFontLists");
  if (!gOGL.videoStarted) return;
  // Older lists are freed first, since overwriting the base would lose their names.
  if (gOGL.fontListBase != 0) qv_OGL_DeleteFontLists();
  QV_CALL(qv_OGL_BindTexture(kFontTexture), );
  const GLuint base = glGenLists(256);
  if (!qv_OGL_CheckGLError()) return;
  constexpr float kCell = 1.0f / 16.0f;
  for (int k = 0; k < 256; ++k) {
    // List 33 takes column 1 and row 2 of the grid: u 0.0625, v 0.125.
    const float u = static_cast<float>(k % 16) / 16.0f;
    const float v = static_cast<float>(k / 16) / 16.0f;
    glNewList(base + k, GL_COMPILE);
    glBegin(GL_QUADS);
    glTexCoord2f(u, v);
    // The cell's smaller v goes to the upper edge (y 8), because v grows downwards in the font
    // texture while y grows upwards.
    glVertex2i(0, 8);
    glTexCoord2f(u, v + kCell);
    glVertex2i(0, 0);
    glTexCoord2f(u + kCell, v + kCell);
    glVertex2i(8, 0);
    glTexCoord2f(u + kCell, v);
    glVertex2i(8, 8);
    glEnd();
    // The move is compiled into the list, so consecutive calls place the characters side by side.
    glTranslatef(8.0f, 0.0f, 0.0f);
    glEndList();
  }
  // Stored only after the lists are recorded; a nonzero base is what lets qv_OGL_DrawTextGrid
  // draw.
  gOGL.fontListBase = base;
  qv_OGL_CheckGLError();
}

void qv_OGL_DeleteFontLists() {
  QV_TRACE("qv_OGL_DeleteFontLists");
  if (gOGL.fontListBase == 0 || !gOGL.videoStarted) return;
  glDeleteLists(gOGL.fontListBase, 256);
  gOGL.fontListBase = 0;
}

void qv_OGL_DrawTextGrid(int32_t x, int32_t y, const uint8_t* characters, int32_t rows, int32_t columns,
                         uint32_t colour) {
  QV_TRACE("qv_OGL_DrawTextGrid");
  QV_REQUIRE_PTRS(, characters);
  if (!gOGL.videoStarted || gOGL.fontListBase == 0) return;
  glDisable(GL_DEPTH_TEST);
  glMatrixMode(GL_PROJECTION);
  // The caller's projection is saved here and restored at the end, so text does not depend on
  // qv_OGL_Begin2D.
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0.0, gOGL.windowWidth, 0.0, gOGL.windowHeight, 0.0, 1.0);
  glColor4b(static_cast<GLbyte>((colour & 0xFF) >> 1), static_cast<GLbyte>(((colour >> 8) & 0xFF) >> 1),
            static_cast<GLbyte>(((colour >> 16) & 0xFF) >> 1), static_cast<GLbyte>((colour >> 24) >> 1));
  QV_CALL(qv_OGL_SetDrawMode(1), );
  QV_CALL(qv_OGL_BindTexture(kFontTexture), );
  QV_CALL(qv_OGL_SetSecondTexture(false), );
  QV_CALL(qv_OGL_SetBlendMode(1), );
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  // The origin is the lower-left corner of the first cell, because the lists draw upwards from 0
  // to 8. With a window height of 480 and y 0 it lies at 472.
  glTranslatef(static_cast<float>(x), static_cast<float>(gOGL.windowHeight - (y + 8)), 0.0f);
  for (int32_t row = 0; row < rows; ++row) {
    for (int32_t column = 0; column < columns; ++column) {
      const uint8_t c = characters[row * columns + column];
      if (c <= 32) {
        glTranslatef(8.0f, 0.0f, 0.0f);
      } else {
        // The letter A (65) calls list 33; the highest byte, 255, calls list 223, still within the
        // 256 lists.
        glCallList(gOGL.fontListBase + (c - 32));
      }
    }
    // Blanks and drawn characters both advance 8, so stepping back 8 times the column count
    // returns exactly to the row's start.
    glTranslatef(-8.0f * columns, -8.0f, 0.0f);
  }
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glEnable(GL_DEPTH_TEST);
  qv_OGL_CheckGLError();
}

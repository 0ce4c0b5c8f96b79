// The back-end table of renderer kind 4: the OpenGL back end's operations as the renderer dispatch
// calls them.
#include "engine/opengl/opengl_back_end.h"
#include "engine/opengl/ogl_new_shape.h"
#include "engine/opengl/opengl_2d.h"
#include "engine/opengl/opengl_mesh.h"
#include "engine/opengl/opengl_setup.h"
#include "engine/opengl/opengl_textures.h"

namespace {

// The table's signature carries seven integers; this back end uses none of them.
void swapBuffers(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { qv_OGL_SwapScreenBuffer(); }

// The corners arrive untyped and must point to eight floats. The colour keeps its bits through the
// cast, with the alpha in the top byte; the float and the 16-bit argument are not used.
bool blitSprite(int16_t id, const void* sprite, float, uint16_t, int32_t colour, const void* corners) {
  return qv_OGL_BlitSpriteTexture(id, sprite, static_cast<uint32_t>(colour), static_cast<const float*>(corners));
}

// The untyped pointer and the integer before the buffer flags are dropped.
bool drawRect(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t red, uint8_t green, uint8_t blue, void*,
              int32_t, int32_t bufferFlags) {
  return qv_OGL_DrawRect(x, y, width, height, red, green, blue, bufferFlags);
}

void setTextureWrap(int16_t id, int32_t wrapFlags) { qv_OGL_SetTextureWrap(id, wrapFlags); }

}  // namespace

const qv_BackEndProcs& qv_OpenGLBackEnd() {
  // The table is filled once, at the first call, and the returned reference stays valid while the
  // program runs.
  static const qv_BackEndProcs procs = [] {
    // The empty braces zero the table, so an operation that is not assigned below stays a null
    // pointer rather than a random address.
    qv_BackEndProcs table{};
    table.initIM = qv_OGL_InitIM;
    table.exitIM = qv_OGL_ExitIM;
    table.clearViewPort = qv_OGL_ClearViewPort;
    table.initRasterizer = qv_OGL_InitRasterizer;
    table.rasterizePrimitives = qv_OGL_RasterizePrimitives;
    table.swapBuffers = swapBuffers;
    table.defineTexture = qv_OGL_DefineTexture_LL;
    table.releaseTexture = qv_OGL_ReleaseTexture_LL;
    table.setTextureWrap = setTextureWrap;
    table.refreshTexturePalette = qv_OGL_RefreshTexturePalette;
    table.blitSpriteTexture = blitSprite;
    table.drawRect = drawRect;
    table.getTexel = qv_OGL_GetTexel;
    table.setScreenSize = qv_OGL_SetScreenSize;
    table.bitmapToTexture = qv_OGL_BitmapToTexture_LL;
    table.newShape = qv_OGL_NewShape_LL;
    return table;
  }();
  return procs;
}

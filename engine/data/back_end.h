// The renderer back-end operation set: what the renderer dispatch (renderer_dispatch.h) forwards to
// the back end of the current renderer kind. Each back end supplies one table; a null entry means
// the kind has nothing to do for that operation (the dispatch then does nothing and reports nothing).
//
// The tables of the four kinds:
//   1 software   qv_SoftBackEnd()      (engine/soft/soft_back_end.h)
//   2 Glide      qv_GlideBackEnd()     (engine/glide/glide_back_end.h)
//   4 OpenGL     qv_OpenGLBackEnd()    (engine/opengl/opengl_back_end.h)
//   8 Direct3D   built into the dispatch: its entry points report 1605
// The engine's top layer registers the first three (engine/system/back_end_install.h).
// Tests replace a kind's table with qv_SetBackEndProcs (renderer_dispatch.h), for instance with the
// test back end of engine/testkit/test_back_end.h, so that engine tests run without GL.
#pragma once

#include <cstdint>

#include "engine/base/memory.h"

struct qv_ViewPort;
struct qv_TextureInfo;
struct qv_Shape;

struct qv_BackEndProcs {
  void (*initIM)();                                         // the back end's own start
  void (*exitIM)();                                         // and stop
  void (*resizeWorkBuffer)(int32_t size);
  void (*clearViewPort)(qv_ViewPort* viewPort);
  bool (*initRasterizer)(qv_ViewPort* viewPort);            // per-frame start of a view port
  void (*rasterizePrimitives)(qv_ViewPort* viewPort);
  void (*swapBuffers)(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g);
  bool (*defineTexture)(int16_t id, qv_TextureInfo* info);
  void (*releaseTexture)(int16_t id);
  void (*setTextureWrap)(int16_t id, int32_t wrapFlags);
  void (*refreshTexturePalette)(int16_t id, int32_t argument);
  bool (*checkViewPortChanged)(qv_ViewPort* viewPort);
  bool (*blitSpriteTexture)(int16_t id, const void* sprite, float scale, uint16_t angle, int32_t argument,
                            const void* destination);
  // Colour bytes; image base and row bytes address the software kind's target surface (the
  // hardware kinds ignore them); buffer flags: bit 0 front, bit 1 back.
  bool (*drawRect)(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t red, uint8_t green, uint8_t blue,
                   void* imageBase, int32_t rowBytes, int32_t bufferFlags);
  bool (*getTexel)(int16_t id, int32_t x, int32_t y, uint8_t colour[4]);  // red, green, blue, alpha
  void (*setScreenSize)(int32_t width, int32_t height);
  void (*printTexMemInfo)(qv_PrintfProc print);
  bool (*bitmapToTexture)(int16_t id, void* bitmap, int32_t width, int32_t height, int32_t rowBytes, int16_t depth,
                          int32_t valueA, int32_t valueB, int32_t copyWidth, int32_t copyHeight);
  void (*newShape)(qv_Shape* shape);
};

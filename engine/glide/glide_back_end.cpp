// The back-end table of renderer kind 2: the Glide back end's operations as the renderer dispatch
// calls them.
#include "engine/glide/glide_back_end.h"

#include "engine/glide/glide.h"

namespace {

void swapBuffers(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { qv_3Dfx_SwapBuffers(); }

// The sprite record is the clip rectangle (left, top, right, bottom) and the destination the three
// corner points (x, y pairs).
bool blitSprite(int16_t id, const void* clip, float, uint16_t, int32_t colour, const void* corners) {
  return qv_3Dfx_BlitSpriteTexture(id, static_cast<const float*>(corners), static_cast<uint32_t>(colour),
                                   static_cast<const float*>(clip));
}

bool drawRect(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t red, uint8_t green, uint8_t blue, void*,
              int32_t, int32_t bufferFlags) {
  return qv_3Dfx_DrawRect(x, y, width, height, red, green, blue, bufferFlags);
}

bool bitmapToTexture(int16_t id, void* bitmap, int32_t width, int32_t height, int32_t rowBytes, int16_t depth, int32_t,
                     int32_t, int32_t copyWidth, int32_t copyHeight) {
  return qv_3Dfx_BitmapToTexture_LL(id, bitmap, width, height, rowBytes, depth, copyWidth, copyHeight);
}

}  // namespace

const qv_BackEndProcs& qv_GlideBackEnd() {
  static const qv_BackEndProcs procs = [] {
    qv_BackEndProcs table{};
    table.initIM = qv_3Dfx_InitIM;
    table.exitIM = qv_3Dfx_ExitIM;
    table.clearViewPort = qv_3Dfx_ClearViewPort;
    table.initRasterizer = qv_3Dfx_InitRasterizer;
    table.rasterizePrimitives = qv_3Dfx_RasterizePrimitives;
    table.swapBuffers = swapBuffers;
    table.defineTexture = qv_3Dfx_DefineTexture_LL;
    table.releaseTexture = qv_3Dfx_ReleaseTexture_LL;
    table.setTextureWrap = qv_3Dfx_SetTextureWrap;
    table.refreshTexturePalette = qv_3Dfx_RefreshTexturePalette;
    table.blitSpriteTexture = blitSprite;
    table.drawRect = drawRect;
    table.getTexel = qv_3Dfx_GetTexel;
    table.printTexMemInfo = qv_3Dfx_PrintTexMemInfo;
    table.bitmapToTexture = bitmapToTexture;
    return table;
  }();
  return procs;
}

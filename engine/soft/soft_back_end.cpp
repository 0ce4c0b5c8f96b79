// The software renderer's back-end table (renderer kind 1): shape creation, the work buffers, the
// rasterizer, the view-port clear, rectangle fills and the texture table (definition, release, palette
// refresh, texel reads, bitmap copies) and the sprite blit (its target record: soft_blit.h).
#include "engine/soft/soft_back_end.h"

#include "engine/soft/soft_blit.h"
#include "engine/soft/soft_draw_rect.h"
#include "engine/soft/soft_frame.h"
#include "engine/soft/soft_frame_setup.h"
#include "engine/soft/soft_new_shape.h"
#include "engine/soft/soft_texture.h"
#include "engine/soft/soft_work_buffers.h"

const qv_BackEndProcs& qv_SoftBackEnd() {
  static const qv_BackEndProcs procs = [] {
    qv_BackEndProcs table{};
    table.newShape = qv_Soft_NewShape_LL;
    table.initIM = qv_Soft_LayoutMainWorkBuffer;
    table.exitIM = qv_Soft_ReleaseWorkBuffers;
    table.resizeWorkBuffer = qv_Soft_ResizeMainWorkBuffer;
    table.checkViewPortChanged = qv_Soft_CheckViewPortChanged;
    table.initRasterizer = qv_Soft_SetupRasterizerGlobals;
    table.rasterizePrimitives = qv_Soft_RasterizePrimitives;
    table.clearViewPort = qv_Soft_ClearViewPort;
    table.drawRect = qv_Soft_DrawRect;
    table.defineTexture = qv_Soft_DefineTexture_LL;
    table.releaseTexture = qv_Soft_ReleaseTexture_LL;
    table.refreshTexturePalette = qv_Soft_RefreshTexturePalette;
    table.getTexel = qv_Soft_GetTexel;
    table.bitmapToTexture = qv_Soft_BitmapToTexture_LL;
    table.blitSpriteTexture = qv_Soft_BlitSpriteTextureEntry;
    return table;
  }();
  return procs;
}

// The Glide back end's frame: a view port's start (clip rectangle, slicing and texture layout,
// masks written into the depth buffer, the clear, the mipmapping switch, the fog table), the drawing
// of its primitives through the hardware draw path, the buffer swap and the view-port clear.
#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/glide/glide.h"
#include "engine/glide/glide_draw.h"
#include "engine/glide/glide_state.h"
#include "engine/scene/hardware_draw_path.h"
#include "engine/scene/color_port.h"
#include "engine/scene/pipeline.h"
#include "engine/scene/proc_prim.h"
#include "engine/scene/viewport.h"

using platform::GlideLfbInfo;
using platform::GlideProcs;
using platform::GlideVertex;
using platform::kGlideAuxBuffer;
using platform::kGlideBackBuffer;
using platform::kGlideBlendOne;
using platform::kGlideBlendOneMinusSrcAlpha;
using platform::kGlideBlendSrcAlpha;
using platform::kGlideBlendZero;
using platform::kGlideCmpLessEqual;
using platform::kGlideCmpNotEqual;
using platform::kGlideCombineLocal;
using platform::kGlideCombineScaleOther;
using platform::kGlideDepthWBuffer;
using platform::kGlideDepthWBufferCompareToBias;
using platform::kGlideFactorLocal;
using platform::kGlideFactorZero;
using platform::kGlideFogDisable;
using platform::kGlideFogWithTable;
using platform::kGlideFrontBuffer;
using platform::kGlideLfbDepth16;
using platform::kGlideLfbWriteOnly;
using platform::kGlideMipMapDisable;
using platform::kGlideMipMapNearest;
using platform::kGlideOriginUpperLeft;
using platform::kGlideSourceConstant;
using platform::kGlideSourceIterated;
using platform::kGlideSourceTexture;

namespace {

// Packs three bytes into Glide's ARGB word with alpha at full. Bytes 10, 20, 30 (hex) give
// FF102030. The shifts fix the order red, green, blue, so index 0 must hold red.
uint32_t argb(const uint8_t rgb[3]) {
  return 0xFF000000u | (static_cast<uint32_t>(rgb[0]) << 16) | (static_cast<uint32_t>(rgb[1]) << 8) | rgb[2];
}

// The gate both frame procedures pass before touching the board. An inactive view port gives a
// plain false with no error code, so a switched-off port is skipped as a normal case. The world is
// demanded for the frame's start but not for drawing the primitives.
bool frameReady(qv_ViewPort* viewPort, bool needWorld) {
  QV_REQUIRE_PTRS(false, viewPort);
  QV_REQUIRE(viewPort->state == kViewPortCreated, qv_ViewPortWasntNewed, false);
  if (viewPort->active == 0) return false;
  QV_REQUIRE(DaColorPort != nullptr, qv_ColorPortWasntSet, false);
  QV_REQUIRE(DaColorPort->state == kColorPortCreated, qv_ColorPortWasntNewed, false);
  if (needWorld) QV_REQUIRE(viewPort->world != nullptr, qv_MissingWorld, false);
  QV_REQUIRE(gFx.setUp, qv_3DfxWasntInitialized, false);
  return true;
}

// The view port's area limited to the screen.
void setClip(const qv_ViewPort* viewPort) {
  const float sw = static_cast<float>(gFx.screenWidth);
  const float sh = static_cast<float>(gFx.screenHeight);
  float left = static_cast<float>(viewPort->x), top = static_cast<float>(viewPort->y);
  if (left < 0.0f) left = 0.0f;
  if (top < 0.0f) top = 0.0f;
  if (left > sw) left = sw;
  if (top > sh) top = sh;
  float width = static_cast<float>(viewPort->width), height = static_cast<float>(viewPort->height);
  // The size is cut after the position has been limited. On a screen 640 wide, x = 600 with width
  // 100 leaves width 40. With x = 700, left becomes 640 and the width 0, so the area is empty
  // rather than negative.
  if (left + width > sw) width = sw - left;
  if (top + height > sh) height = sh - top;
  gFx.clipLeft = left;
  gFx.clipTop = top;
  gFx.clipWidth = width < 0.0f ? 0.0f : width;
  gFx.clipHeight = height < 0.0f ? 0.0f : height;
}

void clipWindow() {
  // Glide takes corner coordinates here, not a size, and the right and bottom edges are exclusive.
  // The rectangle comes from gFx, so setClip has to run first.
  platform::glide().grClipWindow(static_cast<uint32_t>(gFx.clipLeft), static_cast<uint32_t>(gFx.clipTop),
                       static_cast<uint32_t>(gFx.clipLeft + gFx.clipWidth),
                       static_cast<uint32_t>(gFx.clipTop + gFx.clipHeight));
}

bool anyMaskActive(const qv_ViewPort* viewPort) {
  for (const qv_Mask& mask : viewPort->masks) {
    if (mask.state == kMaskInitialised && mask.active != 0 && mask.runs != nullptr) return true;
  }
  return false;
}

// Writes the active masks' spans into the depth buffer when a mask was switched or moved.
void writeMasks(qv_ViewPort* viewPort) {
  // Compares each mask's switch, offset and runs pointer with what gFx.masks remembers and stores
  // the new state at once. Every mask has to be visited, so the loop does not stop at the first
  // change. An inactive mask's movements do not count. Runs are compared by address, so editing
  // them in place goes unnoticed.
  bool changed = false;
  for (int i = 0; i < kViewPortMasks; ++i) {
    const qv_Mask& mask = viewPort->masks[i];
    const bool on = mask.state == kMaskInitialised && mask.active != 0 && mask.runs != nullptr;
    qv_3DfxMaskMemory& seen = gFx.masks[i];
    if (on != seen.on || (on && (mask.offsetX != seen.x || mask.offsetY != seen.y || mask.runs != seen.runs))) {
      changed = true;
    }
    seen = qv_3DfxMaskMemory{on, mask.offsetX, mask.offsetY, mask.runs};
  }
  if (!changed) return;
  // The value alternates between 0 and 1 with each change. Pixels left by the previous spans hold
  // the other value, so the not-equal test in clearArea covers them again, while the new spans are
  // spared.
  viewPort->maskValue3Dfx = static_cast<int16_t>(viewPort->maskValue3Dfx == 0 ? 1 : 0);
  const GlideProcs& gr = platform::glide();
  GlideLfbInfo lfb{};
  if (!gr.grLfbLock(kGlideLfbWriteOnly, kGlideAuxBuffer, kGlideLfbDepth16, kGlideOriginUpperLeft, false, &lfb)) {
    qv_Error(qv_3DfxError);
    return;
  }
  const uint16_t value = static_cast<uint16_t>(viewPort->maskValue3Dfx);
  const int32_t left = static_cast<int32_t>(gFx.clipLeft), top = static_cast<int32_t>(gFx.clipTop);
  const int32_t width = static_cast<int32_t>(gFx.clipWidth), height = static_cast<int32_t>(gFx.clipHeight);
  for (const qv_Mask& mask : viewPort->masks) {
    if (mask.state != kMaskInitialised || mask.active == 0 || mask.runs == nullptr) continue;
    // runsSize is in bytes. 48 bytes hold 12 integers, which is four triples of row, first column
    // and end column. A size of 0 or less sets no practical limit, and the end marker alone then
    // stops the walk.
    const int32_t limit = mask.runsSize > 0 ? mask.runsSize / static_cast<int32_t>(sizeof(int32_t)) : INT32_MAX;
    for (int32_t k = 0; k + 2 < limit && mask.runs[k] != kMaskRunsEnd; k += 3) {
      const int32_t row = mask.runs[k] + mask.offsetY;
      int32_t first = mask.runs[k + 1] + mask.offsetX;
      int32_t end = mask.runs[k + 2] + mask.offsetX;
      // Rows and columns are relative to the clip area, and spans are trimmed to it because direct
      // buffer writes do not pass through the clip window. The end column is exclusive: with
      // offset 5, a span 10 to 20 writes columns 15 to 24.
      if (row < 0 || row >= height) continue;
      if (first < 0) first = 0;
      if (end > width) end = width;
      auto* line = reinterpret_cast<uint8_t*>(lfb.base) + static_cast<ptrdiff_t>(top + row) * lfb.strideBytes;
      for (int32_t x = first; x < end; ++x) std::memcpy(line + 2 * (left + x), &value, 2);
    }
  }
  gr.grLfbUnlock(kGlideLfbWriteOnly, kGlideAuxBuffer);
}

// Clears the view port's area: around the masks with a far quad that leaves pixels of the mask value,
// or the whole buffer.
void clearArea(qv_ViewPort* viewPort) {
  const GlideProcs& gr = platform::glide();
  const uint32_t colour = argb(viewPort->backColor);
  if (!anyMaskActive(viewPort)) {
    // With no mask to spare, the fast clear does the work, limited by the clip window set
    // beforehand. Depth 0xFFFF is the farthest value, so whatever is drawn next passes the
    // less-or-equal test.
    gr.grBufferClear(colour, 0, 0xFFFF);
    return;
  }
  // In this mode the test compares the stored depth with the bias level instead of the incoming
  // pixel's depth. Together with not-equal, the quad fills all pixels except those holding the
  // mask value.
  gr.grDepthBufferMode(kGlideDepthWBufferCompareToBias);
  gr.grDepthBufferFunction(kGlideCmpNotEqual);
  gr.grDepthBiasLevel(viewPort->maskValue3Dfx);
  gr.grColorCombine(kGlideCombineLocal, kGlideFactorZero, kGlideSourceConstant, kGlideSourceConstant, false);
  gr.grConstantColorValue(colour);
  const float l = gFx.clipLeft, t = gFx.clipTop, r = gFx.clipLeft + gFx.clipWidth, b = gFx.clipTop + gFx.clipHeight;
  GlideVertex quad[4] = {};
  const float corners[4][2] = {{l, t}, {r, t}, {r, b}, {l, b}};
  for (int i = 0; i < 4; ++i) {
    quad[i].x = corners[i][0];
    quad[i].y = corners[i][1];
    // Glide receives 1/w, so this places the quad at w = 65535, the far end of the w-buffer's
    // range, to match what the plain clear leaves behind.
    quad[i].oow = 1.0f / 65535.0f;
  }
  gr.grDrawPolygonVertexList(4, quad);
  // Only the buffer mode is put back here. The not-equal function stays set until
  // qv_3Dfx_InitRasterizer selects less-or-equal after this call.
  gr.grDepthBufferMode(kGlideDepthWBuffer);
  gFxDraw.kind = -1;  // the combine state changed
}

}  // namespace

// Start and end are in the same w units as gFx.fogW. Entries below start get 0, those above end
// get 255, and those between rise linearly: with start 1000 and end 3000, w = 2000 gives 127. When
// end is not above start, the ramp becomes a step at start, which also keeps the division from
// meeting zero. The last entry is 254 whatever the range.
void qv_3Dfx_FillFogTable(float start, float end, uint8_t table[64]) {
  for (int32_t i = 0; i < kFxFogEntries; ++i) {
    const float w = gFx.fogW[i];
    int32_t value;
    if (w < start) {
      value = 0;
    } else if (w > end || end <= start) {
      value = 255;
    } else {
      value = static_cast<int32_t>((w - start) * 255.0f / (end - start));
    }
    table[i] = static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
  }
  table[kFxFogEntries - 1] = 254;
}

bool qv_3Dfx_InitRasterizer(qv_ViewPort* viewPort) {
  QV_TRACE("qv_3Dfx_InitRasterizer");
  if (!frameReady(viewPort, true)) return false;
  QV_CALL(qv_SetViewPortGlobals(viewPort), false);
  setClip(viewPort);
  qv_3Dfx_ResetDrawState();
  for (int32_t i = 0; i < gFx.texCount; ++i) {
    const qv_3Dfx_TexSlot& fx = gFx.texSlots[i];
    // Slicing precedes the layout because qv_3Dfx_LayoutTexMem passes over textures still marked
    // toSlice and counts only those with converted data.
    if (fx.toSlice != 0 && fx.sliced == 0) QV_CALL(qv_3Dfx_SliceTexture(static_cast<int16_t>(i)), false);
  }
  if (!gFx.layoutValid) QV_CALL(qv_3Dfx_LayoutTexMem(), false);
  const GlideProcs& gr = platform::glide();
  // The texture's colour is multiplied by the colour interpolated from the vertices, while alpha
  // comes from the vertices alone. Blending one and zero replaces the old pixel, as opaque drawing
  // needs.
  gr.grColorCombine(kGlideCombineScaleOther, kGlideFactorLocal, kGlideSourceIterated, kGlideSourceTexture, false);
  gr.grAlphaCombine(kGlideCombineLocal, kGlideFactorZero, kGlideSourceIterated, kGlideSourceTexture, false);
  gr.grAlphaBlendFunction(kGlideBlendOne, kGlideBlendZero, kGlideBlendOne, kGlideBlendZero);
  // The clip window must be in place before clearArea, whose clear and quad are both bounded by
  // it. The masks go in between, since the quad tests the depth values they write.
  clipWindow();
  QV_CALL(writeMasks(viewPort), false);
  clearArea(viewPort);
  // The mode is sent to the units only when the flag differs from the one last applied for this
  // view port.
  if (viewPort->softFlag != viewPort->softFlagApplied3Dfx) {
    const int32_t mode = viewPort->softFlag != 0 ? kGlideMipMapNearest : kGlideMipMapDisable;
    for (int32_t tmu = 0; tmu < gFx.tmus; ++tmu) gr.grTexMipMapMode(tmu, mode, false);
    viewPort->softFlagApplied3Dfx = viewPort->softFlag;
  }
  gr.grDepthBufferFunction(kGlideCmpLessEqual);
  gr.grDepthMask(true);
  if (viewPort->fogOn != 0) {
    QV_REQUIRE(viewPort->fogStart != -1, qv_illegalOrMissingFogStart, false);
    QV_REQUIRE(viewPort->fogEnd != -1, qv_illegalOrMissingFogEnd, false);
    // Stretches distances so that yon lands on 65535, the w-buffer's limit. With yon 5000, a fog
    // start of 1000 becomes 13107. A start or end of -1 counts as not set and has been refused
    // above.
    const float scale = 65535.0f / viewPort->yon;
    qv_3Dfx_FillFogTable(static_cast<float>(viewPort->fogStart) * scale, static_cast<float>(viewPort->fogEnd) * scale,
                         gFx.fogTable);
    gr.grFogTable(gFx.fogTable);
    gr.grFogColorValue(argb(DaColorPort->backColor));
    gr.grFogMode(kGlideFogWithTable);
  } else {
    gr.grFogMode(kGlideFogDisable);
  }
  qv_3Dfx_ResetDrawState();
  return true;
}

void qv_3Dfx_RasterizePrimitives(qv_ViewPort* viewPort) {
  QV_TRACE("qv_3Dfx_RasterizePrimitives");
  if (!frameReady(viewPort, false)) return;
  const GlideProcs& gr = platform::glide();
  QV_CALL(qv_DrawSolidPrimitives(gAlphaPrimCount), );
  // Queued triangles are drawn with whatever state is current at the flush, so the opaque ones
  // must leave the queue before depth writes and blending change. The second flush below does the
  // same for the translucent ones.
  fx_FlushTriangles();
  // Translucent surfaces are still tested against the opaque depth but do not write their own, so
  // one cannot hide another drawn after it.
  gr.grDepthMask(false);
  gr.grAlphaBlendFunction(kGlideBlendSrcAlpha, kGlideBlendOneMinusSrcAlpha, kGlideBlendOne, kGlideBlendZero);
  QV_CALL(qv_DrawAlphaPrimitives(), );
  fx_FlushTriangles();
  // The next frame depends on this: Glide's buffer clear obeys the depth mask, and
  // qv_3Dfx_InitRasterizer clears before it sets the mask itself.
  gr.grDepthMask(true);
  gr.grAlphaBlendFunction(kGlideBlendOne, kGlideBlendZero, kGlideBlendOne, kGlideBlendZero);
  gr.grClipWindow(0, 0, static_cast<uint32_t>(gFx.screenWidth), static_cast<uint32_t>(gFx.screenHeight));
}

void qv_3Dfx_SwapBuffers() {
  QV_TRACE("qv_3Dfx_SwapBuffers");
  if (!gFx.vramOpen) return;
  // An interval of 1 waits for the vertical retrace, 0 swaps without waiting.
  platform::glide().grBufferSwap(qv_AppPrefs.vblSync != 0 ? 1 : 0);
  // The counter is the clock for texture memory. qv_3Dfx_FindSlot compares it with each slot's
  // lastFrame to tell slots in use from old ones.
  ++gFx.frame;
}

void qv_3Dfx_ClearViewPort(qv_ViewPort* viewPort) {
  QV_TRACE("qv_3Dfx_ClearViewPort");
  QV_REQUIRE_PTRS(, viewPort);
  QV_REQUIRE(gFx.setUp, qv_3DfxWasntInitialized, );
  setClip(viewPort);
  clipWindow();
  const GlideProcs& gr = platform::glide();
  const uint32_t colour = argb(viewPort->backColor);
  // Both buffers are cleared so the old picture does not return at the next swap. The back buffer
  // is selected last because drawing goes there.
  gr.grRenderBuffer(kGlideBackBuffer);
  gr.grBufferClear(colour, 0, 0xFFFF);
  gr.grRenderBuffer(kGlideFrontBuffer);
  gr.grBufferClear(colour, 0, 0xFFFF);
  gr.grRenderBuffer(kGlideBackBuffer);
}

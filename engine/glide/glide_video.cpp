// The Glide back end's board: presence, the modes it adds to a resolution list, opening and
// shutting the board, closing and reopening its window around a task switch, the back end's buffers
// and the render-state defaults.
#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/memory.h"
#include "engine/base/prefs.h"
#include "engine/base/strings.h"
#include "engine/glide/glide.h"
#include "engine/glide/glide_draw.h"
#include "engine/glide/glide_state.h"
#include "engine/base/statistics.h"
#include "engine/scene/tesselator.h"

using platform::GlideHardware;
using platform::GlideProcs;
using platform::GlideVertex;
using platform::kGlideBlendOne;
using platform::kGlideBlendZero;
using platform::kGlideChromakeyDisable;
using platform::kGlideClampWrap;
using platform::kGlideCombineLocal;
using platform::kGlideCombineScaleOther;
using platform::kGlideDepthWBuffer;
using platform::kGlideFactorLocal;
using platform::kGlideFactorZero;
using platform::kGlideFilterBilinear;
using platform::kGlideFogDisable;
using platform::kGlideHintStwHint;
using platform::kGlideRes320x200;
using platform::kGlideRes320x240;
using platform::kGlideRes400x256;
using platform::kGlideRes512x256;
using platform::kGlideRes512x384;
using platform::kGlideRes640x200;
using platform::kGlideRes640x350;
using platform::kGlideRes640x400;
using platform::kGlideRes640x480;
using platform::kGlideRes800x600;
using platform::kGlideRes856x480;
using platform::kGlideRes960x720;
using platform::kGlideSourceIterated;
using platform::kGlideSourceTexture;
using platform::kGlideStwHintSt0;
using platform::kGlideStwHintSt1;
using platform::kGlideStwHintW0;
using platform::kGlideStwHintW1;

namespace {

// Serves both ways: a requested size is turned into a Glide code, and the code that opened is
// turned back into the screen size.
struct ResolutionCode {
  int16_t width;
  int16_t height;
  int32_t code;
};
constexpr ResolutionCode kResolutions[] = {
    {320, 200, kGlideRes320x200}, {320, 240, kGlideRes320x240}, {400, 256, kGlideRes400x256},
    {512, 384, kGlideRes512x384}, {640, 200, kGlideRes640x200}, {640, 350, kGlideRes640x350},
    {640, 400, kGlideRes640x400}, {640, 480, kGlideRes640x480}, {800, 600, kGlideRes800x600},
    {960, 720, kGlideRes960x720}, {856, 480, kGlideRes856x480}, {512, 256, kGlideRes512x256},
};

// A code that is not in the table leaves both sizes as they were.
void sizeOfCode(int32_t code, int32_t& width, int32_t& height) {
  for (const ResolutionCode& r : kResolutions) {
    if (r.code == code) {
      width = r.width;
      height = r.height;
      return;
    }
  }
}

// Opens the board's window with `code`, else with 640 x 480; 1500 when both fail. The code opened is
// kept with the screen size.
bool openWindow(int32_t code) {
  const GlideProcs& gr = platform::glide();
  // Asks for two colour buffers and one auxiliary buffer. Init3DfxState uses the auxiliary one for
  // depth.
  if (!gr.grSstWinOpen(0, code, 0, 0, 0, 2, 1)) {
    code = kGlideRes640x480;
    if (!gr.grSstWinOpen(0, code, 0, 0, 0, 2, 1)) return qv_Error(qv_3DfxError);
  }
  // The code that really opened is kept, so after a fallback qv_3Dfx_RestoreVRAM asks for 640 x
  // 480 straight away.
  gFx.resolution = code;
  sizeOfCode(code, gFx.screenWidth, gFx.screenHeight);
  return true;
}

void appendMode(qvu_VideoMode& mode, int16_t width, int16_t height) {
  // Clearing the entry gives the fields not set below a known value.
  mode = qvu_VideoMode{};
  mode.width = width;
  mode.height = height;
  mode.depth = 16;
  mode.driver = qv_kRendererGlide;
  qv_strcpy(mode.driverName, "3Dfx Glide");
  mode.exclusive = 1;
  mode.maxTextureWidth = 256;
  mode.maxTextureHeight = 256;
}

}  // namespace

// A size that matches no entry exactly, such as 1024 x 768, becomes 640 x 480. Callers must
// therefore read back the size that was opened.
int32_t qv_3Dfx_ResolutionCode(int32_t width, int32_t height) {
  for (const ResolutionCode& r : kResolutions) {
    if (r.width == width && r.height == height) return r.code;
  }
  return kGlideRes640x480;
}

bool qv_3Dfx_Has3Dfx() {
  // The library has to be bound before its table of calls is used, so this test stays in front of
  // the query.
  if (!platform::glideBound()) return false;
  GlideHardware hardware{};
  return platform::glide().grSstQueryHardware(&hardware) && hardware.boards > 0;
}

void qv_3Dfx_GetResolutions(qvu_VideoMode** list, int32_t* count) {
  QV_TRACE("qv_3Dfx_GetResolutions");
  QV_REQUIRE_PTRS(, list, count);
  if (!qv_3Dfx_Has3Dfx()) return;
  int32_t kept = 0;
  // Room is made for five entries: the four modes and a blank one that ends the list. The count
  // grows by four, as the end entry is not counted. The caller's list is replaced only after the
  // growth has worked.
  qvu_VideoMode* fresh = qvu_GrowVideoModeList(*list, *count, 5, &kept);
  if (fresh == nullptr) return;
  const int16_t sizes[4][2] = {{512, 384}, {640, 400}, {640, 480}, {800, 600}};
  for (const auto& size : sizes) appendMode(fresh[kept++], size[0], size[1]);
  fresh[kept] = qvu_VideoMode{};
  *list = fresh;
  *count += 4;
}

void qv_3Dfx_InitVRAM(qvu_VideoMode* mode) {
  QV_TRACE("qv_3Dfx_InitVRAM");
  QV_REQUIRE_PTRS(, mode);
  QV_REQUIRE(!gFx.vramOpen, qv_3DfxVRAMAlreadyInitialized, );
  const int32_t width = mode->width;
  const int32_t height = mode->height;
  QV_REQUIRE(qv_3Dfx_Has3Dfx(), qv_3DfxLibOrCardNotPresent, );
  const GlideProcs& gr = platform::glide();
  gr.grGlideInit();
  GlideHardware hardware{};
  QV_REQUIRE(gr.grSstQueryHardware(&hardware), qv_3DfxError, );
  gr.grSstSelect(0);
  // The back end works with one or two texture units; more are treated as two.
  gFx.tmus = hardware.textureUnits >= 2 ? 2 : 1;
  mode->textureUnits = gFx.tmus;
  if (!openWindow(qv_3Dfx_ResolutionCode(width, height))) return;
  // The window may have fallen back to 640 x 480, so the caller's mode is rewritten with the size
  // really in use.
  mode->width = static_cast<int16_t>(gFx.screenWidth);
  mode->height = static_cast<int16_t>(gFx.screenHeight);
  mode->maxTextureWidth = kFxMaxSide;
  mode->maxTextureHeight = kFxMaxSide;
  gFx.vramOpen = true;
}

void qv_3Dfx_ExitVRAM() {
  QV_TRACE("qv_3Dfx_ExitVRAM");
  if (!platform::glideBound() || !gFx.vramOpen) return;
  platform::glide().grGlideShutdown();
  gFx.vramOpen = false;
}

void qv_3Dfx_KillVRAM() {
  QV_TRACE("qv_3Dfx_KillVRAM");
  if (!gFx.setUp) return;
  // Closes the window but keeps the buffers, texture slots and flags, so that qv_3Dfx_RestoreVRAM
  // can carry on with them.
  platform::glide().grSstWinClose();
}

void qv_3Dfx_RestoreVRAM() {
  QV_TRACE("qv_3Dfx_RestoreVRAM");
  if (!gFx.setUp) return;
  if (!openWindow(gFx.resolution)) return;
  // The state belongs to the window that was closed, so all of it is set again on the new one.
  Init3DfxState();
}

void Init3DfxState() {
  QV_TRACE("Init3DfxState");
  const GlideProcs& gr = platform::glide();
  gr.grDepthBufferMode(kGlideDepthWBuffer);
  // Depth writes must be on before the clear, since Glide clears the depth buffer only while its
  // mask allows it.
  gr.grDepthMask(true);
  gr.grBufferClear(0, 0, 0xFFFF);
  for (int32_t tmu = 0; tmu < gFx.tmus; ++tmu) {
    gr.grTexCombine(tmu, kGlideCombineLocal, kGlideFactorZero, kGlideCombineLocal, kGlideFactorZero, false, false);
    gr.grTexFilterMode(tmu, kGlideFilterBilinear, kGlideFilterBilinear);
    gr.grTexClampMode(tmu, kGlideClampWrap, kGlideClampWrap);
    // No texture counts as selected on this unit, so a choice made before the window was reopened
    // is not relied on.
    gFx.selected[tmu] = -1;
  }
  // Multiplies the texture colour by the iterated colour. Alpha, set on the next line, comes from
  // the iterated value alone, and the blend of one and zero simply overwrites the screen.
  gr.grColorCombine(kGlideCombineScaleOther, kGlideFactorLocal, kGlideSourceIterated, kGlideSourceTexture, false);
  gr.grAlphaCombine(kGlideCombineLocal, kGlideFactorZero, kGlideSourceIterated, kGlideSourceTexture, false);
  gr.grAlphaBlendFunction(kGlideBlendOne, kGlideBlendZero, kGlideBlendOne, kGlideBlendZero);
  gr.grChromakeyMode(kGlideChromakeyDisable);
  gr.grDepthBiasLevel(0);
  const uint32_t hints = gFx.tmus == 2 ? kGlideStwHintSt0 | kGlideStwHintW0 | kGlideStwHintSt1 | kGlideStwHintW1
                                       : kGlideStwHintSt0 | kGlideStwHintW0;
  gr.grHints(kGlideHintStwHint, hints);
  // Starts from zero because this also runs after a task switch; otherwise the memory of the units
  // would be added a second time.
  gFx.available = 0;
  for (int32_t tmu = 0; tmu < gFx.tmus; ++tmu) {
    gFx.tmuLow[tmu] = gr.grTexMinAddress(tmu);
    gFx.tmuHigh[tmu] = gr.grTexMaxAddress(tmu);
    gFx.available += gFx.tmuHigh[tmu] - gFx.tmuLow[tmu] + 1;
  }
  // The memory layout and the last palettes are marked invalid together, so nothing loaded earlier
  // is taken as still being on the board.
  gFx.layoutValid = false;
  gFx.lastPaletteValid[0] = gFx.lastPaletteValid[1] = false;
  gr.grFogMode(kGlideFogDisable);
}

void qv_3Dfx_InitIM() {
  QV_TRACE("qv_3Dfx_InitIM");
  // The board must be open first: the unit count found in qv_3Dfx_InitVRAM sizes the memory slots
  // below, and the state calls need a window.
  QV_REQUIRE(gFx.vramOpen, qv_3DfxVRAMWasntInitialized, );
  QV_REQUIRE(!gFx.setUp, qv_3DfxAlreadyInitialized, );
  qv_3Dfx_InstallDrawProcs();
  const qv_AppPrefsRecord& prefs = qv_AppPrefs;
  gFx.texCount = prefs.maxTextures > 0 ? prefs.maxTextures : 0;
  // One entry more than texCount keeps the buffer from being empty when no textures are allowed.
  // The loop below prepares texCount entries.
  QV_CALL(qv_NewBuffer(gFx.texSlots, sizeof(qv_3Dfx_TexSlot) * (gFx.texCount + 1), "g3DfxTexSlots"), );
  for (int32_t i = 0; i < gFx.texCount; ++i) {
    // The slot gets blank values before the reset, so the reset does not work on whatever the new
    // buffer contained.
    gFx.texSlots[i] = qv_3Dfx_TexSlot{};
    qv_3Dfx_ResetTexSlot(gFx.texSlots[i]);
  }
  // With 500 textures and two units this is 512 * 2 + 2 = 1026 slots.
  gFx.memSlotCapacity = (gFx.texCount + 12) * gFx.tmus + 2;
  gFx.memSlotCount = 0;
  QV_CALL(qv_NewBuffer(gFx.memSlots, sizeof(qv_3Dfx_MemSlot) * gFx.memSlotCapacity, "g3DfxMemSlots"), );
  gFx.vertexCapacity = (prefs.maxProjDots > 0 ? prefs.maxProjDots : 0) + 1;
  QV_CALL(qv_NewBuffer(gFx.vertices, sizeof(GlideVertex) * gFx.vertexCapacity, "g3DfxVertices"), );
  const int32_t prims = prefs.maxProjPrims > 0 ? prefs.maxProjPrims : 0;
  // Both queues grow with the primitive limit: 100 primitives give room for 304 vertices and 304
  // triangles, the latter with three indices each.
  gFx.queueCapacity = 3 * prims + 4;
  gFx.triangleCapacity = 3 * prims + 4;
  QV_CALL(qv_NewBuffer(gFx.queue, sizeof(GlideVertex) * gFx.queueCapacity, "g3DfxVertexQueue"), );
  QV_CALL(qv_NewBuffer(gFx.triangles, sizeof(int32_t) * 3 * gFx.triangleCapacity, "g3DfxTriangleQueue"), );
  QV_CALL(qv_NewBuffer(gFx.tileBuffer, kFxTileBufferBytes, "g3DfxTileBuffer"), );
  for (auto& unit : gFx.firstSlot) {
    for (int32_t& first : unit) first = -1;
  }
  for (int32_t i = 0; i < kFxFogEntries; ++i) gFx.fogW[i] = platform::glide().guFogTableIndexToW(i);
  for (qv_3DfxMaskMemory& mask : gFx.masks) mask = qv_3DfxMaskMemory{};
  Init3DfxState();
  qv_Statistics.hwNumTMUs = gFx.tmus;
  gFx.frame = 4;
  // Set last, so a failed allocation above leaves the back end marked as not set up, and usedSlot
  // refuses textures until every buffer exists.
  gFx.setUp = true;
}

void qv_3Dfx_ExitIM() {
  QV_TRACE("qv_3Dfx_ExitIM");
  QV_REQUIRE(gFx.setUp, qv_3DfxWasntInitialized, );
  // The slots own memory outside the buffers, so they are reset while the slot table and its count
  // are still there. The buffers then go in the reverse order of their allocation.
  for (int32_t i = 0; i < gFx.texCount; ++i) qv_3Dfx_ResetTexSlot(gFx.texSlots[i]);
  qv_ReleaseBuffer(gFx.tileBuffer, "g3DfxTileBuffer");
  qv_ReleaseBuffer(gFx.triangles, "g3DfxTriangleQueue");
  qv_ReleaseBuffer(gFx.queue, "g3DfxVertexQueue");
  qv_ReleaseBuffer(gFx.vertices, "g3DfxVertices");
  qv_ReleaseBuffer(gFx.memSlots, "g3DfxMemSlots");
  qv_ReleaseBuffer(gFx.texSlots, "g3DfxTexSlots");
  qv_SetTesselatorCallback(nullptr);
  gFx.texCount = 0;
  gFx.memSlotCapacity = 0;
  gFx.memSlotCount = 0;
  gFx.vertexCapacity = gFx.queueCapacity = gFx.triangleCapacity = 0;
  gFx.layoutValid = false;
  gFx.setUp = false;
}

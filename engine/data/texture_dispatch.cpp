/*
 * Sends texture operations to the back end of the renderer kind in the preferences, through a
 * table of function pointers for that kind. Two arrays hold the tables, and a replacement wins
 * over the built-in one. The lookup is repeated for every operation, so a new kind or table takes
 * effect at the next call. A table may be absent or leave members null, so the forwarders test
 * both before calling; those that return bool then answer false and the others do nothing. Tables
 * are kept by pointer, not copied, so a registered one must stay alive while it can be looked up.
 */
#include "engine/data/texture_dispatch.h"

#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/prefs.h"

namespace {

// The Direct3D kind: its code is absent, and the entry points that exist say so.
void d3dReport() { qv_Error(qv_Direct3DSourceWasntIncluded); }
bool d3dReportFalse() { return qv_Error(qv_Direct3DSourceWasntIncluded); }

// A member that reports and a null member behave differently: under this kind qv_DefineTexture_LL
// raises the error, while qv_ReleaseTexture_LL finds null and returns silently.
const qv_BackEndProcs kDirect3DBackEnd = {
    .initIM = d3dReport,
    .exitIM = d3dReport,
    .resizeWorkBuffer = nullptr,
    .clearViewPort = [](qv_ViewPort*) { d3dReport(); },
    .initRasterizer = nullptr,
    .rasterizePrimitives = [](qv_ViewPort*) { d3dReport(); },
    .swapBuffers = nullptr,
    .defineTexture = [](int16_t, qv_TextureInfo*) { return d3dReportFalse(); },
    .releaseTexture = nullptr,
    .setTextureWrap = nullptr,
    .refreshTexturePalette = nullptr,
    .checkViewPortChanged = nullptr,
    .blitSpriteTexture = nullptr,
    .drawRect = [](int32_t, int32_t, int32_t, int32_t, uint8_t, uint8_t, uint8_t, void*, int32_t, int32_t) {
      return d3dReportFalse();
    },
    .getTexel = nullptr,
    .setScreenSize = nullptr,
    .printTexMemInfo = nullptr,
    .bitmapToTexture = nullptr,
    .newShape = nullptr,
};

// Tables registered by the engine's top layer, and those put in place by qv_SetBackEndProcs, by kind
// index (1, 2, 4, 8 -> 0..3).
const qv_BackEndProcs* gBuiltIn[4] = {nullptr, nullptr, nullptr, &kDirect3DBackEnd};
// Null means "not replaced", so a kind cannot be switched off by storing null here; a table with
// null members does that.
const qv_BackEndProcs* gReplaced[4] = {nullptr, nullptr, nullptr, nullptr};

// Turns the kind's bit value into an array index: 4 gives 2, while 0 or a combination such as 3
// gives -1, which the callers test before indexing.
int kindIndex(int16_t kind) {
  switch (kind) {
    case qv_kRendererSoftware: return 0;
    case qv_kRendererGlide: return 1;
    case qv_kRendererOpenGL: return 2;
    case qv_kRendererDirect3D: return 3;
    default: return -1;
  }
}

}  // namespace

void qv_SetBackEndProcs(int16_t kind, const qv_BackEndProcs* procs) {
  int index = kindIndex(kind);
  if (index >= 0) gReplaced[index] = procs;
}

// Also null for a known kind as long as neither array holds a table for it, so the result must be
// tested.
const qv_BackEndProcs* qv_GetBackEndProcs(int16_t kind) {
  int index = kindIndex(kind);
  if (index < 0) return nullptr;
  if (gReplaced[index] != nullptr) return gReplaced[index];
  return gBuiltIn[index];
}

// Direct3D is refused here, which keeps its reporting table as the fallback, though
// qv_SetBackEndProcs can still replace it. While a replacement is set, a table registered here
// stays hidden behind it.
void qv_SetBuiltInBackEndProcs(int16_t kind, const qv_BackEndProcs* procs) {
  int index = kindIndex(kind);
  if (index >= 0 && kind != qv_kRendererDirect3D) gBuiltIn[index] = procs;
}

const qv_BackEndProcs* qv_CurrentBackEndProcs() { return qv_GetBackEndProcs(qv_AppPrefs.rendererKind); }

bool qv_DefineTexture_LL(int16_t id, qv_TextureInfo* info) {
  QV_TRACE_INT("qv_DefineTexture_LL", id);
  const qv_BackEndProcs* procs = qv_CurrentBackEndProcs();
  if (procs == nullptr || procs->defineTexture == nullptr) return false;
  return procs->defineTexture(id, info);
}

// Leaves the slot itself alone: whatever changes in the texture table on release is done by the
// back end's function.
void qv_ReleaseTexture_LL(int16_t id) {
  QV_TRACE_INT("qv_ReleaseTexture_LL", id);
  const qv_BackEndProcs* procs = qv_CurrentBackEndProcs();
  if (procs != nullptr && procs->releaseTexture != nullptr) procs->releaseTexture(id);
}

void qv_SetTextureWrap(int16_t id, int32_t wrapFlags) {
  QV_TRACE_INT("qv_SetTextureWrap", id);
  const qv_BackEndProcs* procs = qv_CurrentBackEndProcs();
  if (procs != nullptr && procs->setTextureWrap != nullptr) procs->setTextureWrap(id, wrapFlags);
}

void qv_RefreshTexturePalette(int16_t id, int32_t argument) {
  QV_TRACE_INT("qv_RefreshTexturePalette", id);
  const qv_BackEndProcs* procs = qv_CurrentBackEndProcs();
  if (procs != nullptr && procs->refreshTexturePalette != nullptr) procs->refreshTexturePalette(id, argument);
}

bool qv_BlitSpriteTexture(int16_t id, const void* sprite, float scale, uint16_t angle, int32_t argument,
                          const void* destination) {
  QV_TRACE_INT("qv_BlitSpriteTexture", id);
  const qv_BackEndProcs* procs = qv_CurrentBackEndProcs();
  if (procs == nullptr || procs->blitSpriteTexture == nullptr) return false;
  return procs->blitSpriteTexture(id, sprite, scale, angle, argument, destination);
}

bool qv_GetTexel(int16_t id, int32_t x, int32_t y, uint8_t colour[4]) {
  QV_TRACE_INT("qv_GetTexel", id);
  QV_REQUIRE_PTRS(false, colour);
  std::memset(colour, 0, 4);
  const qv_BackEndProcs* procs = qv_CurrentBackEndProcs();
  if (procs == nullptr || procs->getTexel == nullptr) return false;
  return procs->getTexel(id, x, y, colour);
}

void qv_PrintTexMemInfo(qv_PrintfProc print) {
  QV_TRACE("qv_PrintTexMemInfo");
  if (print == nullptr) return;
  switch (qv_AppPrefs.rendererKind) {
    case qv_kRendererSoftware:
      print("no tex mem in software.\n");
      return;
    case qv_kRendererOpenGL:
      print("no tex mem info in OpenGL.\n");
      return;
    // Reached by Glide, Direct3D and unknown kinds. An unknown kind has no table and the built-in
    // Direct3D table has no listing, so both print nothing.
    default: {
      const qv_BackEndProcs* procs = qv_CurrentBackEndProcs();
      if (procs != nullptr && procs->printTexMemInfo != nullptr) procs->printTexMemInfo(print);
    }
  }
}

bool qv_BitmapToTexture_LL(int16_t id, void* bitmap, int32_t width, int32_t height, int32_t rowBytes, int16_t depth,
                           int32_t valueA, int32_t valueB, int32_t copyWidth, int32_t copyHeight) {
  QV_TRACE_INT("qv_BitmapToTexture_LL", id);
  const qv_BackEndProcs* procs = qv_CurrentBackEndProcs();
  if (procs == nullptr || procs->bitmapToTexture == nullptr) return false;
  return procs->bitmapToTexture(id, bitmap, width, height, rowBytes, depth, valueA, valueB, copyWidth, copyHeight);
}

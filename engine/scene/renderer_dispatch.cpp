/*
 * Forwards engine operations to the back end of a renderer kind through a table of function
 * pointers. The table is looked up again on each call, so nothing here holds on to one after the
 * renderer changes. A missing table or an empty entry is a normal case: the operation then does
 * nothing, or returns false where it has a result. Argument and state checks come before the
 * lookup, so their error codes do not depend on the renderer.
 */
#include "engine/scene/renderer_dispatch.h"

#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/scene/color_port.h"
#include "engine/base/driver_procs.h"
#include "engine/base/statistics.h"
#include "engine/scene/viewport.h"

void qv_InitIM() {
  QV_TRACE("qv_InitIM");
  const qv_BackEndProcs* procs = qv_CurrentBackEndProcs();
  if (procs != nullptr && procs->initIM != nullptr) procs->initIM();
}

void qv_ExitIM() {
  QV_TRACE("qv_ExitIM");
  const qv_BackEndProcs* procs = qv_CurrentBackEndProcs();
  if (procs != nullptr && procs->exitIM != nullptr) procs->exitIM();
}

void qv_ResizeWorkBuffer(int32_t size) {
  QV_TRACE_INT("qv_ResizeWorkBuffer", size);
  const qv_BackEndProcs* procs = qv_CurrentBackEndProcs();
  if (procs != nullptr && procs->resizeWorkBuffer != nullptr) procs->resizeWorkBuffer(size);
}

// The active flag is not looked at here, unlike in the two rasterizer calls below: an inactive
// view port is still cleared.
void qv_ClearViewPort(qv_ViewPort* viewPort) {
  QV_TRACE("qv_ClearViewPort");
  QV_REQUIRE_STARTED();
  QV_REQUIRE_PTRS(, viewPort);
  QV_REQUIRE(viewPort->state == kViewPortCreated, qv_ViewPortWasntNewed, );
  // The null check must come first, because the next line reads the port's state through this
  // pointer.
  QV_REQUIRE(DaColorPort != nullptr, qv_ColorPortWasntSet, );
  QV_REQUIRE(DaColorPort->state == kColorPortCreated, qv_ColorPortWasntNewed, );
  const qv_BackEndProcs* procs = qv_CurrentBackEndProcs();
  if (procs != nullptr && procs->clearViewPort != nullptr) procs->clearViewPort(viewPort);
}

// False has several meanings: a reported error, an inactive view port, a kind without this
// operation, or the back end's own answer. Only gErrorCode tells the first apart, and
// RenderViewPort_LL goes by that code and ignores the result.
bool qv_InitRasterizer(qv_ViewPort* viewPort) {
  QV_TRACE("qv_InitRasterizer");
  QV_REQUIRE_PTRS(false, viewPort);
  QV_REQUIRE(viewPort->state == kViewPortCreated, qv_ViewPortWasntNewed, false);
  if (!viewPort->active) return false;
  const qv_BackEndProcs* procs = qv_CurrentBackEndProcs();
  if (procs == nullptr || procs->initRasterizer == nullptr) return false;
  return procs->initRasterizer(viewPort);
}

void qv_RasterizePrimitives(qv_ViewPort* viewPort) {
  QV_TRACE("qv_RasterizePrimitives");
  QV_REQUIRE_PTRS(, viewPort);
  QV_REQUIRE(viewPort->state == kViewPortCreated, qv_ViewPortWasntNewed, );
  if (!viewPort->active) return;
  const qv_BackEndProcs* procs = qv_CurrentBackEndProcs();
  if (procs != nullptr && procs->rasterizePrimitives != nullptr) procs->rasterizePrimitives(viewPort);
}

bool qv_CheckViewPortChanged(qv_ViewPort* viewPort) {
  QV_TRACE("qv_CheckViewPortChanged");
  QV_REQUIRE_PTRS(false, viewPort);
  if (viewPort->state != kViewPortCreated && !viewPort->active) return false;
  const qv_BackEndProcs* procs = qv_CurrentBackEndProcs();
  if (procs == nullptr || procs->checkViewPortChanged == nullptr) return false;
  return procs->checkViewPortChanged(viewPort);
}

void qv_SwapScreenBuffer(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g) {
  QV_TRACE("qv_SwapScreenBuffer");
  // The installed procedure runs before the back end's swap. An error from either one returns
  // early, and the statistics then keep their values.
  QV_CALL(qv_CallSwapScreenBufferProc(0, a, b, c, d, e, f, g), );
  const qv_BackEndProcs* procs = qv_CurrentBackEndProcs();
  if (procs != nullptr && procs->swapBuffers != nullptr) {
    QV_CALL(procs->swapBuffers(a, b, c, d, e, f, g), );
  }
  // Reached also when the back end has no swap operation, so the statistics restart with each
  // presented frame for those kinds too.
  qv_ResetStatistics();
}

void qv_SetScreenSize(int32_t width, int32_t height) {
  QV_TRACE("qv_SetScreenSize");
  const qv_BackEndProcs* procs = qv_CurrentBackEndProcs();
  if (procs != nullptr && procs->setScreenSize != nullptr) procs->setScreenSize(width, height);
}

bool qv_DrawRect(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t red, uint8_t green, uint8_t blue,
                 void* imageBase, int32_t rowBytes, int32_t bufferFlags) {
  QV_TRACE("qv_DrawRect");
  QV_REQUIRE_STARTED(false);
  const qv_BackEndProcs* procs = qv_CurrentBackEndProcs();
  if (procs == nullptr || procs->drawRect == nullptr) return false;
  return procs->drawRect(x, y, width, height, red, green, blue, imageBase, rowBytes, bufferFlags);
}

void qv_NewShape_LL(qv_Shape* shape, int16_t kind) {
  QV_TRACE("qv_NewShape_LL");
  QV_REQUIRE(kind == qv_kRendererSoftware || kind == qv_kRendererOpenGL, qv_NotImplemented, );
  // Looks up the table by the kind passed in, not by the current preference. Without a newShape
  // entry the shape's state stays as it was, which is how qv_NewShapeExt notices that nothing was
  // created.
  const qv_BackEndProcs* procs = qv_GetBackEndProcs(kind);
  if (procs != nullptr && procs->newShape != nullptr) procs->newShape(shape);
}

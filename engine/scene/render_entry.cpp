/*
 * Drives the rendering of one view port, from the game's call down to the rasterizer.
 * qv_RenderViewPort checks the preconditions and picks the pass; RenderViewPort_LL then runs the
 * steps in a fixed order: view port globals, frustum, visibility, the game's callback, projected
 * primitives, rasterizing. The steps share engine globals such as gVisibleInstances, and a pending
 * error code ends the pass before the next step starts.
 */
#include "engine/scene/render_entry.h"

#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/base/memory.h"
#include "engine/scene/renderer_dispatch.h"
#include "engine/scene/color_port.h"
#include "engine/scene/instance.h"
#include "engine/scene/pipeline.h"
#include "engine/base/statistics.h"
#include "engine/scene/viewport.h"
#include "engine/scene/visibility.h"

namespace {

// Called between the steps of a pass, so that an error it raises ends the pass before the next
// step runs.
void guard() { qv_CheckAllPointers(false); }

}  // namespace

void VisibleShapeScan(bool callHook) {
  QV_TRACE("VisibleShapeScan");
  qv_InstanceCollector& list = gVisibleInstances;
  for (list.cursor = 0; list.cursor < list.count && gErrorCode == 0;) {
    qv_Instance* copy = &list.items[list.cursor++];
    if (callHook) VisibleInstanceCallback(copy);
  }
}

void CheckPrimList(const qv_ProcNode* list) {
  QV_TRACE("CheckPrimList");
  for (const qv_ProcNode* node = list; node != nullptr && node->tag != kProcTagEnd; node = node->next) {
    if (node->tag == kProcTagShape || node->tag == kProcTagMeshDiff) continue;
    QV_REQUIRE(node->tag == kProcTagPrim, qv_illegalPrimitiveType, );
    // Ids count from below gPrimIDCount: with a count of 17, id 16 passes and id 17 reports 1261.
    const int32_t id = reinterpret_cast<const qv_ProcUniPrim*>(node)->id;
    QV_REQUIRE_INT(id < gPrimIDCount, qv_ProcPrimIDOverflow, id, );
  }
}

void RenderViewPort_LL(qv_ViewPort* viewPort) {
  QV_TRACE("RenderViewPort_LL");
  QV_CALL(guard(), );
  QV_CALL(qv_CheckViewPortChanged(viewPort), );
  QV_CALL(qv_SetViewPortGlobals(viewPort), );
  QV_CALL(guard(), );
  // The software renderer's single-precision switch of the floating-point unit has nothing to do
  // here: SSE arithmetic is single precision for floats already.
  QV_CALL(qv_CalcViewFrustum(viewPort), );
  QV_CALL(guard(), );
  // The backdrop pass skips the instance update and the visibility step, so the scan below takes
  // gVisibleInstances without them.
  if (viewPort->pass != kRenderPassBackdrop) {
    QV_CALL(qv_ProcessDirtyInstances(), );
    QV_CALL(guard(), );
    QV_CALL(qv_CalcViewPortVisibility(viewPort), );
    QV_CALL(guard(), );
  }
  QV_CALL(VisibleShapeScan(true), );
  QV_CALL(guard(), );
  QV_CALL(qv_InitRasterizer(viewPort), );
  QV_CALL(guard(), );
  // The list is kept here only for CheckPrimList; the rasterizer is given the view port, not the
  // list.
  const qv_ProcNode* list = nullptr;
  QV_CALL(list = qv_GenerateProjectedPrimitives(viewPort), );
  QV_CALL(guard(), );
  if (qv_HeavyCheck) QV_CALL(CheckPrimList(list), );
  QV_CALL(qv_RasterizePrimitives(viewPort), );
  QV_CALL(guard(), );
  QV_CALL(guard(), );
  QV_CALL(qv_ProcessStatistics(), );
  QV_CALL(guard(), );
}

void qv_RenderViewPort(qv_ViewPort* viewPort) {
  QV_TRACE("qv_RenderViewPort");
  QV_REQUIRE_STARTED();
  QV_REQUIRE_PTRS(, viewPort);
  QV_REQUIRE(viewPort->state == kViewPortCreated, qv_ViewPortWasntNewed, );
  QV_REQUIRE(DaColorPort != nullptr, qv_ColorPortWasntSet, );
  if (viewPort->active == 0) return;
  // RenderViewPort_LL reads the pass from the view port, so it must be set before each call. An
  // error in the backdrop pass returns before the scene pass and leaves pass at
  // kRenderPassBackdrop.
  if (viewPort->passMode == 2) {
    viewPort->pass = kRenderPassBackdrop;
    QV_CALL(RenderViewPort_LL(viewPort), );
    viewPort->pass = kRenderPassScene;
    RenderViewPort_LL(viewPort);
  } else {
    viewPort->pass = kRenderPassSingle;
    RenderViewPort_LL(viewPort);
  }
}

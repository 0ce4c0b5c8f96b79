// The render entry: what the game calls once per frame and view port.
//
// qv_RenderViewPort brings moved instances up to date, computes the frustum and the visible
// instances, lets the game inspect every visible instance (VisibleInstanceCallback), and hands the
// frame to the 3D pipeline (pipeline.h) and the rasterizer of the active renderer (through the
// renderer dispatch). With passMode 2 it renders twice: the backdrop pass, then the scene pass.
//
// The recoverable work-buffer overflows (401, 402, 403) stay pending after a render; the game then
// calls qv_RecoverBufferOverflow (engine/scene/buffer_overflow.h) so that the next frame has room.
#pragma once

#include <cstdint>

struct qv_ViewPort;

// Engine (100), null (106), created (407), a current colour port (502); an inactive view port
// renders nothing. Then one pass (pass 0), or passes 1 and 2 with passMode 2 (the second only when
// the first left no error).
void qv_RenderViewPort(qv_ViewPort* viewPort);
// One pass, as set in viewPort->pass; returns at once after any step that leaves an error.
void RenderViewPort_LL(qv_ViewPort* viewPort);
// Walks the visible-instance list from its first record (advancing its cursor) and, with
// `callHook`, hands every copy to the game's VisibleInstanceCallback; stops on an engine error.
void VisibleShapeScan(bool callHook);
// The extra check of the processed-primitive list (engine checks on): 202 for a node of another
// kind, 1261 for a primitive id beyond the last one given out.
void CheckPrimList(const struct qv_ProcNode* list);

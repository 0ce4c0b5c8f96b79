// TEMPORARY STAND-IN for the software renderer's back-end table (renderer kind 1), which the software
// renderer's issue replaces with its operations. It holds shape creation, the work buffers and the
// rasterizer; the others (textures, clears, rectangles) are absent: the dispatch does nothing for them
// and reports nothing.
#include "engine/soft/soft_back_end.h"
#include "engine/soft/soft_frame.h"
#include "engine/soft/soft_frame_setup.h"
#include "engine/soft/soft_new_shape.h"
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
    return table;
  }();
  return procs;
}

// TEMPORARY STAND-IN for the software renderer's back-end table (renderer kind 1), which the software
// renderer's issue replaces with its operations (main work buffer, rasterizer, textures). Until then
// every operation but shape creation is absent: the dispatch does nothing for it and reports nothing.
#include "engine/soft/soft_back_end.h"
#include "engine/soft/soft_new_shape.h"

const qv_BackEndProcs& qv_SoftBackEnd() {
  static const qv_BackEndProcs procs = [] {
    qv_BackEndProcs table{};
    table.newShape = qv_Soft_NewShape_LL;
    return table;
  }();
  return procs;
}

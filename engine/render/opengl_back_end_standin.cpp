// TEMPORARY STAND-IN for the OpenGL back end's table (renderer kind 4), which the OpenGL back-end issue
// replaces with its operations (set-up, textures, 2D drawing, mesh formatting and drawing). Until then
// every operation but shape creation (which needs no GL context) is absent: the dispatch does nothing
// for it and reports nothing.
#include "engine/render/back_end.h"
#include "engine/render/ogl_new_shape.h"

const qv_BackEndProcs& qv_OpenGLBackEnd() {
  static const qv_BackEndProcs procs = [] {
    qv_BackEndProcs table{};
    table.newShape = qv_OGL_NewShape_LL;
    return table;
  }();
  return procs;
}

// TEMPORARY STAND-IN for the OpenGL back end's table (renderer kind 4), which the OpenGL back-end issue
// replaces with its operations (set-up, textures, 2D drawing, mesh formatting and drawing, shapes).
// Until then every operation is absent: the dispatch does nothing for it and reports nothing.
#include "engine/render/back_end.h"

const qv_BackEndProcs& qv_OpenGLBackEnd() {
  static const qv_BackEndProcs procs{};
  return procs;
}

// TEMPORARY STAND-IN for the Glide back end's table (renderer kind 2, never enabled by the game), which
// the Glide back-end issue replaces. Until then every operation is absent: the dispatch does nothing
// for it and reports nothing.
#include "engine/glide/glide_back_end.h"

const qv_BackEndProcs& qv_GlideBackEnd() {
  static const qv_BackEndProcs procs{};
  return procs;
}

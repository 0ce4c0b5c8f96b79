/*
 * Passes the address of one back-end table per renderer kind to the dispatch, whichever renderer
 * is selected, then points three hooks at the software renderer's functions. The hooks are plain
 * assignments, so a repeated call stores the same pointers.
 */
#include "engine/system/back_end_install.h"

#include "engine/base/prefs.h"
#include "engine/data/texture_dispatch.h"
#include "engine/glide/glide_back_end.h"
#include "engine/opengl/opengl_back_end.h"
#include "engine/scene/soft_renderer_hooks.h"
#include "engine/soft/soft_back_end.h"
#include "engine/soft/soft_color_port.h"
#include "engine/soft/soft_lum_fog.h"
#include "engine/soft/soft_mesh.h"

void qv_InstallBuiltInBackEnds() {
  qv_SetBuiltInBackEndProcs(qv_kRendererSoftware, &qv_SoftBackEnd());
  qv_SetBuiltInBackEndProcs(qv_kRendererGlide, &qv_GlideBackEnd());
  qv_SetBuiltInBackEndProcs(qv_kRendererOpenGL, &qv_OpenGLBackEnd());
  gSoftRendererHooks.buildColorReductionTab = qv_Soft_BuildColorReductionTab;
  gSoftRendererHooks.calcLumNFogs = qv_CalcLumNFogs;
  gSoftRendererHooks.rasterizeMesh = qv_Soft_RasterizeMesh;
}

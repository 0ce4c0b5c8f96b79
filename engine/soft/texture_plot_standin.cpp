// TEMPORARY STAND-IN: see texture_plot_standin.h.
#include "engine/soft/texture_plot_standin.h"

#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/scene/pipeline.h"
#include "engine/scene/pipeline_buffers.h"
#include "engine/soft/soft_frame.h"
#include "engine/soft/soft_work_buffers.h"

void DispatchNPlotTextures() {
  QV_TRACE("DispatchNPlotTextures");
  if (gDeltaBuf == nullptr) return;
  int32_t* p = gDeltaBuf;
  for (int32_t y = 0; y < gPipelineState.height; ++y) {
    // Each row is (x, value) pairs closed by one negative x: p moves by 2 per pair, then by 1 over
    // the terminator.
    for (; p[0] >= 0; p += 2) {
      const int32_t v = p[1];
      if (p[0] == kConsumedX || v < kFirstTexturedValue) continue;
      // A value of 0x40000005 gives id 5; the limit is tested before the table is indexed.
      const int32_t id = v - 0x40000000;
      if (id < qv_AppPrefs.maxNonFlatPrims && gNonFlatIDtoAlphaFlagTab[id] != 0) p[0] = kConsumedX;
    }
    ++p;
  }
}

void PlotAlphaSpans() { QV_TRACE("PlotAlphaSpans"); }

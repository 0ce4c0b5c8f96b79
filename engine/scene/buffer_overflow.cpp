/*
 * Turns a buffer overflow left pending by a render into a larger buffer for the next one. The
 * recovery takes the current size from the preferences or the view port and has the size function
 * compute the new one. It clears the error before resizing, so a code still pending afterwards
 * comes from the resize.
 */
#include "engine/scene/buffer_overflow.h"

#include "engine/scene/pipeline_buffers.h"
#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/scene/renderer_dispatch.h"
#include "engine/scene/viewport.h"

int32_t qv_RecoveredBufferSize(int32_t size, int32_t percent) {
  int64_t grown = static_cast<int64_t>(percent) * size / 100;
  // Truncation can swallow the growth: 5 bytes at 110 percent give 550 / 100 = 5, which becomes 6
  // here.
  if (percent > 100 && grown <= size) grown = static_cast<int64_t>(size) + 1;
  if (grown < 0) grown = 0;
  if (grown > kMaxRecoveredBufferSize) grown = size > kMaxRecoveredBufferSize ? size : kMaxRecoveredBufferSize;
  return static_cast<int32_t>(grown);
}

bool qv_RecoverBufferOverflow(qv_ViewPort* viewPort, int32_t percent) {
  QV_TRACE("qv_RecoverBufferOverflow");
  QV_REQUIRE_PTRS(false, viewPort);
  if (gErrorCode == 0) return false;
  qv_AppPrefsRecord prefs;
  qv_GetAppPrefs(&prefs);
  switch (gErrorCode) {
    case qv_PrimitiveBufferOverflow:
      qv_ClearError();
      qv_ResizeProcPrimBuffer(qv_RecoveredBufferSize(prefs.procPrimBufferSize, percent));
      return true;
    case qv_MainWorkBufferOverflow:
      qv_ClearError();
      qv_ResizeWorkBuffer(qv_RecoveredBufferSize(prefs.mainWorkBufferSize, percent));
      return true;
    case qv_ViewPortWorkBufferOverflow:
      qv_ClearError();
      viewPort->workBufferSize = qv_RecoveredBufferSize(viewPort->workBufferSize, percent);
      return true;
    default:
      return false;
  }
}

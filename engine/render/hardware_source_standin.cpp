// TEMPORARY STAND-IN: see hardware_source_standin.h. Nothing to allocate until the alpha list exists.
#include "engine/render/hardware_source_standin.h"

#include "engine/core/errors.h"

void qv_InitHardwareSource() { QV_TRACE("qv_InitHardwareSource"); }

void qv_ExitHardwareSource() { QV_TRACE("qv_ExitHardwareSource"); }

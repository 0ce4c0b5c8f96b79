// The engine log's blocks that carry a state dump of the whole engine (engine/base/trace_log.h has
// the log itself).
#pragma once

#include <cstdint>

#include "engine/base/errors.h"

// The state block with the given dump sections.
void qvu_SaveLogState(int32_t flags);
// The engine-error block for a record (not inside another error block).
void qvu_LogError(const qv_ErrorRecord* record);
// The sections of a state dump (never inside another state dump).
void qvu_WriteStateDump(int32_t flags);

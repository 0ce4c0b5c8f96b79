// Starting and stopping the engine.
//
// qv_InitQARV builds the math tables, allocates the global buffers of the 3D pipeline as named blocks
// of one group (gEngineMemBlock, engine/scene/pipeline_buffers.h), starts the instance table, the
// statistics and the renderer back end chosen by the preferences. qv_ExitQARV undoes all of it. The
// buffers' sizes come from qv_AppPrefs (engine/base/prefs.h).
#pragma once

#include <cstdint>

#include "engine/base/memory.h"
#include "engine/scene/pipeline_buffers.h"

// Starts the engine. 101 when it is already started; every other failure (153 with the buffer's
// name, or a code of a module's start) ends the start with the code pending and what was allocated
// in place: the engine then counts as started and qv_ExitQARV releases it.
void qv_InitQARV();

// Stops the engine: 100 when it is not started. Every release step runs, whatever code is pending
// (the pending code is put back afterwards), and the modules that never started are skipped, so a
// failed start is released completely.
void qv_ExitQARV();

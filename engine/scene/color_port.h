// TEMPORARY STAND-IN for the colour-port record, which the scene issue (colour port) replaces with the
// whole record and its operations. It holds the leading field the renderer dispatch reads. The
// current colour port, DaColorPort, is declared with the engine start's stand-ins
// (engine/scene/scene_start_standin.h) until then.
#pragma once

#include <cstdint>

#include "engine/scene/scene_start_standin.h"

struct qv_ColorPort {
  uint8_t state;  // 0, 17 initialised, 34 created
};

inline constexpr uint8_t kColorPortCreated = 34;

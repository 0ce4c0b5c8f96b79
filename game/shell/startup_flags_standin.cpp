// TEMPORARY STAND-IN: see startup_flags_standin.h.
#include "game/shell/startup_flags_standin.h"

uint8_t gDedicatedHost = 0;
uint8_t gRenderAnyway = 0;

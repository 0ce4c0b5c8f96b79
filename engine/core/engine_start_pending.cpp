// TEMPORARY: weak no-op definitions of the engine start's calls into modules that have not landed
// yet (see engine_start_pending.h). A module's real definition replaces its weak one at link time.
#include "engine/core/engine_start_pending.h"

__attribute__((weak)) void qv_InitIM() {}
__attribute__((weak)) void qv_ExitIM() {}
__attribute__((weak)) qv_PolyJumpEntry* gPolyJumpTab = nullptr;

/*
 * Defines the shared hook table, whose three entries start out empty.
 */
#include "engine/scene/soft_renderer_hooks.h"

qv_SoftRendererHooks gSoftRendererHooks = {nullptr, nullptr, nullptr};

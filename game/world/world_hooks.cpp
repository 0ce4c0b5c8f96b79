#include "game/world/world_hooks.h"

WorldHooks gWorldHooks;

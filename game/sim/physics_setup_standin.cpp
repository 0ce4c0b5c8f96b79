// TEMPORARY STAND-IN: see physics_setup_standin.h.
#include "game/sim/physics_setup_standin.h"

#include "engine/base/game_hooks.h"

void LoadRiderAnimation() {}

// The animation loader's error exit: there is no rider animation to free yet.
void RiderAnimParseError(const char* message) { FatalClientError(message); }

// TEMPORARY STAND-IN for the skins' two operations that put a racer's look on its models: the rider's
// suit by name and team, and the sled's skin. No skin textures exist yet, so nothing is applied; the
// sled's skin-set choice comes back unchanged and each call is counted. The skins replace this file.
#pragma once

#include <cstdint>

struct GameObject;

// The rider's suit textures by the name (a team or racer name), the team number and the alpha.
void applyRiderSkin(GameObject* racer, const char* name, int32_t team, int32_t alpha);
// The sled's skin textures on the racer's sled model parts; the skin-set choice to keep (a skin below 0
// or above 7 applies nothing).
int32_t applySledSkin(GameObject* racer, int32_t skin, int32_t choice, int32_t alpha);
extern int32_t gSkinsAppliedStandIn;

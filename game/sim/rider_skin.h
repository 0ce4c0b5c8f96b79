// A racer's look on its two models: the rider's suit (the player's own skin by name, else the numbered
// suit) and the sled's skin set, as the teams and the race put them on.
#pragma once

#include <cstdint>

struct GameObject;

// ApplySkinTexture on every part of the racer's rider model (suit number `suit`, alpha below 255
// translucent).
void applyRiderSkin(GameObject* racer, const char* name, int32_t suit, int32_t alpha);
// The sled skin of `choice` (0 to 7) on the racer's sled body model, replacing set `fromSet`; the set
// the sled now wears (`fromSet` when nothing was applied).
int32_t applySledSkin(GameObject* racer, int32_t choice, int32_t fromSet, int32_t alpha);

/*
 * Passes a racer's suit or sled skin on to the model it belongs to, doing nothing when the racer
 * or its rider is null.
 */
#include "game/sim/rider_skin.h"

#include "game/racer/game_object.h"
#include "game/sim/rider_data.h"
#include "game/world/sled_models.h"

void applyRiderSkin(GameObject* racer, const char* name, int32_t suit, int32_t alpha) {
  if (racer == nullptr || racer->rider == nullptr) return;
  applyRiderModelSkin(racer->rider->riderModel, name, suit, static_cast<int16_t>(alpha));
}

// On that early return the caller keeps the set number it passed in.
int32_t applySledSkin(GameObject* racer, int32_t choice, int32_t fromSet, int32_t alpha) {
  if (racer == nullptr || racer->rider == nullptr) return fromSet;
  return applySledSkin(racer->rider->sledModel, choice, fromSet, static_cast<int16_t>(alpha));
}

// TEMPORARY STAND-IN: see ad_pictures_standin.h.
#include "game/net/ad_pictures_standin.h"

namespace {
// Indexed from 0; -1 is also what getSlotTexture returns for an index out of range, so callers
// need only one test.
int16_t gSlots[kBillboardSlots] = {-1, -1, -1, -1, -1, -1, -1, -1};
}

namespace AdPictures {
void setSlotTexture(int32_t billboard, int16_t texture) {
  if (billboard >= 0 && billboard < kBillboardSlots) gSlots[billboard] = texture;
}
int16_t getSlotTexture(int32_t billboard) {
  return billboard >= 0 && billboard < kBillboardSlots ? gSlots[billboard] : static_cast<int16_t>(-1);
}
}  // namespace AdPictures

// TEMPORARY STAND-IN: see ad_pictures_standin.h.
#include "game/world/ad_pictures_standin.h"

namespace {
int16_t gSlots[kBillboardSlots] = {-1, -1, -1, -1, -1, -1, -1, -1};
int32_t gRefused = 0;
}

namespace AdPictures {
// Slot 7 is stored; slot 8 or -1 leaves the table as it was.
void setSlotTexture(int32_t billboard, int16_t texture) {
  if (billboard >= 0 && billboard < kBillboardSlots) {
    gSlots[billboard] = texture;
  } else {
    // Refused writes are counted here; a refused read leaves the counter alone.
    ++gRefused;
  }
}
int32_t refusedSlotCalls() { return gRefused; }
void resetRefusedSlotCalls() { gRefused = 0; }
int16_t getSlotTexture(int32_t billboard) {
  // An empty slot answers -1 as well.
  return billboard >= 0 && billboard < kBillboardSlots ? gSlots[billboard] : static_cast<int16_t>(-1);
}
}  // namespace AdPictures

// TEMPORARY STAND-IN for the advert picture store's billboard slots (the online service's downloaded
// adverts). The advert store of the network play replaces this file. Until then it is only the table
// of eight billboard slots, each a level texture id or -1.
#pragma once

#include <cstdint>

inline constexpr int32_t kBillboardSlots = 8;

namespace AdPictures {
// Slots outside 0 to 7 are ignored (get answers -1) and counted.
void setSlotTexture(int32_t billboard, int16_t texture);
int16_t getSlotTexture(int32_t billboard);
// Calls of setSlotTexture with a slot outside 0 to 7 since the last reset (tests).
int32_t refusedSlotCalls();
void resetRefusedSlotCalls();
}  // namespace AdPictures

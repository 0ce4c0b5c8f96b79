// The level texture that shows each advert billboard. The level loader resets the table before a
// venue's textures load and records the texture of every "ReklamCompany<digit>" it defines; the loader
// of downloaded billboard pictures reads it. The advert picture store of network play (AdPictures)
// reads and writes the same table through its slot-texture operations: it lives here, in the lowest
// room that uses it. Billboards 1 to 8 take pictures from the advert store; index 0 is kept so that a
// venue's "ReklamCompany0" has a place, but no slot file fills it.
#pragma once

#include <cstdint>

inline constexpr int32_t kAdvertSlotTableSize = 9;  // billboards 0 to 8
inline constexpr const char* kAdvertBillboardPrefix = "ReklamCompany";

// Stores the texture of a billboard (-1: none); billboards outside 0 to 8 are ignored.
void setAdvertSlotTexture(int32_t billboard, int16_t texture);
// The texture of a billboard, or -1 (also for a billboard outside 0 to 8).
int16_t advertSlotTexture(int32_t billboard);
// Every billboard back to -1.
void resetAdvertSlotTextures();

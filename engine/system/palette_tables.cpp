// The engine's built-in palette, the inverse colour table and the palette materials.
#include "engine/system/palette_tables.h"

#include <cstdlib>
#include <vector>

#include "engine/base/errors.h"
#include "engine/data/material_table.h"
#include "engine/data/picture_decode.h"

namespace {

constexpr int32_t kCubeSteps = 6;
constexpr int32_t kCubeEntries = kCubeSteps * kCubeSteps * kCubeSteps;
// What the cube leaves over: 256 - 216 = 40.
constexpr int32_t kGreyEntries = qvu_kPaletteEntries - kCubeEntries;
// One entry for each 15-bit colour, 2 to the power 15.
constexpr int32_t kInverseEntries = 32768;

struct BuiltInPalette {
  qvu_PaletteEntry entries[qvu_kPaletteEntries];
  BuiltInPalette() {
    int32_t i = 0;
    for (int32_t r = 0; r < kCubeSteps; ++r) {
      for (int32_t g = 0; g < kCubeSteps; ++g) {
        for (int32_t b = 0; b < kCubeSteps; ++b) {
          // The running index equals 36r + 6g + b, so (1, 2, 3) is entry 51. Step 5 gives exactly
          // 0xFFFF.
          entries[i++] = {static_cast<uint16_t>(r * 0x3333), static_cast<uint16_t>(g * 0x3333),
                          static_cast<uint16_t>(b * 0x3333), 0xFFFF};
        }
      }
    }
    for (int32_t k = 0; k < kGreyEntries; ++k) {
      // Multiplying before dividing keeps both ends exact: k = 0 gives 0, k = 1 gives 1680 and k =
      // 39 gives 0xFFFF.
      const auto grey = static_cast<uint16_t>(k * 0xFFFF / (kGreyEntries - 1));
      entries[i++] = {grey, grey, grey, 0xFFFF};
    }
  }
};

}  // namespace

const qvu_PaletteEntry* qvu_BuiltInPalette() {
  // Built on the first call and kept until the program ends, so callers may hold the pointer but
  // must not free it.
  static const BuiltInPalette palette;
  return palette.entries;
}

void qvu_BuildInverseColorTable(const qvu_PaletteEntry* palette, uint16_t** table, int32_t* size) {
  QV_TRACE("qvu_BuildInverseColorTable");
  QV_REQUIRE_PTRS(, palette, table, size);
  auto* out = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * kInverseEntries));
  QV_REQUIRE_STR(out != nullptr, qv_OutOfMemory, "qvu_BuildInverseColorTable", );

  // The pair colours in the order of the walk, each colour once with the first pair that gives it:
  // a later pair of the same colour can never win, and the walk's first-found rule is kept.
  struct Pair {
    int32_t r, g, b;
    uint16_t entry;
  };
  std::vector<Pair> pairs;
  std::vector<uint8_t> seen(kInverseEntries, 0);
  for (int32_t i = 0; i < qvu_kPaletteEntries; ++i) {
    for (int32_t j = 0; j <= i; ++j) {
      // One bit of the shift halves the sum, the other eleven cut 16 bits to 5: 0xFFFF + 0xFFFF
      // gives 31, 0xFFFF + 0 gives 15.
      const int32_t r = (palette[i].red + palette[j].red) >> 12;
      const int32_t g = (palette[i].green + palette[j].green) >> 12;
      const int32_t b = (palette[i].blue + palette[j].blue) >> 12;
      const int32_t key = (r << 10) | (g << 5) | b;
      if (seen[static_cast<size_t>(key)] != 0) continue;
      seen[static_cast<size_t>(key)] = 1;
      pairs.push_back({r, g, b, static_cast<uint16_t>(i * 256 + j)});
    }
  }
  for (int32_t c = 0; c < kInverseEntries; ++c) {
    const int32_t r = (c >> 10) & 31;
    const int32_t g = (c >> 5) & 31;
    const int32_t b = c & 31;
    int32_t best = -1;
    uint16_t entry = 0;
    for (const Pair& p : pairs) {
      const int32_t d = (p.r - r) * (p.r - r) + (p.g - g) * (p.g - g) + (p.b - b) * (p.b - b);
      // The strict comparison lets the earliest pair win a tie. The test for best < 0 accepts the
      // first pair whatever its distance.
      if (best < 0 || d < best) {
        best = d;
        entry = p.entry;
        // No distance is below 0, so the rest of the search can be skipped.
        if (d == 0) break;
      }
    }
    out[c] = entry;
  }
  *table = out;
  *size = static_cast<int32_t>(sizeof(uint16_t) * kInverseEntries);
}

void qvu_DefinePaletteMaterials(int32_t first) {
  QV_TRACE("qvu_DefinePaletteMaterials");
  const qvu_PaletteEntry* palette = qvu_BuiltInPalette();
  for (int32_t i = 0; i < qvu_kPaletteEntries; ++i) {
    const qvu_PaletteEntry& e = palette[i];
    const uint8_t colour[4] = {static_cast<uint8_t>(e.red >> 8), static_cast<uint8_t>(e.green >> 8),
                               static_cast<uint8_t>(e.blue >> 8), static_cast<uint8_t>(e.alpha >> 8)};
    // The material is claimed before it is coloured. An error at i = 10 leaves the ten earlier
    // materials defined; nothing is rolled back.
    QV_CALL(qv_NewMaterial(first + i), );
    QV_CALL(qv_SetMaterialColors(first + i, colour, 0, 80, 100, 20), );
  }
}

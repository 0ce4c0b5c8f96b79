// The built-in palette's materials and the inverse colour table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/base/errors.h"
#include "engine/data/material_table.h"
#include "engine/data/picture_decode.h"
#include "engine/system/palette_tables.h"
#include "tests/engine/support/shape_fixture.h"

namespace {

class PaletteTablesTest : public shape_test::ShapeTest {};

// The walk as written: every pair, first found on ties.
uint16_t walk(const qvu_PaletteEntry* p, int32_t r, int32_t g, int32_t b) {
  // A negative value means no pair has been measured yet, so the first pair is taken whatever its
  // distance.
  int32_t best = -1;
  uint16_t entry = 0;
  for (int32_t i = 0; i < 256; ++i) {
    for (int32_t j = 0; j <= i; ++j) {
      // Two 16-bit channels are added and shifted down to the table's 5-bit range: 65535 + 65535
      // gives 31, and 65535 + 0 gives 15.
      const int32_t dr = ((p[i].red + p[j].red) >> 12) - r;
      const int32_t dg = ((p[i].green + p[j].green) >> 12) - g;
      const int32_t db = ((p[i].blue + p[j].blue) >> 12) - b;
      const int32_t d = dr * dr + dg * dg + db * db;
      if (best < 0 || d < best) {
        best = d;
        // The larger index goes in the high byte, as j stops at i. Pair (2, 0) is therefore
        // 0x0200.
        entry = static_cast<uint16_t>(i * 256 + j);
      }
    }
  }
  return entry;
}

TEST_F(PaletteTablesTest, InverseTableOfASmallPalette) {
  std::vector<qvu_PaletteEntry> palette(256, qvu_PaletteEntry{0, 0, 0, 0xFFFF});
  palette[1] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  palette[2] = {0xFFFF, 0, 0, 0xFFFF};
  palette[3] = {0, 0x8000, 0x4000, 0xFFFF};
  uint16_t* table = nullptr;
  int32_t size = 0;
  qvu_BuildInverseColorTable(palette.data(), &table, &size);
  ASSERT_EQ(gErrorCode, 0);
  ASSERT_NE(table, nullptr);
  // The size is in bytes: 32768 cells, one for each 15-bit colour, of 2 bytes.
  EXPECT_EQ(size, 65536);
  auto at = [&](int32_t r, int32_t g, int32_t b) { return table[(r << 10) | (g << 5) | b]; };
  EXPECT_EQ(at(0, 0, 0), 0x0000);
  EXPECT_EQ(at(31, 31, 31), 0x0101);
  EXPECT_EQ(at(31, 0, 0), 0x0202);
  // White mixed with black halves to exactly (15, 15, 15), hence entries 1 and 0.
  EXPECT_EQ(at(15, 15, 15), 0x0100);
  EXPECT_EQ(at(23, 0, 0), 0x0200);  // (15, 0, 0) and (31, 0, 0) tie: the pair (2, 0) comes first
  // Each walk tries 32896 pairs, so a stride of 97 samples 338 cells across the table instead of
  // testing all of them.
  for (int32_t c = 0; c < 32768; c += 97) {
    EXPECT_EQ(table[c], walk(palette.data(), c >> 10, (c >> 5) & 31, c & 31)) << c;
  }
  // The builder hands the table over to the caller, who frees it.
  std::free(table);
}

TEST_F(PaletteTablesTest, PaletteMaterialsTakeTheirEntriesColours) {
  qvu_DefinePaletteMaterials(10);
  ASSERT_EQ(gErrorCode, 0);
  const qvu_PaletteEntry* palette = qvu_BuiltInPalette();
  for (int32_t i : {0, 1, 100, 215, 216, 255}) {
    const qv_Material& m = gMaterialTab[10 + i];
    ASSERT_EQ(m.inUse, 1) << i;
    const int32_t red = palette[i].red >> 8;
    EXPECT_EQ(m.emission[0], 0) << i;
    // Ambient takes 80 percent of the colour and specular 20; the tolerance of 1 allows for a
    // different rounding.
    EXPECT_NEAR(m.ambient[0], red * 80 / 100, 1) << i;
    EXPECT_EQ(m.diffuse[0], red) << i;
    EXPECT_NEAR(m.specular[0], red * 20 / 100, 1) << i;
    EXPECT_EQ(m.diffuse[2], palette[i].blue >> 8) << i;
  }
  EXPECT_EQ(gMaterialTab[10 + 215].diffuse[1], 255);  // the cube's white
  EXPECT_EQ(gMaterialTab[10 + 255].diffuse[1], 255);  // the ramp's white
  EXPECT_EQ(gMaterialTab[10 + 216].diffuse[1], 0);    // the ramp's black

  // A claimed material on the way stops the run there.
  qv_ClearError();
  // With the run starting at 300, the claimed slot is its fourth. Slots 300 to 302 are defined
  // before the error, and 304 stays untouched.
  ASSERT_TRUE(qv_NewMaterial(303));
  qvu_DefinePaletteMaterials(300);
  EXPECT_EQ(gErrorCode, qv_MaterialAlreadyUsed);
  EXPECT_EQ(gMaterialTab[302].inUse, 1);
  EXPECT_EQ(gMaterialTab[304].inUse, 0);
}

}  // namespace

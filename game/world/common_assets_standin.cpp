// TEMPORARY STAND-IN: see common_assets_standin.h.
#include "game/world/common_assets_standin.h"

#include <vector>

#include "engine/core/font8x7.h"
#include "engine/core/picture_decode.h"
#include "engine/core/texture_table.h"

int32_t gSkinEntryCount = 0;
Skins* gSingleSkinSet = nullptr;
Skins* gDefaultSkinSet = nullptr;

// No common pictures exist in the sample data yet. The two textures the first pictures would take
// (1023 and 1024, from the skin sets' allocator) are made as small black textures, because the start-up
// gives texture 1024 to the picture overlay port as its default.
void LoadCommonPictures(bool secondPass) {
  if (secondPass) return;
  int made = 0;
  for (int16_t id = 1023; made < 2 && id < qv_GetTextureCount(); ++id) {
    if (qv_IsTextureActive(id)) continue;
    if (!qv_NewTexture(id) || !qv_NewEmptyTexture(id, 8, 8, 16, 0, "")) return;
    ++made;
  }
}
// No common textures exist in the sample data yet. Texture 1 is the font that the OpenGL text drawing
// uses (a 16 x 16 grid of 8 x 8 cells, cell n for character 32 + n): it is made from the engine's
// built-in font, white on transparent.
void LoadCommonTextures() {
  constexpr int32_t kSide = 128;
  if (qv_IsTextureActive(1)) return;
  std::vector<uint8_t> pixels(kSide * kSide, 0);
  for (int32_t character = qvu_kFontFirstChar; character <= qvu_kFontLastChar; ++character) {
    const uint8_t* glyph = qvu_GetFontGlyph(character);
    const int32_t cell = character - qvu_kFontFirstChar;
    const int32_t left = cell % 16 * 8;
    const int32_t top = cell / 16 * 8;
    for (int32_t row = 0; row < qvu_kFontGlyphHeight; ++row) {
      for (int32_t column = 0; column < qvu_kFontGlyphWidth; ++column) {
        if (glyph[qvu_FontPixelOffset(column, row)] != 0) pixels[(top + row) * kSide + left + column] = 1;
      }
    }
  }
  std::vector<qvu_PaletteEntry> palette(256, qvu_PaletteEntry{0, 0, 0, 0});
  palette[1] = qvu_PaletteEntry{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  if (!qv_NewTexture(1)) return;
  qv_DefineTexture(1, pixels.data(), kSide, kSide, kSide, 8, palette.data(), 256, "Font", 0);
}
void LoadCommonSprites(bool) {}
void LoadCommonShapes() {}
void InitAlphaSteps() {}
void setUpMenuGraphics(bool) {}

const int32_t* commonPicture(int) { return nullptr; }

Skins::Skins(const char* name, const char*) : name_(name) {}

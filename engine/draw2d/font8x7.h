// The engine's built-in font: glyphs of 8 × 7 pixels for the character codes 32 to 164 (the printable
// ASCII characters, a house at 127, then the national letters and signs at the positions the game's
// keyboard translation produces: 128 C cedilla, 129 u diaeresis ... 164 n tilde).
//
// The table holds 133 glyphs in code order from 32, 56 bytes each. A glyph byte is 0x00 (background)
// or 0xFF (foreground), one byte a pixel, ordered by pairs of columns: bytes 0 to 13 hold columns 0
// and 1 of rows 0 to 6 (two bytes a row), bytes 14 to 27 columns 2 and 3, and so on. Letters and
// digits keep column 7 and row 6 blank; the cell's eighth row is never drawn.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int32_t qvu_kFontFirstChar = 32;
inline constexpr int32_t qvu_kFontLastChar = 164;
inline constexpr int32_t qvu_kFontGlyphs = qvu_kFontLastChar - qvu_kFontFirstChar + 1;  // 133
inline constexpr int32_t qvu_kFontGlyphWidth = 8;
inline constexpr int32_t qvu_kFontGlyphHeight = 7;
inline constexpr int32_t qvu_kFontGlyphBytes = qvu_kFontGlyphWidth * qvu_kFontGlyphHeight;  // 56

// The whole table: qvu_kFontGlyphs × qvu_kFontGlyphBytes bytes.
extern const std::array<uint8_t, qvu_kFontGlyphs * qvu_kFontGlyphBytes> qvu_Font8x7;

// The 56 bytes of a character's glyph; null for a character outside 32 to 164 (no glyph).
const uint8_t* qvu_GetFontGlyph(int32_t character);

// Byte offset of pixel (column, row) inside a glyph.
constexpr int32_t qvu_FontPixelOffset(int32_t column, int32_t row) {
  return (column >> 1) * 14 + row * 2 + (column & 1);
}

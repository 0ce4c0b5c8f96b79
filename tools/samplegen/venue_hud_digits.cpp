// The HUD's digits: the built-in font's glyph stretched `scaleX` times across and `scaleY` times down,
// on black, its foot on the picture's bottom row. The HUD sets the small digits of its times and scores
// 10 pixels apart, the large ones of a stunt contest's time 23 apart and the medium ones of a gate
// total of two digits 11 apart, on opaque pictures: a picture wider than that covers the next digit's
// left side (or the next one covers its right side: pictures of one depth are drawn in no set order), so
// the small and the medium ones are 8 pixels wide and the large ones 16. A medium digit is the small
// one drawn bold (each glyph pixel doubled to the right).
//
// The status panel sets a large digit 16 pixels higher than the medium total beside it (the gates at
// y -5 and 11, the position at 33 and 49, the lap at 70 and 86), so with both glyphs standing on their
// pictures' bottom rows (32 rows and 16) the two share a foot line. The gate's large digit reaches 5
// rows above the screen; its glyph (the font's six upper rows, four times as tall: 24 rows) begins on
// row 8, below them. The small digits keep their glyph at the top: the time fields' separators are
// drawn for that.
#include "tools/samplegen/venue_hud_digits.h"

#include <string>
#include <vector>

#include "engine/draw2d/font8x7.h"
#include "tools/pictures/picture_writers.h"
#include "tools/samplegen/sample_pictures.h"

namespace samplegen {

namespace {

// The font's rows a digit uses: the seventh is the descenders' row, blank in every digit.
constexpr int kDigitRows = qvu_kFontGlyphHeight - 1;

std::vector<uint8_t> hudGlyph(int character, int width, int height, int scaleX, int scaleY, Rgb ink,
                              bool bold = false, bool onFoot = false) {
  const uint8_t* glyph = qvu_GetFontGlyph(character);
  auto lit = [glyph](int column, int row) {
    return column >= 0 && column < qvu_kFontGlyphWidth && row >= 0 && row < qvu_kFontGlyphHeight && glyph != nullptr &&
           glyph[qvu_FontPixelOffset(column, row)] != 0;
  };
  const int top = onFoot ? height - kDigitRows * scaleY : 0;
  return tools::pictures::writeJpeg(drawImage(width, height, [=](int x, int y) {
                                      if (y < top) return rgb(0, 0, 0);
                                      const int column = x / scaleX, row = (y - top) / scaleY;
                                      const bool on = lit(column, row) || (bold && lit(column - 1, row));
                                      return on ? ink : rgb(0, 0, 0);
                                    }),
                                    90);
}

}  // namespace

void addHudDigits(tools::MergedArchiveWriter& venue) {
  for (int i = 0; i < 10; ++i) {
    const std::string digit(1, static_cast<char>('0' + i));
    venue.addFile("textures", "s" + digit + ".jpg", hudGlyph('0' + i, 8, 16, 1, 2, rgb(255, 255, 255)));
    venue.addFile("textures", "xl" + digit + ".jpg", hudGlyph('0' + i, 16, 32, 2, 4, rgb(255, 220, 60), false, true));
    venue.addFile("textures", "m" + digit + ".jpg", hudGlyph('0' + i, 8, 16, 1, 2, rgb(255, 255, 255), true, true));
  }
}

}  // namespace samplegen

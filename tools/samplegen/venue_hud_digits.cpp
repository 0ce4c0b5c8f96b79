// The HUD's digits: the built-in font's glyph stretched `scaleX` times across and `scaleY` times down
// from the picture's top-left corner, on black. The HUD sets the small digits of its times and scores
// 10 pixels apart, the large ones of a stunt contest's time 23 apart and the medium ones of a gate
// total of two digits 11 apart, on opaque pictures: a picture wider than that covers the next digit's
// left side (or the next one covers its right side: pictures of one depth are drawn in no set order), so
// the small and the medium ones are 8 pixels wide and the large ones 16. A medium digit is the small
// one drawn bold (each glyph pixel doubled to the right).
#include "tools/samplegen/venue_hud_digits.h"

#include <string>
#include <vector>

#include "engine/draw2d/font8x7.h"
#include "tools/pictures/picture_writers.h"
#include "tools/samplegen/sample_pictures.h"

namespace samplegen {

namespace {

std::vector<uint8_t> hudGlyph(int character, int width, int height, int scaleX, int scaleY, Rgb ink, bool bold = false) {
  const uint8_t* glyph = qvu_GetFontGlyph(character);
  auto lit = [glyph](int column, int row) {
    return column >= 0 && column < qvu_kFontGlyphWidth && row < qvu_kFontGlyphHeight && glyph != nullptr &&
           glyph[qvu_FontPixelOffset(column, row)] != 0;
  };
  return tools::pictures::writeJpeg(drawImage(width, height, [=](int x, int y) {
                                      const int column = x / scaleX, row = y / scaleY;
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
    venue.addFile("textures", "xl" + digit + ".jpg", hudGlyph('0' + i, 16, 32, 2, 4, rgb(255, 220, 60)));
    venue.addFile("textures", "m" + digit + ".jpg", hudGlyph('0' + i, 8, 16, 1, 2, rgb(255, 255, 255), true));
  }
}

}  // namespace samplegen

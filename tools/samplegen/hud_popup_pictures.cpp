// The sample pictures of the race HUD's pop-ups, standings and name tags, drawn by code:
//  - "commontextures" of "data.mrg", numbered from 400 (clear of the venue textures and terrain tiles
//    that tests place from 101; unnumbered ones would take the lowest free ids, which the common
//    materials' own pictures need): the pop-ups "h_bestlap.jpg",
//    "h_finnish.jpg", "h_check.jpg", "h_stunt.jpg", "h_1st.jpg" to "h_3rd.jpg", "h_final_lap.jpg",
//    "h_lap_passing.jpg", "h_ready.jpg", "h_set.jpg", "h_go.jpg" and the digits "h_0.jpg" to
//    "h_9.jpg"; the standings' did-not-finish mark "h_dnf.jpg"; the map arrows "arrow_HUD_0" to
//    "arrow_HUD_7" in the racer slots' colours and "arrow_HUD_9" for the local racer (8-bit pictures
//    whose ground is see-through);
//  - "commonsprites" 80 to 87: the tags over the racers (redrawn for each race; a white plate under the
//    letters' rows, see-through below it);
//  - "commonmisc": the two font sheets of the standings' name tags, 11 x 14-pixel glyph cells, 16 to a
//    row from character 32 (sheet A numbered 2, sheet B at position 2, after the text table); glyphs
//    128 to 135 are the eight slot marks, a block in the slot's colour in a light and a dark ring.
// Textures are powers of two on a side up to 256; words use the engine's built-in 8 x 7 font.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/draw2d/font8x7.h"
#include "tools/pictures/picture_writers.h"
#include "tools/samplegen/sample_pictures.h"
#include "tools/samplegen/sample_root.h"

namespace {

namespace pictures = tools::pictures;
using samplegen::drawImage;
using samplegen::Image;
using samplegen::IndexedImage;
using samplegen::mix;
using samplegen::rgb;
using samplegen::Rgb;

// The racer slots' colours (the map arrows, the slot marks of the tags): the game's own slot colours,
// which the chat room's player list and the results show beside the same names.
const Rgb kSlotColours[8] = {rgb(0, 71, 218),     rgb(0, 255, 0),   rgb(255, 0, 0),    rgb(255, 255, 0),
                             rgb(196, 196, 196), rgb(255, 0, 255), rgb(255, 139, 10), rgb(0, 0, 0)};

// The dark edge around the names' letters: the darkest entry of the 3-3-2 palette after black (which is
// the sheets' see-through ground).
const Rgb kNameEdge = rgb(36, 36, 85);

bool fontPixel(int character, int x, int y) {
  if (x < 0 || y < 0 || x >= qvu_kFontGlyphWidth || y >= qvu_kFontGlyphHeight) return false;
  const uint8_t* glyph = qvu_GetFontGlyph(character);
  return glyph != nullptr && glyph[qvu_FontPixelOffset(x, y)] != 0;
}

// Whether the text, written `scale` times enlarged and centred in a width x height picture, covers
// (x, y).
bool textCovers(const std::string& text, int width, int height, int scale, int x, int y) {
  const int left = (width - static_cast<int>(text.size()) * 8 * scale) / 2;
  const int top = (height - 7 * scale) / 2;
  const int cx = x - left, cy = y - top;
  if (cx < 0 || cy < 0) return false;
  const size_t k = static_cast<size_t>(cx / (8 * scale));
  if (k >= text.size()) return false;
  return fontPixel(static_cast<uint8_t>(text[k]), (cx % (8 * scale)) / scale, cy / scale);
}

// A pop-up: bold letters with a dark outline on black (the black corner keys nothing: it is a texture).
Image popup(int width, int height, const std::string& text, Rgb top, Rgb bottom, int scale) {
  return drawImage(width, height, [=](int x, int y) {
    const Rgb ink = mix(top, bottom, static_cast<double>(y) / (height - 1));
    if (textCovers(text, width, height, scale, x, y)) return ink;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if (textCovers(text, width, height, scale, x + dx, y + dy)) return rgb(20, 20, 30);
      }
    }
    return rgb(0, 0, 0);
  });
}

// A map arrow pointing up, its tip at (7, 1), the pivot at (7, 11), on a black ground that the
// picture's mode makes see-through (only the arrow covers the map). The arrow is its colour inside a
// light rim, in a dark outline, so that every colour shows over the map's pale valley, its dark slopes
// and the white band of the course; black (slot 7) takes the names' dark edge colour, as black is the
// see-through ground.
Image arrow(Rgb colour) {
  auto inside = [](int x, int y) {
    const double half = (y - 1) * 0.45;
    const bool head = y >= 1 && y <= 11 && std::fabs(x - 7.0) <= half;
    const bool tail = y > 11 && y <= 14 && std::fabs(x - 7.0) <= 1.5;
    return head || tail;
  };
  const bool black = colour.r == 0 && colour.g == 0 && colour.b == 0;
  const Rgb body = black ? kNameEdge : colour;
  return drawImage(16, 16, [=](int x, int y) {
    bool rim = false, outline = false;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const bool in = inside(x + dx, y + dy);
        outline = outline || in;
        rim = rim || !in;
      }
    }
    if (!inside(x, y)) return outline ? kNameEdge : rgb(0, 0, 0);
    return rim ? mix(body, rgb(255, 255, 255), 0.6) : body;
  });
}

// The palette entry of a slot mark's pixel at cell position (x, y): a 10 x 12 block, the slot's colour
// inside a one-pixel light ring inside a one-pixel dark one, so that every colour shows over snow and
// sky, over a gate's pole of its own colour and over the HUD's dark plates alike. Slot 7's colour is
// black, the sheets' see-through ground: its inside takes the darkest entry that is drawn (the names'
// edge).
uint8_t slotMarkIndex(int slot, int x, int y) {
  if (x < 0 || x > 9 || y < 1 || y > 12) return 0;
  if (x == 0 || x == 9 || y == 1 || y == 12) return samplegen::index332(kNameEdge);
  if (x == 1 || x == 8 || y == 2 || y == 11) return samplegen::index332(rgb(230, 230, 230));
  const Rgb colour = kSlotColours[slot];
  if (colour.r != 0 || colour.g != 0 || colour.b != 0) return samplegen::index332(colour);
  return samplegen::index332(kNameEdge);
}

// A font sheet: 16 x 14 cells of 11 x 14 pixels (characters 32 to 255) in the top-left corner of a
// 256 x 256 picture (a tag texture takes the sheet's width, and the OpenGL renderer takes powers of
// two only), 8 bits with the 3-3-2 palette; entry 0 (black) is the ground, which the sheet's mode
// makes see-through. The built-in font's glyphs stand twice as tall, one pixel in from the cell's
// left and top, each inside a one-pixel dark edge (the names stand over snow and sky alike: the ink
// alone would vanish on snow). The edge's entry is not 0, so it is drawn.
std::vector<uint8_t> fontSheet(Rgb ink) {
  IndexedImage sheet;
  sheet.width = 256;
  sheet.height = 256;
  sheet.palette = samplegen::palette332();
  sheet.indices.assign(static_cast<size_t>(sheet.width) * sheet.height, 0);
  const uint8_t edge = samplegen::index332(kNameEdge);
  for (int c = 32; c < 256; ++c) {
    const int cellX = 11 * ((c - 32) % 16), cellY = 14 * ((c - 32) / 16);
    // The glyph's pixel at cell position (x, y): glyph rows 0 to 5 on cell rows 1 to 12.
    auto inked = [c](int x, int y) { return y >= 1 && fontPixel(c, x - 1, (y - 1) / 2); };
    for (int y = 0; y < 14; ++y) {
      for (int x = 0; x < 11; ++x) {
        uint8_t index = 0;
        if (c >= 128 && c <= 135) {
          index = slotMarkIndex(c - 128, x, y);
        } else if (inked(x, y)) {
          index = samplegen::index332(ink);
        } else {
          for (int dy = -1; dy <= 1 && index == 0; ++dy) {
            for (int dx = -1; dx <= 1 && index == 0; ++dx) {
              if (inked(x + dx, y + dy)) index = edge;
            }
          }
        }
        sheet.indices[static_cast<size_t>(cellY + y) * sheet.width + cellX + x] = index;
      }
    }
  }
  return pictures::writeIndexedBmp(sheet, 8);
}

using samplegen::jpeg;

}  // namespace

SAMPLE_CONTENT(hudPopupPictures, 30) {
  tools::MergedArchiveWriter& archive = root.archive("data.mrg");
  int number = 400;
  auto add = [&](const std::string& name, std::vector<uint8_t> bytes) {
    archive.addFile("commontextures", std::to_string(number++) + "." + name, std::move(bytes));
  };
  struct Word {
    const char* name;
    const char* text;
    Rgb top, bottom;
  };
  const Word words[] = {
      {"h_bestlap.jpg", "BEST LAP", rgb(255, 240, 120), rgb(240, 150, 20)},
      {"h_finnish.jpg", "FINISH", rgb(255, 255, 255), rgb(150, 190, 255)},
      {"h_check.jpg", "CHECKPOINT", rgb(180, 255, 180), rgb(40, 180, 60)},
      {"h_stunt.jpg", "STUNT!", rgb(255, 200, 255), rgb(200, 60, 200)},
      {"h_1st.jpg", "1ST", rgb(255, 240, 120), rgb(220, 160, 20)},
      {"h_2nd.jpg", "2ND", rgb(240, 240, 250), rgb(150, 160, 180)},
      {"h_3rd.jpg", "3RD", rgb(250, 200, 150), rgb(180, 100, 50)},
      {"h_final_lap.jpg", "FINAL LAP", rgb(255, 160, 140), rgb(220, 40, 30)},
      {"h_lap_passing.jpg", "NEXT LAP", rgb(200, 230, 255), rgb(60, 120, 230)},
      {"h_ready.jpg", "READY", rgb(255, 120, 100), rgb(200, 30, 20)},
      {"h_set.jpg", "SET", rgb(255, 230, 120), rgb(230, 160, 20)},
      {"h_go.jpg", "GO!", rgb(170, 255, 170), rgb(30, 190, 50)},
  };
  for (const Word& w : words) {
    const int scale = std::string(w.text).size() > 7 ? 3 : 4;
    add(w.name, jpeg(popup(256, 64, w.text, w.top, w.bottom, scale)));
  }
  for (int d = 0; d <= 9; ++d) {
    add("h_" + std::to_string(d) + ".jpg",
                    jpeg(popup(64, 64, std::to_string(d), rgb(255, 255, 200), rgb(255, 170, 40), 6)));
  }
  add("h_dnf.jpg", jpeg(drawImage(16, 16, [](int x, int y) {
                    const bool cross = std::abs(x - y) <= 1 || std::abs(x + y - 15) <= 1;
                    return cross && x >= 2 && x <= 13 ? rgb(240, 40, 30) : rgb(30, 30, 40);
                  })));
  // The map arrows: 8-bit, their black ground see-through (".t": the top-left pixel's entry). The HUD
  // finds them by "arrow_HUD_<n>.jpg", which names the same texture (the extension does not count).
  auto seeThrough = [](const Image& image) { return pictures::writeIndexedBmp(samplegen::toIndexedSeeThrough(image), 8); };
  for (int slot = 0; slot < 8; ++slot) {
    add("arrow_HUD_" + std::to_string(slot) + ".t.bmp", seeThrough(arrow(kSlotColours[slot])));
  }
  add("arrow_HUD_9.t.bmp", seeThrough(arrow(rgb(255, 255, 255))));

  // The tags are drawn again for each race in entry 0 (the letters, black) on entry 255 (the ground),
  // from the second row on, eight pixels a letter. OpenGL defines the drawn tag again with its ground
  // see-through, so only the letters show. The software renderer draws the tag's own pixels but only
  // where this picture was opaque when it was loaded: a plate over the letters' rows (and a row above
  // and below them), in entry 255, so the tag shows there as black letters on a white plate. The
  // top-left pixel is the sprite's see-through key; it is entry 1, for the key's entry takes the key
  // colour (black) when the sprite is defined, and the plate's entry must keep its white.
  constexpr uint8_t kTagKey = 1;
  constexpr int kPlateRows = 9;
  pictures::IndexedImage tag;
  tag.width = 128;
  tag.height = 16;
  tag.palette = samplegen::palette332();
  tag.indices.assign(static_cast<size_t>(tag.width) * tag.height, kTagKey);
  std::fill(tag.indices.begin() + 1, tag.indices.begin() + static_cast<std::ptrdiff_t>(kPlateRows) * tag.width, 255);
  for (int n = 80; n <= 87; ++n) {
    archive.addFile("commonsprites", std::to_string(n) + ".NameTag.bmp", pictures::writeIndexedBmp(tag, 8));
  }

  archive.addFile("commonmisc", "2.NameFontA.t.bmp", fontSheet(rgb(255, 255, 255)));
  archive.addFile("commonmisc", "NameFontB.t.bmp", fontSheet(rgb(255, 230, 90)));
}

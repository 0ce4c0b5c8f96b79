// Mip levels of the Glide back end's paletted textures: each level from 2 x 2 blocks of the level
// above, the four palette colours averaged and the nearest palette entry taken.
#include <cstdint>

#include "engine/data/picture_decode.h"
#include "engine/glide/glide.h"

namespace {

int32_t half(int32_t side) { return side > 1 ? side / 2 : 1; }

// The entry nearest to a colour of 16-bit channels, by squared distance of the high bytes; an exact
// match ends the search, the first of equal distances wins.
uint8_t nearestEntry(uint32_t red, uint32_t green, uint32_t blue, const qvu_PaletteEntry* palette, int32_t colours) {
  const int32_t r = static_cast<int32_t>(red >> 8), g = static_cast<int32_t>(green >> 8),
                b = static_cast<int32_t>(blue >> 8);
  int32_t best = 0;
  int32_t bestDistance = INT32_MAX;
  for (int32_t i = 0; i < colours; ++i) {
    const int32_t dr = r - (palette[i].red >> 8);
    const int32_t dg = g - (palette[i].green >> 8);
    const int32_t db = b - (palette[i].blue >> 8);
    const int32_t distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
      if (distance == 0) break;
    }
  }
  return static_cast<uint8_t>(best);
}

uint32_t average(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  const uint32_t sum = (a + b + c + d + 5) >> 2;
  return sum > 0xFFFF ? 0xFFFF : sum;
}

// Walks the levels below the largest: `make(level, width, height, source, sourceWidth, x0, x1, y0, y1, at)`
// for each texel of each level, the block's columns x0, x1 and rows y0, y1 in the level above.
template <typename Texel, typename Make>
void eachLevel(Texel* data, int32_t width, int32_t height, Make make) {
  Texel* source = data;
  int32_t w = width, h = height;
  while (w > 1 || h > 1) {
    Texel* level = source + static_cast<size_t>(w) * h;
    const int32_t w2 = half(w), h2 = half(h);
    for (int32_t y = 0; y < h2; ++y) {
      const int32_t y0 = 2 * y < h ? 2 * y : h - 1;
      const int32_t y1 = 2 * y + 1 < h ? 2 * y + 1 : y0;
      for (int32_t x = 0; x < w2; ++x) {
        const int32_t x0 = 2 * x < w ? 2 * x : w - 1;
        const int32_t x1 = 2 * x + 1 < w ? 2 * x + 1 : x0;
        const Texel block[4] = {source[y0 * w + x0], source[y0 * w + x1], source[y1 * w + x0], source[y1 * w + x1]};
        level[y * w2 + x] = make(block);
      }
    }
    source = level;
    w = w2;
    h = h2;
  }
}

}  // namespace

void MakeMipMaps8(uint8_t* data, int32_t width, int32_t height, const qvu_PaletteEntry* palette, int32_t colours) {
  if (data == nullptr || palette == nullptr || colours < 1) return;
  eachLevel(data, width, height, [&](const uint8_t* block) {
    const qvu_PaletteEntry &a = palette[block[0]], &b = palette[block[1]], &c = palette[block[2]],
                           &d = palette[block[3]];
    return nearestEntry(average(a.red, b.red, c.red, d.red), average(a.green, b.green, c.green, d.green),
                        average(a.blue, b.blue, c.blue, d.blue), palette, colours);
  });
}

void MakeMipMaps16(uint16_t* data, int32_t width, int32_t height, const qvu_PaletteEntry* palette, int32_t colours) {
  if (data == nullptr || palette == nullptr || colours < 1) return;
  eachLevel(data, width, height, [&](const uint16_t* block) {
    const qvu_PaletteEntry &a = palette[block[0] & 0xFF], &b = palette[block[1] & 0xFF], &c = palette[block[2] & 0xFF],
                           &d = palette[block[3] & 0xFF];
    const uint8_t index = nearestEntry(average(a.red, b.red, c.red, d.red), average(a.green, b.green, c.green, d.green),
                                       average(a.blue, b.blue, c.blue, d.blue), palette, colours);
    const uint32_t alpha = (static_cast<uint32_t>(block[0] >> 8) + (block[1] >> 8) + (block[2] >> 8) + (block[3] >> 8) + 2) >> 2;
    return static_cast<uint16_t>(index | (alpha << 8));
  });
}

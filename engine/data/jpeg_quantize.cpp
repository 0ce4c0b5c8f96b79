// The reduction of 16-bit pictures to at most 256 colours: a histogram of the exact pixel values
// (16-bit pixels have at most 65536 of them), a median cut when there are more than 256, and a
// mapping pass, plain or with Floyd-Steinberg error diffusion.
#include <algorithm>
#include <new>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/base/errors.h"
#include "engine/data/jpeg.h"

namespace {

struct Colour {
  uint8_t c[3];    // 8-bit channels: (pixel AND mask) >> lowest bit << (8 - bits)
  uint32_t count;  // pixels of this value
  uint16_t key;    // the pixel value, masked
};

struct Box {
  uint32_t begin, end;  // range of the colour list
  uint8_t lo[3], hi[3];
  uint64_t population;
};

// Channel weights for comparing colours (the eye is most sensitive to green, least to blue).
constexpr int kWeight[3] = {2, 3, 1};

void shrink(const std::vector<Colour>& colours, Box* box) {
  for (int c = 0; c < 3; ++c) {
    box->lo[c] = 255;
    box->hi[c] = 0;
  }
  box->population = 0;
  for (uint32_t i = box->begin; i < box->end; ++i) {
    for (int c = 0; c < 3; ++c) {
      box->lo[c] = std::min(box->lo[c], colours[i].c[c]);
      box->hi[c] = std::max(box->hi[c], colours[i].c[c]);
    }
    box->population += colours[i].count;
  }
}

int longestAxis(const Box& box, int* span) {
  int best = 0;
  *span = -1;
  for (int c = 0; c < 3; ++c) {
    const int s = (box.hi[c] - box.lo[c]) * kWeight[c];
    if (s > *span) {
      *span = s;
      best = c;
    }
  }
  return best;
}

// Median cut: split the box with the longest weighted side at the population median along that side
// until there are `wanted` boxes or no box can be split.
std::vector<Box> medianCut(std::vector<Colour>& colours, size_t wanted) {
  std::vector<Box> boxes(1);
  boxes[0].begin = 0;
  boxes[0].end = static_cast<uint32_t>(colours.size());
  shrink(colours, &boxes[0]);
  while (boxes.size() < wanted) {
    int bestSpan = 0;
    size_t chosen = boxes.size();
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (boxes[i].end - boxes[i].begin < 2) continue;
      int span;
      longestAxis(boxes[i], &span);
      if (span > bestSpan) {
        bestSpan = span;
        chosen = i;
      }
    }
    if (chosen == boxes.size()) break;
    Box& box = boxes[chosen];
    int span;
    const int axis = longestAxis(box, &span);
    std::sort(colours.begin() + box.begin, colours.begin() + box.end,
              [axis](const Colour& a, const Colour& b) { return a.c[axis] < b.c[axis] || (a.c[axis] == b.c[axis] && a.key < b.key); });
    uint64_t half = box.population / 2, seen = 0;
    uint32_t split = box.begin + 1;
    for (uint32_t i = box.begin; i < box.end - 1; ++i) {
      seen += colours[i].count;
      split = i + 1;
      if (seen >= half) break;
    }
    Box upper;
    upper.begin = split;
    upper.end = box.end;
    box.end = split;
    shrink(colours, &box);
    shrink(colours, &upper);
    boxes.push_back(upper);
  }
  return boxes;
}

int nearest(const qvu_PaletteEntry* palette, int count, int r, int g, int b) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < count; ++i) {
    const long dr = r - (palette[i].red >> 8), dg = g - (palette[i].green >> 8), db = b - (palette[i].blue >> 8);
    const long d = dr * dr * kWeight[0] + dg * dg * kWeight[1] + db * db * kWeight[2];
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

// A table of `count` entries whose every byte is `fill` (0x00 gives zeros, 0xFF gives -1), set in one
// go: the tables are large beside most pictures.
template <typename T>
std::unique_ptr<T[]> filledTable(size_t count, uint8_t fill) {
  std::unique_ptr<T[]> table(new T[count]);
  std::memset(table.get(), fill, count * sizeof(T));
  return table;
}

// The two passes over a checked 16-bit picture; the palette and the result are allocated here and
// left to the caller also on failure.
bool reduce(const uint8_t* in, size_t inRowBytes, uint32_t width, uint32_t height, uint8_t dither,
            qvu_PaletteEntry** paletteOut, uint8_t** resultOut, int* countOut) {
  auto pixelAt = [&](uint32_t x, uint32_t y) {
    return reinterpret_cast<const uint16_t*>(in + inRowBytes * y)[x];
  };
  const uint16_t keyMask = static_cast<uint16_t>(qvu_DepackPrefs.redMask | qvu_DepackPrefs.greenMask |
                                                 qvu_DepackPrefs.blueMask);
  auto channel = [](uint16_t pixel, int c) {
    const int bits = gMaskShifts.bits[c];
    return static_cast<uint8_t>(((pixel >> gMaskShifts.lowBit[c]) & ((1u << bits) - 1)) << (8 - bits));
  };

  // Pass one: the histogram of pixel values, and the values that occur in ascending order (a small
  // picture has few of them: listing them beats a walk over all 65536).
  const std::unique_ptr<uint32_t[]> histogram = filledTable<uint32_t>(65536, 0x00);
  std::vector<uint16_t> keys;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const uint16_t key = pixelAt(x, y) & keyMask;
      if (histogram[key]++ == 0) keys.push_back(key);
    }
  }
  std::sort(keys.begin(), keys.end());
  std::vector<Colour> colours;
  colours.reserve(keys.size());
  for (const uint16_t k : keys) colours.push_back({{channel(k, 0), channel(k, 1), channel(k, 2)}, histogram[k], k});

  qvu_PaletteEntry* newPalette = *paletteOut = qvu_NewPalette();
  if (!newPalette) return false;
  uint8_t* result = *resultOut =
      static_cast<uint8_t*>(qvu_AllocPictureBuffer(size_t{width} * height, "qvu_QuantizePict bitmap"));
  if (!result) return false;

  // The colour map: the exact colours when they fit, else the population-weighted means of the boxes.
  const std::unique_ptr<int16_t[]> indexOfKey = filledTable<int16_t>(65536, 0xFF);  // -1: no colour
  int count = 0;
  const bool exact = colours.size() <= static_cast<size_t>(qvu_kPaletteEntries);
  if (exact) {
    for (const Colour& c : colours) {
      newPalette[count] = {static_cast<uint16_t>(c.c[0] << 8), static_cast<uint16_t>(c.c[1] << 8),
                           static_cast<uint16_t>(c.c[2] << 8), 0xFFFF};
      indexOfKey[c.key] = static_cast<int16_t>(count++);
    }
  } else {
    const std::vector<Box> boxes = medianCut(colours, qvu_kPaletteEntries);
    for (const Box& box : boxes) {
      uint64_t sum[3] = {0, 0, 0};
      for (uint32_t i = box.begin; i < box.end; ++i) {
        for (int c = 0; c < 3; ++c) sum[c] += uint64_t{colours[i].c[c]} * colours[i].count;
      }
      uint16_t mean[3];
      for (int c = 0; c < 3; ++c) mean[c] = static_cast<uint16_t>((sum[c] + box.population / 2) / box.population);
      newPalette[count++] = {static_cast<uint16_t>(mean[0] << 8), static_cast<uint16_t>(mean[1] << 8),
                             static_cast<uint16_t>(mean[2] << 8), 0xFFFF};
    }
    for (const Colour& c : colours) {
      indexOfKey[c.key] = static_cast<int16_t>(nearest(newPalette, count, c.c[0], c.c[1], c.c[2]));
    }
  }
  *countOut = count;

  // Pass two: the mapping.
  if (!dither || exact) {
    for (uint32_t y = 0; y < height; ++y) {
      for (uint32_t x = 0; x < width; ++x) {
        result[size_t{width} * y + x] = static_cast<uint8_t>(indexOfKey[pixelAt(x, y) & keyMask]);
      }
    }
    return true;
  }
  // Floyd-Steinberg on a serpentine scan; colours off the pixel grid are looked up in a cache of the
  // nearest entry per 5-6-5 cell.
  const std::unique_ptr<int16_t[]> cellCache = filledTable<int16_t>(32 * 64 * 32, 0xFF);  // -1: not looked up yet
  auto lookup = [&](int r, int g, int b) {
    const size_t cell = (size_t(r >> 3) << 11) | (size_t(g >> 2) << 5) | size_t(b >> 3);
    if (cellCache[cell] < 0) {
      cellCache[cell] = static_cast<int16_t>(nearest(newPalette, count, (r & ~7) | 4, (g & ~3) | 2, (b & ~7) | 4));
    }
    return cellCache[cell];
  };
  const uint8_t* limit = qvu_JpegPrepareRangeLimit();
  const size_t errorRow = (size_t{width} + 2) * 3;
  std::vector<int> errors(errorRow * 2, 0);
  int* current = errors.data();
  int* next = errors.data() + errorRow;
  for (uint32_t y = 0; y < height; ++y) {
    std::fill(next, next + errorRow, 0);
    const bool leftToRight = (y % 2) == 0;
    const int ahead = leftToRight ? 1 : -1;
    for (uint32_t step = 0; step < width; ++step) {
      const uint32_t x = leftToRight ? step : width - 1 - step;
      const uint16_t pixel = pixelAt(x, y);
      int want[3];
      // A spread error stays within a channel's range either way, so the sum lies in -255 .. 510.
      for (int c = 0; c < 3; ++c) want[c] = limit[channel(pixel, c) + (current[(x + 1) * 3 + c] + 8) / 16];
      const int index = lookup(want[0], want[1], want[2]);
      result[size_t{width} * y + x] = static_cast<uint8_t>(index);
      const int got[3] = {newPalette[index].red >> 8, newPalette[index].green >> 8, newPalette[index].blue >> 8};
      for (int c = 0; c < 3; ++c) {
        const int e = want[c] - got[c];
        current[(x + 1 + ahead) * 3 + c] += e * 7;
        next[(x + 1 - ahead) * 3 + c] += e * 3;
        next[(x + 1) * 3 + c] += e * 5;
        next[(x + 1 + ahead) * 3 + c] += e * 1;
      }
    }
    std::swap(current, next);
  }
  return true;
}

}  // namespace

const uint8_t* qvu_JpegPrepareRangeLimit() {
  // 256 zeros, 0 .. 255, 384 times 255, 384 zeros, 0 .. 127.
  struct Table {
    uint8_t entries[5 * 256 + 128];
    Table() {
      uint8_t* t = entries;
      for (int i = 0; i < 256; ++i) *t++ = 0;
      for (int i = 0; i < 256; ++i) *t++ = static_cast<uint8_t>(i);
      for (int i = 0; i < 384; ++i) *t++ = 255;
      for (int i = 0; i < 384; ++i) *t++ = 0;
      for (int i = 0; i < 128; ++i) *t++ = static_cast<uint8_t>(i);
    }
  };
  static const Table table;
  return table.entries + 256;
}

bool qvu_QuantizePict(uint8_t** bitmap, uint16_t width, uint16_t height, uint16_t* rowBytes, uint16_t* depth,
                      qvu_PaletteEntry** palette, int16_t* colourCount, uint8_t dither) {
  QV_TRACE("qvu_QuantizePict");
  QV_REQUIRE_PTRS(false, bitmap, rowBytes, depth, palette, colourCount);
  if (*depth == 8) return true;
  if (*depth != 16) return qv_ErrorInt(qvu_UnsupportedQuantizePictDepth, *depth);
  QV_REQUIRE_PTRS(false, *bitmap);
  if (width == 0) return qv_ErrorInt(qvu_ZeroWidthPict, 0);
  if (height == 0) return qv_ErrorInt(qvu_ZeroHeightPict, 0);
  if (*rowBytes < width * 2) return qv_ErrorInt(qvu_MissingOrIllegalPictRowBytes, *rowBytes);
  if (!PrepareJpegMaskShifts()) return false;

  qvu_PaletteEntry* newPalette = nullptr;
  uint8_t* result = nullptr;
  int count = 0;
  bool ok;
  try {
    ok = reduce(*bitmap, *rowBytes, width, height, dither, &newPalette, &result, &count);
  } catch (const std::bad_alloc&) {
    ok = qv_ErrorStr(qv_OutOfMemory, "qvu_QuantizePict");
  }
  if (!ok) {
    std::free(newPalette);
    std::free(result);
    return false;
  }
  std::free(*bitmap);
  *bitmap = result;
  *rowBytes = width;
  *depth = 8;
  *palette = newPalette;
  *colourCount = static_cast<int16_t>(count);
  return true;
}

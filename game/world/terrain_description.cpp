// Reading and checking the terrain description.
#include "game/world/terrain_description.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "game/settings/text_utils.h"

namespace {

// A float fits an int32_t after truncation toward zero.
bool fitsInt(float value) { return std::isfinite(value) && value > -2147483648.0f && value < 2147483648.0f; }

// The int64_t parameter lets a tile span cast from a float be tested without narrowing. 1 counts
// as a power of two, zero and negatives do not: 8 & 7 is 0, but 6 & 5 is 4.
bool isPowerOfTwo(int64_t value) { return value > 0 && (value & (value - 1)) == 0; }

// Both numbers travel as doubles, so the text must use floating conversions, %.0f for integers
// too. A message longer than 199 characters is cut.
std::string format(const char* text, double a, double b = 0.0) {
  char buffer[200];
  std::snprintf(buffer, sizeof buffer, text, a, b);
  return buffer;
}

}  // namespace

// On false, `out` keeps the values read before the bad line.
bool parseTerrainDescription(const uint8_t* bytes, size_t length, TerrainDescriptionValues* out,
                             std::string* badLine) {
  *out = TerrainDescriptionValues{};
  std::vector<char> text(bytes, bytes + length);
  // The added zero makes text[end] valid when the last line has no line break.
  text.push_back('\0');
  fixDecimalPoint(text.data());
  size_t i = 0;
  while (i < length) {
    // One line: from i up to the next carriage return, line feed or zero byte.
    size_t end = i;
    while (end < length && text[end] != '\r' && text[end] != '\n' && text[end] != '\0') ++end;
    // Only the first character is tested, so a '#' after a space does not make a comment. The
    // empty line between a "\r" and its "\n" is skipped here.
    if (end > i && text[i] != '#') {
      const char saved = text[end];
      // Ending the string at this line keeps the scan from taking a number out of the next one.
      text[end] = '\0';
      double value = 0.0;
      const bool ok = scanDecimalNumber(&text[i], &value);
      if (!ok && badLine != nullptr) *badLine = std::string(&text[i], end - i);
      text[end] = saved;
      if (!ok) return false;
      // A tenth number is counted but not stored, which keeps the write inside values[9]. Such a
      // line must still begin with a number, or the whole parse fails.
      if (out->count < 9) out->values[out->count] = static_cast<float>(value);
      ++out->count;
    }
    i = end + 1;
  }
  return true;
}

// The numbers are built in a local and copied out after the last check, so a refused description
// leaves `grid` at its defaults. `reason` is written only on refusal.
bool checkTerrainDescription(const TerrainDescriptionValues& v, TerrainGrid* grid, std::string* reason) {
  *grid = TerrainGrid{};
  if (v.count < 9) {
    *reason = format("it gives %.0f of its nine values", v.count);
    return false;
  }
  // Values 2, 7 and 8 stay floats and need only be finite. The others are cast to int32_t below,
  // which is undefined for a value out of range.
  for (int n = 0; n < 9; ++n) {
    if (n == 2 || n == 7 || n == 8) {
      if (!std::isfinite(v.values[n])) {
        *reason = format("value %.0f is not a finite number", n);
        return false;
      }
    } else if (!fitsInt(v.values[n])) {
      *reason = format("value %.0f (%g) does not fit an integer", n, v.values[n]);
      return false;
    }
  }
  TerrainGrid g;
  g.gridSize = static_cast<int32_t>(v.values[0]);
  g.tileVertices = static_cast<int32_t>(v.values[1]);
  g.tileCells = static_cast<int32_t>(v.values[1] - 1.0f);
  g.worldSize = v.values[2];
  g.bins = static_cast<int32_t>(v.values[3]);
  g.binRange = static_cast<int32_t>(v.values[4]);
  g.farClipHigh = static_cast<int32_t>(v.values[5]);
  g.farClipLow = static_cast<int32_t>(v.values[6]);
  g.threshold0 = v.values[7];
  g.threshold4 = v.values[8];

  if (g.gridSize < 3 || g.gridSize > kTerrainMaxGridSize) {
    *reason = format("grid size %.0f is outside 3 to %.0f", g.gridSize, kTerrainMaxGridSize);
    return false;
  }
  // With the limit of 32 this leaves 3, 5, 9 and 17 vertices, since 33 is already too many.
  if (g.tileVertices < 3 || g.tileVertices > kTerrainMaxTileVertices || !isPowerOfTwo(g.tileCells) ||
      g.tileCells < 2) {
    *reason = format("tile vertices %.0f: a tile must have 2^n + 1 samples along a side, at most %.0f",
                     g.tileVertices, kTerrainMaxTileVertices);
    return false;
  }
  // Neighbouring tiles share their border samples, so cells are divided, not samples: G = 257 with
  // 16 cells gives 256 / 16 = 16 tiles per row.
  if ((g.gridSize - 1) % g.tileCells != 0) {
    *reason = format("grid size %.0f less one is not a multiple of the tile cells %.0f", g.gridSize, g.tileCells);
    return false;
  }
  if (!(g.worldSize > 0.0f)) {
    *reason = format("world size %g is not above 0", g.worldSize);
    return false;
  }
  if (g.bins < 1 || g.bins > kTerrainMaxBins) {
    *reason = format("distance bins %.0f is outside 1 to %.0f", g.bins, kTerrainMaxBins);
    return false;
  }
  if (g.binRange <= 0) {
    *reason = format("bin range %.0f is not above 0", g.binRange);
    return false;
  }
  g.cell = g.worldSize / static_cast<float>(g.gridSize - 1);
  g.invCell = static_cast<float>(1.0 / static_cast<double>(g.cell));
  const float span = static_cast<float>(g.tileCells) * g.cell;
  // The range tests come first because the cast needs a value that fits. A span below 1 truncates
  // to 0 and is refused.
  if (!fitsInt(g.cell) || !fitsInt(span) || !isPowerOfTwo(static_cast<int64_t>(span))) {
    *reason = format("tile span %g (tile cells x cell size %g) is not a whole power of two", span, g.cell);
    return false;
  }
  g.cellInt = static_cast<int32_t>(g.cell);
  g.tileSpan = static_cast<int32_t>(span);
  g.tilesPerRow = (g.gridSize - 1) / g.tileCells;
  g.invTileCells = 1.0f / static_cast<float>(g.tileCells);
  while ((1 << g.tileShift) < g.tileCells) ++g.tileShift;
  // World size 8192, G = 257 and V = 17 give cell 32, span 512, shift 4 and 9 levels.
  g.detailLevels = 2 * g.tileShift + 1;
  *grid = g;
  return true;
}

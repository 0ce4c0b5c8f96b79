// The "terrain" folder of "LEVELS\Lumber Run.mrg": the description, the vertex list (every sample but
// those with an odd column and an odd row, which the loader fills in), the colour map of moonlit snow
// cut into one texture per tile, the locked map that smooths the course and the snow map.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/pictures/picture_writers.h"
#include "tools/samplegen/lumber_run_course.h"
#include "tools/samplegen/sample_pictures.h"
#include "tools/samplegen/sample_root.h"

namespace {

namespace lr = samplegen::lumber_run;
using samplegen::mix;
using samplegen::rgb;
using samplegen::valueNoise;
using tools::pictures::IndexedImage;
using tools::pictures::Rgb;

// The course's packed snow reaches this far from its centre line.
constexpr float kTrackHalfWidth = 330.0f;

using samplegen::bytesOf;

std::string lumberRunDescription() {
  return "# Terrain of Lumber Run\r\n"
         "# grid size (samples along a side)\r\n129\r\n"
         "# tile vertices (samples along a tile's side)\r\n17\r\n"
         "# world size\r\n16384.0\r\n"
         "# distance bins and the height error they cover\r\n64\r\n256\r\n"
         "# far clip at the highest and at the lowest view distance\r\n45000\r\n24000\r\n"
         "# screen-space error in pixels at terrain detail 0 and at detail 4\r\n6.0\r\n1.5\r\n";
}

std::string lumberRunVertexList() {
  std::string text =
      "# Height points of Lumber Run\r\n"
      "# x y z in world units\r\n"
      "VERTEX local\r\n";
  char line[96];
  for (int r = 0; r < lr::kTerrainGrid; ++r) {
    for (int c = 0; c < lr::kTerrainGrid; ++c) {
      if (c % 2 == 1 && r % 2 == 1) continue;
      const float x = c * lr::kTerrainCell, y = r * lr::kTerrainCell;
      std::snprintf(line, sizeof line, "%.1f %.1f %.2f\r\n", x, y, lr::groundHeight(x, y));
      text += line;
    }
  }
  text += "END\r\n";
  return text;
}

// Moonlit snow with a blue cast, darker under the forest, rock on the ridges' steep flanks, the
// trodden ground of the lumber yard and the course's packed snow, paler than the rest.
Rgb lumberRunGroundColour(float x, float y) {
  const double grain = valueNoise(x, y, 280.0, 91) * 0.6 + valueNoise(x, y, 55.0, 92) * 0.4;
  const float dx = lr::groundHeight(x + 64, y) - lr::groundHeight(x - 64, y);
  const float dy = lr::groundHeight(x, y + 64) - lr::groundHeight(x, y - 64);
  const double slope = std::sqrt(dx * dx + dy * dy) / 128.0;
  Rgb c = mix(rgb(78, 90, 128), rgb(112, 124, 164), grain);
  if (valueNoise(x, y, 900.0, 93) > 0.55) c = mix(c, rgb(40, 52, 70), 0.45);  // forest floor
  if (slope > 0.18 && valueNoise(x, y, 220.0, 94) > 0.4) c = mix(rgb(44, 44, 54), rgb(66, 64, 74), grain);
  if (lr::clearOfForest(x, y) && x > 7000.0f) c = mix(rgb(92, 86, 84), rgb(120, 104, 82), grain);  // the yard
  if (lr::distanceToCourse(x, y) < kTrackHalfWidth) c = mix(rgb(126, 136, 170), rgb(146, 156, 188), grain);
  return c;
}


// 512 x 512: with 8 tiles a side each tile's texture is a 64 x 64 block, neighbouring blocks sharing
// one pixel row or column, so picture column p and row q stand for x = p 2048 / 63 and
// y = (504 - q) 2048 / 63.
std::vector<uint8_t> lumberRunColourMap() {
  IndexedImage image;
  image.width = image.height = 512;
  image.palette = samplegen::palette332();
  const float unit = lr::kTerrainWorldSize / 8.0f / 63.0f;
  image.indices.reserve(512 * 512);
  for (int q = 0; q < 512; ++q) {
    for (int p = 0; p < 512; ++p) {
      image.indices.push_back(samplegen::index332(lumberRunGroundColour(p * unit, (504 - q) * unit)));
    }
  }
  return tools::pictures::writeIndexedBmp(image, 8);
}

// One byte per grid sample, rows counted from the grid's far y: the course's samples are locked.
std::vector<uint8_t> lumberRunLockedMap() {
  const int n = lr::kTerrainGrid - 1;
  IndexedImage image;
  image.width = image.height = n;
  image.palette = samplegen::greyPalette();
  for (int b = 0; b < n; ++b) {
    const int row = lr::kTerrainGrid - 1 - b;
    for (int a = 0; a < n; ++a) {
      const bool locked = lr::distanceToCourse(a * lr::kTerrainCell, row * lr::kTerrainCell) < 260.0f;
      image.indices.push_back(locked ? 1 : 0);
    }
  }
  return tools::pictures::writeIndexedBmp(image, 8);
}

// 128 x 128, row 0 at the far y: packed snow on the course, trodden in the yard, deep elsewhere.
std::vector<uint8_t> lumberRunSnowMap() {
  IndexedImage image;
  image.width = image.height = 128;
  image.palette = samplegen::greyPalette();
  const float unit = lr::kTerrainWorldSize / 128.0f;
  for (int q = 0; q < 128; ++q) {
    for (int p = 0; p < 128; ++p) {
      const float x = (p + 0.5f) * unit, y = (128 - q - 0.5f) * unit;
      int value = 70 + static_cast<int>(valueNoise(x, y, 800.0, 95) * 50.0);
      if (lr::clearOfForest(x, y)) value = 12;
      if (lr::distanceToCourse(x, y) < kTrackHalfWidth) value = 20;
      image.indices.push_back(static_cast<uint8_t>(value));
    }
  }
  return tools::pictures::writeIndexedBmp(image, 8);
}

}  // namespace

SAMPLE_CONTENT(lumberRunTerrain, 51) {
  tools::MergedArchiveWriter& archive = root.archive(lr::kArchive);
  archive.addFile("terrain", "1.Vertices.txt", bytesOf(lumberRunVertexList()));
  archive.addFile("terrain", "2.ColourMap.bmp", lumberRunColourMap());
  archive.addFile("terrain", "5.Terrain.txt", bytesOf(lumberRunDescription()));
  archive.addFile("terrain", "6.Locked.bmp", lumberRunLockedMap());
  archive.addFile("terrain", "7.Snow.bmp", lumberRunSnowMap());
}

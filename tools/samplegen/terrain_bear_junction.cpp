// The "terrain" folder of the sample venue "LEVELS\Bear Junction.mrg": the description, the vertex list
// (with gaps for the loader to fill), the colour map cut into one texture per tile, the locked map of
// the smoothed track and the snow map. It runs after the venue's own content and replaces any terrain
// files of the same names. No height cache goes into the archive: every load builds the heights.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/pictures/picture_writers.h"
#include "tools/samplegen/bear_junction_terrain.h"
#include "tools/samplegen/sample_pictures.h"
#include "tools/samplegen/sample_root.h"

namespace {

namespace bj = samplegen::bear_junction;
using tools::pictures::IndexedImage;
using tools::pictures::Rgb;

using samplegen::bear_junction::kVenueArchive;
constexpr const char* kTerrainFolder = "terrain";

using samplegen::bytesOf;

// A repeatable value noise in 0 .. 1 over a lattice of `period` units.
double hash01(int x, int y, int seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<double>((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}
double noise(double x, double y, double period, int seed) {
  const double fx = x / period, fy = y / period;
  const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  const double tx = fx - ix, ty = fy - iy;
  const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  const double a = hash01(ix, iy, seed), b = hash01(ix + 1, iy, seed);
  const double c = hash01(ix, iy + 1, seed), d = hash01(ix + 1, iy + 1, seed);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

std::string description() {
  return "# Terrain of Bear Junction\r\n"
         "# grid size (samples along a side)\r\n129\r\n"
         "# tile vertices (samples along a tile's side)\r\n17\r\n"
         "# world size\r\n16384.0\r\n"
         "# distance bins and the height error they cover\r\n64\r\n256\r\n"
         "# far clip at the highest and at the lowest view distance\r\n60000\r\n30000\r\n"
         "# screen-space error in pixels at terrain detail 0 and at detail 4\r\n6.0\r\n1.5\r\n";
}

std::string vertexList() {
  std::string text =
      "# Height points of Bear Junction, exported from the venue editor\r\n"
      "# x y z in world units\r\n"
      "VERTEX local\r\n";
  char line[96];
  for (int r = 0; r < bj::kTerrainGrid; ++r) {
    for (int c = 0; c < bj::kTerrainGrid; ++c) {
      if (bj::vertexListLeavesOut(c, r)) continue;
      // Points a little off their sample still land on it (the loader rounds to the nearest one).
      const bool border = c == 0 || r == 0 || c == bj::kTerrainGrid - 1 || r == bj::kTerrainGrid - 1;
      const float jitter = border ? 0.0f : static_cast<float>((c * 7 + r * 13) % 5 - 2) * 0.1f * bj::kTerrainCell;
      const float x = c * bj::kTerrainCell + jitter, y = r * bj::kTerrainCell - jitter;
      std::snprintf(line, sizeof line, "%.2f %.2f %.2f\r\n", x, y,
                    bj::groundHeight(c * bj::kTerrainCell, r * bj::kTerrainCell));
      text += line;
    }
  }
  text += "END\r\n";
  return text;
}

// Ground colours: snow with a faint blue shade, the packed track, rock on the valley's steep flanks.
Rgb groundColour(double x, double y) {
  const double grain = noise(x, y, 300.0, 71) * 0.6 + noise(x, y, 60.0, 72) * 0.4;
  const double dx = bj::groundHeight(static_cast<float>(x + 64), static_cast<float>(y)) -
                    bj::groundHeight(static_cast<float>(x - 64), static_cast<float>(y));
  const double dy = bj::groundHeight(static_cast<float>(x), static_cast<float>(y + 64)) -
                    bj::groundHeight(static_cast<float>(x), static_cast<float>(y - 64));
  const double slope = std::sqrt(dx * dx + dy * dy) / 128.0;
  auto mix = [](double a, double b, double t) { return a + (b - a) * t; };
  double r = mix(214, 250, grain), g = mix(222, 252, grain), b = mix(238, 255, grain);
  if (slope > 0.16 && noise(x, y, 200.0, 73) > 0.45) {  // rock shows through
    r = mix(96, 130, grain), g = mix(92, 122, grain), b = mix(90, 116, grain);
  }
  if (std::fabs(x - 8192.0) < 160.0) {  // the track
    r = mix(170, 190, grain), g = mix(176, 196, grain), b = mix(190, 208, grain);
  }
  auto byte = [](double v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v + 0.5); };
  return Rgb{byte(r), byte(g), byte(b)};
}

// 8-bit pixels in a 3-3-2 palette.
uint8_t index332(const Rgb& c) {
  const int r = (c.r * 7 + 127) / 255, g = (c.g * 7 + 127) / 255, b = (c.b * 3 + 127) / 255;
  return static_cast<uint8_t>((r << 5) | (g << 2) | b);
}
std::vector<Rgb> palette332() {
  std::vector<Rgb> palette;
  for (int i = 0; i < 256; ++i) {
    palette.push_back(Rgb{static_cast<uint8_t>(((i >> 5) & 7) * 255 / 7), static_cast<uint8_t>(((i >> 2) & 7) * 255 / 7),
                          static_cast<uint8_t>((i & 3) * 255 / 3)});
  }
  return palette;
}

// The colour map: 512 x 512. With 8 tiles a side each tile's texture is a 64 x 64 block, neighbouring
// blocks sharing one pixel row or column, so picture column p and row q stand for world x = p 2048 / 63
// and y = (504 - q) 2048 / 63 (the last seven columns and rows are not used).
std::vector<uint8_t> colourMap() {
  IndexedImage image;
  image.width = image.height = 512;
  image.palette = palette332();
  const double unit = bj::kTerrainWorldSize / 8.0 / 63.0;
  for (int q = 0; q < 512; ++q) {
    for (int p = 0; p < 512; ++p) image.indices.push_back(index332(groundColour(p * unit, (504 - q) * unit)));
  }
  return tools::pictures::writeIndexedBmp(image, 8);
}

// One byte per grid sample (a + b (G - 1), b the array row: rows counted from the grid's far y).
std::vector<uint8_t> lockedMap() {
  const int n = bj::kTerrainGrid - 1;
  IndexedImage image;
  image.width = image.height = n;
  image.palette = samplegen::greyPalette();
  for (int b = 0; b < n; ++b) {
    const int row = bj::kTerrainGrid - 1 - b;
    for (int a = 0; a < n; ++a) image.indices.push_back(bj::trackLocked(a, row) ? 1 : 0);
  }
  return tools::pictures::writeIndexedBmp(image, 8);
}

// 128 x 128, row 0 at the far y: packed snow on the track, bare patches, deep snow elsewhere.
std::vector<uint8_t> snowMap() {
  IndexedImage image;
  image.width = image.height = 128;
  image.palette = samplegen::greyPalette();
  const double unit = bj::kTerrainWorldSize / 128.0;
  for (int q = 0; q < 128; ++q) {
    for (int p = 0; p < 128; ++p) {
      const double x = (p + 0.5) * unit, y = (128 - q - 0.5) * unit;
      int value;
      if (std::fabs(x - 8192.0) < 200.0) {
        value = 20;  // packed track
      } else if (noise(x, y, 1500.0, 81) > 0.8) {
        value = 5;  // bare ground
      } else {
        value = 64 + static_cast<int>(noise(x, y, 900.0, 82) * 60.0);  // deep snow
      }
      image.indices.push_back(static_cast<uint8_t>(value));
    }
  }
  return tools::pictures::writeIndexedBmp(image, 8);
}

}  // namespace

SAMPLE_CONTENT(bearJunctionTerrain, 45) {
  tools::MergedArchiveWriter& archive = root.archive(kVenueArchive);
  archive.addFile(kTerrainFolder, "1.Vertices.txt", bytesOf(vertexList()));
  archive.addFile(kTerrainFolder, "2.ColourMap.bmp", colourMap());
  archive.addFile(kTerrainFolder, "5.Terrain.txt", bytesOf(description()));
  archive.addFile(kTerrainFolder, "6.Locked.bmp", lockedMap());
  archive.addFile(kTerrainFolder, "7.Snow.bmp", snowMap());
}

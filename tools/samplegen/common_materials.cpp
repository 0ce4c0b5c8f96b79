// The common materials: the "commonmaterials" folder of "data.mrg", which the game loads once at
// start-up: "materials.txt" and the pictures it uses for environment maps, plus pictures in each
// texture mode the loaders know (numeric prefixes, mode suffixes, a solid/alpha pair).
//
// Everything here must load without an error: the materials' own textures (layer 0) would have to
// come from a folder loaded before this one, so the game's materials are colour materials, untextured
// ones, sprites (which the game defines untextured) and environment maps on pictures of this folder.
// Material ids 1 to 16 and texture ids 40 to 42 are taken here.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/pictures/picture_writers.h"
#include "tools/samplegen/sample_root.h"

namespace {

using tools::pictures::Image;
using tools::pictures::IndexedImage;
using tools::pictures::Rgb;

constexpr const char* kMaterialsFolder = "commonmaterials";

const char* const kMaterialsText =
    "// Common materials of the sample data.\r\n"
    "Version2.8.1\r\n"
    "\r\n"
    "// Positional blocks: name, id, emission, ambient, diffuse, specular (16-bit components), one more\r\n"
    "// number, and an optional environment map.\r\n"
    "MAT { \"Snow\", 1, 65535,65535,65535,65535, 12%,12%,14%,100%, 85%,85%,90%,100%, 10%,10%,10%,100%, 0 }\r\n"
    "MAT { \"Rock\", 2, 65535,65535,65535,65535, 0x2000,0x2000,0x2000,65535, 40%,38%,35%,100%, 0,0,0,65535, 0 }\r\n"
    "MAT { \"Ice\", 3, 65535,65535,65535,50000, 20%,25%,30%,100%, 60%,75%,90%,100%, 80%,80%,80%,100%, 0,\r\n"
    "      ENV { reflection, \"Chrome\" } }\r\n"
    "// The markers' orange is their texture's (\"Marker\"): a white glow shows it as it is under both\r\n"
    "// renderers (the software one lights a texture by one level and takes no material hue).\r\n"
    "MAT { \"Marker\", 4, 65535,65535,65535,65535, 0,0,0,65535, 0,0,0,65535, 0,0,0,65535, 0, ENV { facing, \"\" } }\r\n"
    "// 11 is the base of the terrain tiles' composite materials (and of the infinite terrain): opaque.\r\n"
    "MAT { \"Terrain\", 11, 65535,65535,65535,65535, 12%,12%,14%,100%, 85%,85%,90%,100%, 0,0,0,65535, 0 }\r\n"
    "\r\n"
    "// Keyword blocks (8-bit components).\r\n"
    "// A lit red paint: a material with an environment map takes neither its colour nor any light (only\r\n"
    "// the map's colours on smooth faces, black on flat ones), so the paint's gloss is its specular colour;\r\n"
    "// its emission is its red, not the white that would wash every light out.\r\n"
    "MAT2 {\r\n"
    "  name { \"SledPaint\" } id { 10 } primtype { polygon } emission { 45%, 8%, 8%, 255 }\r\n"
    "  ambient { 15%, 5%, 5%, 255 } diffuse { 80%, 10%, 10%, 255 } specular { 0xC0, 0xC0, 0xC0, 255 }\r\n"
    "}\r\n"
    "MAT2 { name { \"Glass\" } id { 16 } emission { 255, 255, 255, 96 } diffuse { 50%, 60%, 70%, 100% }\r\n"
    "       texture { 1, \"\", identity } }\r\n"
    "MAT2 { name { \"Spark\" } id { 12 } primtype { sprite } texture { 0, \"Glow\" } }\r\n"
    "MAT2 { name { \"TreeSprite\" } id { 13 } primtype { sprite } texture { 0, \"Tree\" } }\r\n"
    "MAT2 { name { \"Flag\" } id { 14 } emmission { 100%, 100%, 100%, 100% } diffuse { 90%, 90%, 20%, 100% } }\r\n"
    "MAT2 { name { \"Sheen\" } id { 15 } diffuse { 40%, 40%, 45%, 100% } texture { 1, \"Aurora\", reflection } }\r\n";

using samplegen::bytesOf;

uint8_t clampByte(double v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// A grey ramp palette of 256 entries.
std::vector<Rgb> greyPalette() {
  std::vector<Rgb> palette;
  for (int i = 0; i < 256; ++i) palette.push_back(Rgb{static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)});
  return palette;
}

// A grey picture from a height function of (x, y) in 0..1.
template <typename Height>
IndexedImage greyImage(int size, Height height) {
  IndexedImage image;
  image.width = image.height = size;
  image.palette = greyPalette();
  image.indices.resize(static_cast<size_t>(size) * size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      image.indices[static_cast<size_t>(y) * size + x] = clampByte(255.0 * height((x + 0.5) / size, (y + 0.5) / size));
    }
  }
  return image;
}

// A fir tree: its colour half (greens and a brown trunk on a sky-blue key) and its alpha half (a grey
// mask, white where the tree stands).
bool insideTree(int x, int y, int size) {
  const int trunk = size / 8;
  if (y >= size * 7 / 8) return std::abs(x - size / 2) < trunk / 2 + 1;
  const int row = y % (size / 4);
  const int halfWidth = (row + 2) * size / 10 * (y + size / 4) / size;
  return std::abs(x - size / 2) <= halfWidth;
}

IndexedImage treeSolid(int size) {
  IndexedImage image;
  image.width = image.height = size;
  image.palette = {Rgb{120, 170, 220}, Rgb{20, 80, 30}, Rgb{40, 110, 45}, Rgb{70, 140, 60}, Rgb{90, 60, 30}};
  image.indices.resize(static_cast<size_t>(size) * size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      uint8_t index = 0;
      if (insideTree(x, y, size)) index = y >= size * 7 / 8 ? 4 : static_cast<uint8_t>(1 + (x + y) % 3);
      image.indices[static_cast<size_t>(y) * size + x] = index;
    }
  }
  return image;
}

IndexedImage treeAlpha(int size) {
  return greyImage(size, [size](double u, double v) {
    return insideTree(static_cast<int>(u * size), static_cast<int>(v * size), size) ? 1.0 : 0.0;
  });
}

// A bright sky-and-ground reflection, the environment map of shiny materials.
IndexedImage chrome(int size) {
  IndexedImage image;
  image.width = image.height = size;
  for (int i = 0; i < 128; ++i) image.palette.push_back(Rgb{clampByte(90 + i), clampByte(120 + i), clampByte(160 + i * 0.7)});
  for (int i = 0; i < 128; ++i) image.palette.push_back(Rgb{clampByte(60 + i / 2), clampByte(50 + i / 2), clampByte(45 + i / 3)});
  image.indices.resize(static_cast<size_t>(size) * size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double dx = (x + 0.5) / size - 0.5, dy = (y + 0.5) / size - 0.5;
      const double r = std::sqrt(dx * dx + dy * dy) * 2.0;
      uint8_t index = y < size / 2 ? static_cast<uint8_t>(127 - std::min(127.0, r * 127.0))
                                   : static_cast<uint8_t>(128 + std::min(127.0, r * 127.0));
      image.indices[static_cast<size_t>(y) * size + x] = index;
    }
  }
  return image;
}

// A soft round spot.
IndexedImage spot(int size, double sharpness) {
  return greyImage(size, [sharpness](double u, double v) {
    const double d = std::sqrt((u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5)) * 2.0;
    return std::pow(std::max(0.0, 1.0 - d), sharpness);
  });
}

// Coloured auroral bands over a dark sky, a true-colour picture.
Image aurora(int size) {
  Image image;
  image.width = image.height = size;
  image.pixels.resize(static_cast<size_t>(size) * size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double u = static_cast<double>(x) / size, v = static_cast<double>(y) / size;
      const double band = std::exp(-std::pow((v - 0.35 - 0.1 * std::sin(u * 6.283 * 2)) * 8.0, 2));
      image.at(x, y) = Rgb{clampByte(10 + 60 * band * (1 - u)), clampByte(15 + 200 * band), clampByte(40 + 90 * band * u + 30 * v)};
    }
  }
  return image;
}

}  // namespace

SAMPLE_CONTENT(commonMaterials, 20) {
  namespace pictures = tools::pictures;
  auto& archive = root.archive("data.mrg");
  archive.addFile(kMaterialsFolder, "materials.txt", bytesOf(kMaterialsText));

  // The environment map of "Ice", with a numeric prefix: texture 40.
  archive.addFile(kMaterialsFolder, "40.Chrome.bmp", pictures::writeIndexedBmp(chrome(64), 8));
  // The solid and alpha halves of one texture "Tree".
  archive.addFile(kMaterialsFolder, "Tree.s.bmp", pictures::writeIndexedBmp(treeSolid(64), 8));
  archive.addFile(kMaterialsFolder, "Tree.a.bmp", pictures::writeIndexedBmp(treeAlpha(64), 8));
  // Blending modes (8-bit pictures): additive as texture 41, darkening, and scale as the engine's
  // 32 x 32 bump nipple.
  archive.addFile(kMaterialsFolder, "41.Glow.add.bmp", pictures::writeIndexedBmp(spot(32, 1.5), 8));
  // The sled shadows' darkening: black where the picture is dark, nothing where it is white; darkest
  // (not quite black) in the middle, white from the rim circle out.
  archive.addFile(kMaterialsFolder, "Shadow.d.bmp", pictures::writeIndexedBmp(greyImage(32, [](double u, double v) {
                    const double d = std::sqrt((u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5)) * 2.0;
                    return 1.0 - 0.6 * std::pow(std::max(0.0, 1.0 - d), 0.7);
                  }), 8));
  archive.addFile(kMaterialsFolder, "BumpNipple.dl.bmp", pictures::writeIndexedBmp(spot(32, 1.0), 8));
  // Palette preparations: grey level as alpha, the first pixel's colour transparent, white with alpha.
  archive.addFile(kMaterialsFolder, "Haze.l.bmp", pictures::writeIndexedBmp(spot(64, 0.5), 8));
  archive.addFile(kMaterialsFolder, "Sparkle.t.bmp", pictures::writeIndexedBmp(spot(16, 2.0), 8));
  archive.addFile(kMaterialsFolder, "Flare.white.bmp", pictures::writeIndexedBmp(spot(32, 3.0), 8));
  // A bump height map and a z-map.
  archive.addFile(kMaterialsFolder, "Frost.bump.bmp", pictures::writeIndexedBmp(greyImage(64, [](double u, double v) {
                    return 0.5 + 0.25 * std::sin(u * 25.1) * std::cos(v * 18.8);
                  }), 8));
  archive.addFile(kMaterialsFolder, "FrostDepth.z.bmp", pictures::writeIndexedBmp(greyImage(64, [](double u, double v) {
                    return u * 0.5 + v * 0.5;
                  }), 8));
  // A plain true-colour JPEG in the lowest free slot, and a PICT as texture 42.
  archive.addFile(kMaterialsFolder, "Aurora.jpg", pictures::writeJpeg(aurora(128), 85));
  archive.addFile(kMaterialsFolder, "42.Panel.pict", pictures::writePict(treeSolid(32), 8));
}

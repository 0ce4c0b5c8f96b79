// The effects' sample data in "data.mrg":
//  - "commonshapes": 10 a track-mark quad, 11 a snowflake, 12 and 13 the sled body's and a ski's shadow.
//  - "commontextures": the five track-mark pictures "track1" .. "track5" (packed snow to deep powder,
//    darkening the ground under them),
//    the blurred bogie wheel "BoggieBlur", the seven lens-flare pictures, and the additive light
//    pictures of the sleds' quads (38 spray, 60 brake light, 80 headlights) and of the snow spray's
//    particles (76: the spray's emitter names that texture number itself, not a common sprite).
//  - "commonsprites": the particle pictures the emitter types and the spray use (4, 5, 68 to 76; 1 and
//    2 are the common pictures', 80 to 87 the name-tag sprites the HUD writes) and the crash
//    smoke (96 to 103, one per skin): soft puffs whose opacity fades out toward the edge.
// The glow quads' texture is the common materials' "Glow".
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tools/pictures/picture_writers.h"
#include "tools/samplegen/sample_mesh.h"
#include "tools/samplegen/sample_pictures.h"
#include "tools/samplegen/sample_root.h"

namespace {

namespace pictures = tools::pictures;
using samplegen::drawImage;
using samplegen::Image;
using samplegen::mix;
using samplegen::rgb;
using samplegen::Rgb;
using samplegen::toIndexedSeeThrough;
using samplegen::valueNoise;
using samplegen::mesh::Mesh;
using samplegen::mesh::WriterEngine;

using samplegen::materials::kSnow;
using samplegen::materials::kRock;

// The mark quad: two three-cornered polygons over four corners, wide enough that its radius covers a
// stretched mark.
Mesh trackMark(WriterEngine& engine) {
  Mesh m;
  m.gridTriangles(true);
  const int32_t a = m.addDot({0, 0, 0}), b = m.addDot({-60, 0, 0});
  const int32_t c = m.addDot({-60, 140, 0}), d = m.addDot({0, 140, 0});
  m.face(engine.textured(kSnow, "track1"), {a, b, c, d}, {0, 0, -1});
  m.subObject("mark", -1);
  return m;
}

// A flake: a small square standing in the y-z plane (the snowfall turns it a quarter about z).
Mesh snowflake(WriterEngine& engine) {
  Mesh m;
  const int32_t a = m.addDot({0, -4, -4}), b = m.addDot({0, 4, -4});
  const int32_t c = m.addDot({0, 4, 4}), d = m.addDot({0, -4, 4});
  m.twoSided(engine.textured(kSnow, "Snowdrift"), {a, b, c, d});
  m.subObject("flake", -1);
  return m;
}

// A flat outline on z = 0 around the origin, `n` corners on an ellipse of half sizes rx and ry: a fan of
// triangles around the centre, the darkening picture "Shadow" laid once over the whole ellipse (its
// middle on the centre, its rim circle on the outline), so the shadow is darkest below the sled and
// fades out toward its edge.
Mesh shadow(WriterEngine& engine, float rx, float ry, int n) {
  Mesh m;
  const int32_t centre = m.addDot({0, 0, 0});
  std::vector<int32_t> rim;
  std::vector<std::pair<int32_t, int32_t>> rimUv;
  for (int i = 0; i < n; ++i) {
    const float t = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
    rim.push_back(m.addDot({rx * std::cos(t), ry * std::sin(t), 0}));
    rimUv.emplace_back(static_cast<int32_t>(std::lround(128.0f + 128.0f * std::cos(t))),
                       static_cast<int32_t>(std::lround(128.0f + 128.0f * std::sin(t))));
  }
  const int32_t dark = engine.textured(kRock, "Shadow");
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    m.mappedTriangle(dark, {centre, rim[i], rim[j]}, {{128, 128}, rimUv[i], rimUv[j]}, {0, 0, -1});
  }
  m.subObject("shadow", -1);
  return m;
}

// A mark picture: grooves across the print, darkening the snow it is laid on ("d": the ground keeps its
// colour where the picture is white and darkens toward its grey), so that a print reads as a print in
// any venue's light, a moonlit one as well as a sunlit one. Packed snow takes the deepest grooves; the
// deeper the snow (the class), the fainter they are.
std::vector<uint8_t> markPicture(int snowClass) {
  const double depth = snowClass / 4.0;
  pictures::IndexedImage image;
  image.width = image.height = 32;
  for (int i = 0; i < 256; ++i) image.palette.push_back(rgb(i, i, i));
  image.indices.resize(32 * 32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const bool groove = (y / 4) % 2 == 0;
      const double n = valueNoise(x, y, 6, 70 + snowClass);
      const double packed = 0.68 + 0.2 * depth;
      const double level = groove ? packed : (packed + 1.0) / 2.0;
      image.indices[static_cast<size_t>(y) * 32 + x] = static_cast<uint8_t>(std::lround(255.0 * (level + (1.0 - level) * 0.2 * n)));
    }
  }
  return pictures::writeIndexedBmp(image, 8);
}

// A soft round light of `tint`, fading to black at the rim.
Image lightSpot(int size, Rgb tint, double sharpness) {
  return drawImage(size, size, [=](int x, int y) {
    const double dx = (x + 0.5) / size * 2.0 - 1.0, dy = (y + 0.5) / size * 2.0 - 1.0;
    const double r = std::sqrt(dx * dx + dy * dy);
    const double k = r >= 1.0 ? 0.0 : std::pow(1.0 - r, sharpness);
    // A rim too faint for a palette entry of its own is black, not the 8-bit form's dark stand-in.
    const Rgb c = mix(rgb(0, 0, 0), tint, k);
    return samplegen::index332(c) == 0 ? rgb(0, 0, 0) : c;
  });
}

// A ring of `tint` (the rain-bow flare).
Image lightRing(int size, Rgb tint) {
  return drawImage(size, size, [=](int x, int y) {
    const double dx = (x + 0.5) / size * 2.0 - 1.0, dy = (y + 0.5) / size * 2.0 - 1.0;
    const double r = std::sqrt(dx * dx + dy * dy);
    const double k = std::exp(-std::pow((r - 0.8) / 0.08, 2.0));
    return mix(rgb(0, 0, 0), tint, k);
  });
}

// A soft puff of `tint` for the particles: its opacity falls from the middle to nothing well inside
// the picture's edge, mottled a little, so that it has no rim at any size (a keyed disc keeps a hard
// one, and magnified near the camera its texels show as hard-edged squares). An 8-bit picture whose
// entry i is the tint at i / 255 of its strength; the ".white" preparation makes every entry white
// and takes its grey level as its opacity. (The ".l" preparation would keep the tint, but where a
// particle is opaque the software renderer draws the colours as they are, and the faded ones, dark,
// show as dark squares.)
std::vector<uint8_t> softPuff(int size, Rgb tint, uint32_t seed) {
  pictures::IndexedImage image;
  image.width = image.height = size;
  for (int i = 0; i < 256; ++i) image.palette.push_back(mix(rgb(0, 0, 0), tint, i / 255.0));
  image.indices.resize(static_cast<size_t>(size) * size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double dx = (x + 0.5) / size * 2.0 - 1.0, dy = (y + 0.5) / size * 2.0 - 1.0;
      const double r = std::sqrt(dx * dx + dy * dy) / 0.9;
      const double k = r >= 1.0 ? 0.0 : std::pow(1.0 - r, 1.5) * (0.8 + 0.2 * valueNoise(x, y, size / 4.0, seed));
      image.indices[static_cast<size_t>(y) * size + x] = static_cast<uint8_t>(std::lround(255.0 * std::min(1.0, k)));
    }
  }
  return pictures::writeIndexedBmp(image, 8);
}

// Black vanishes everywhere: a sprite's key, and nothing added by an additive texture.
std::vector<uint8_t> seeThroughBmp8(const Image& image) {
  return pictures::writeIndexedBmp(toIndexedSeeThrough(image), 8);
}

}  // namespace

SAMPLE_CONTENT(effectsData, 26) {
  using samplegen::mesh::shapeData;
  auto& archive = root.archive("data.mrg");
  for (int k = 1; k <= 5; ++k) {
    archive.addFile("commontextures", "track" + std::to_string(k) + ".d.bmp", markPicture(k - 1));
  }
  archive.addFile("commontextures", "BoggieBlur.jpg", pictures::writeJpeg(drawImage(32, 32, [](int x, int y) {
                    const int dx = x - 16, dy = y - 16;
                    const double r = std::sqrt(static_cast<double>(dx * dx + dy * dy));
                    return mix(rgb(140, 140, 140), rgb(30, 30, 30), std::min(1.0, r / 14.0));
                  }), 90));
  const struct {
    const char* name;
    Image image;
  } lens[] = {{"lensSun", lightSpot(64, rgb(255, 250, 220), 1.2)},   {"lensBlue", lightSpot(32, rgb(90, 140, 255), 2.0)},
              {"lensOrange", lightSpot(32, rgb(255, 160, 50), 2.0)}, {"lensRain", lightRing(64, rgb(180, 220, 255))},
              {"lensRed", lightSpot(32, rgb(255, 70, 60), 1.5)},     {"lens4", lightRing(32, rgb(255, 255, 255))},
              {"lens1", lightSpot(16, rgb(255, 255, 255), 3.0)}};
  for (const auto& l : lens) archive.addFile("commontextures", std::string(l.name) + ".jpg", pictures::writeJpeg(l.image, 90));

  // The particle pictures: soft puffs prepared as ".white" (a darker tint gives a fainter puff).
  const struct {
    int number;
    Rgb tint;
  } sprites[] = {{4, rgb(255, 255, 255)}, {5, rgb(120, 120, 125)}, {68, rgb(255, 200, 90)}, {69, rgb(255, 140, 40)},
                 {70, rgb(200, 60, 30)},   {71, rgb(90, 90, 95)},   {72, rgb(160, 160, 165)}, {73, rgb(255, 255, 255)},
                 {74, rgb(225, 235, 250)}, {75, rgb(175, 165, 150)}, {76, rgb(255, 255, 255)}};
  for (const auto& s : sprites) {
    archive.addFile("commonsprites", std::to_string(s.number) + ".Puff" + std::to_string(s.number) + ".white.bmp",
                    softPuff(32, s.tint, static_cast<uint32_t>(s.number)));
  }
  // The smoke of a crashed sled, one grey per skin (sprite 96 + skin).
  for (int skin = 0; skin < 8; ++skin) {
    const int number = 96 + skin;
    const double grey = 120 + 12 * skin;
    archive.addFile("commonsprites", std::to_string(number) + ".Smoke" + std::to_string(number) + ".white.bmp",
                    softPuff(32, rgb(grey, grey, grey + 6), static_cast<uint32_t>(number)));
  }

  // The sled's light quads add their texture: the snow spray's streak (38), the brake light (60) and the
  // headlights (80), soft spots on black; the snow spray's particles add theirs too (76), so that they
  // need no key, as an ordinary texture has none.
  const struct {
    const char* name;
    Image image;
  } lights[] = {{"38.Spray.add.bmp", lightSpot(32, rgb(200, 210, 225), 1.5)},
                {"60.BrakeLight.add.bmp", lightSpot(32, rgb(255, 40, 30), 1.5)},
                {"76.SprayPuff.add.bmp", lightSpot(32, rgb(235, 240, 250), 1.8)},
                {"80.Headlight.add.bmp", lightSpot(32, rgb(255, 250, 220), 1.2)}};
  for (const auto& l : lights) archive.addFile("commontextures", l.name, seeThroughBmp8(l.image));

  WriterEngine engine(archive);
  archive.addFile("commonshapes", "10.TrackMark", shapeData(trackMark(engine), "10.TrackMark", 0));
  archive.addFile("commonshapes", "11.Snowflake", shapeData(snowflake(engine), "11.Snowflake", 0));
  archive.addFile("commonshapes", "12.BodyShadow", shapeData(shadow(engine, 48, 150, 12), "12.BodyShadow", 0));
  archive.addFile("commonshapes", "13.SkiShadow", shapeData(shadow(engine, 10, 95, 8), "13.SkiShadow", 0));
}

// The common pictures, textures and sprites of "data.mrg", which the game loads at start-up, and the
// menu pictures:
//  - "commonpictures": the start-up screens' pictures by number: 96-99 the splash screen's four
//    quadrants (150-153 the other set), 10 and 5 the logo, 1 (6 after a restart), 8, 9, 4, 11 and 12
//    the version screen, 13 and 14 the two halves of the loading bar's frame, 15 the waiting picture
//    of the loading screen, 16, 17, 154 and 155 the end screen's quadrants. BMP, PICT and JPEG, 8
//    and 24 bits.
//  - "commontextures": numbered textures 1 to 6: 1 the text font, then a solid/alpha pair and a ".t"
//    picture among them; 390 the direction arrow's orange.
//  - "commonsprites": numbered sprites 1 to 3 (ids 88 to 90, above the common textures of the sled
//    skins, sled_parts.cpp).
// Texture ids 40 to 42 belong to the common materials and are not used here.
#include <cmath>
#include <string>
#include <vector>

#include "engine/draw2d/font8x7.h"
#include "tools/pictures/picture_writers.h"
#include "tools/samplegen/sample_pictures.h"
#include "tools/samplegen/sample_root.h"

namespace {

namespace pictures = tools::pictures;
using samplegen::drawImage;
using samplegen::emblem;
using samplegen::Image;
using samplegen::mix;
using samplegen::noiseTexture;
using samplegen::rgb;
using samplegen::Rgb;
using samplegen::toIndexedSeeThrough;
using samplegen::toIndexed;
using samplegen::valueNoise;

// The splash scene, 512 x 512: a night sky over snowy peaks with a lit track winding down.
Image splashScene(uint32_t seed, Rgb skyTop, Rgb skyLow) {
  return drawImage(512, 512, [=](int x, int y) {
    const double u = x / 511.0, v = y / 511.0;
    const double ridge = 0.45 + 0.12 * std::sin(u * 9.0 + seed) + 0.08 * valueNoise(x, 0, 40, seed);
    if (v < ridge) {
      const double star = valueNoise(x, y, 3, seed + 7) > 0.97 ? 1.0 : 0.0;
      return mix(mix(skyTop, skyLow, v / ridge), rgb(255, 255, 240), star);
    }
    const double track = std::fabs(u - 0.5 - 0.2 * std::sin(v * 7.0)) < 0.02 + 0.03 * v ? 1.0 : 0.0;
    const double shade = 0.75 + 0.25 * valueNoise(x, y, 24, seed + 3);
    return mix(rgb(230 * shade, 235 * shade, 250 * shade), rgb(250, 180, 60), track);
  });
}

// A banner: a colour ramp with a darker frame and a band of light across it.
Image banner(int width, int height, Rgb left, Rgb right, uint32_t seed) {
  return drawImage(width, height, [=](int x, int y) {
    if (x < 2 || y < 2 || x >= width - 2 || y >= height - 2) return rgb(20, 24, 40);
    const double t = static_cast<double>(x) / (width - 1);
    const double band = std::exp(-std::pow((y - height * 0.5) / (height * 0.2), 2.0));
    return mix(mix(left, right, t), rgb(255, 255, 255), 0.35 * band * valueNoise(x, y, 8, seed));
  });
}

// The text font: the engine's built-in 8 x 7 glyphs in 8 x 8 cells of a 128 x 128 grey picture.
std::vector<uint8_t> fontPicture() {
  constexpr int kSide = 128;
  pictures::IndexedImage image;
  image.width = image.height = kSide;
  for (int i = 0; i < 256; ++i) image.palette.push_back(Rgb{static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)});
  image.indices.assign(static_cast<size_t>(kSide) * kSide, 0);
  for (int32_t character = qvu_kFontFirstChar; character <= qvu_kFontLastChar; ++character) {
    const uint8_t* glyph = qvu_GetFontGlyph(character);
    const int32_t cell = character - qvu_kFontFirstChar;
    const int32_t left = cell % 16 * 8, top = cell / 16 * 8;
    for (int32_t row = 0; row < qvu_kFontGlyphHeight; ++row) {
      for (int32_t column = 0; column < qvu_kFontGlyphWidth; ++column) {
        if (glyph[qvu_FontPixelOffset(column, row)] != 0) {
          image.indices[static_cast<size_t>(top + row) * kSide + left + column] = 255;
        }
      }
    }
  }
  return pictures::writeIndexedBmp(image, 8);
}

}  // namespace

SAMPLE_CONTENT(commonPictures, 15) {
  auto& archive = root.archive("data.mrg");

  // Splash screen, first set: four 8-bit BMP quadrants of one scene.
  const Image splash = splashScene(1, rgb(8, 10, 40), rgb(60, 70, 140));
  const char* const quadrants[4] = {"96.SplashTopLeft.bmp", "97.SplashTopRight.bmp", "98.SplashBottomLeft.bmp",
                                    "99.SplashBottomRight.bmp"};
  for (int q = 0; q < 4; ++q) {
    const Image part = samplegen::cropImage(splash, (q % 2) * 256, (q / 2) * 256, 256, 256);
    archive.addFile("commonpictures", quadrants[q], pictures::writeIndexedBmp(toIndexed(part), 8));
  }
  // The other set, as JPEG.
  const Image dawn = splashScene(5, rgb(90, 40, 80), rgb(250, 170, 120));
  const char* const other[4] = {"150.DawnTopLeft.jpg", "151.DawnTopRight.jpg", "152.DawnBottomLeft.jpg",
                                "153.DawnBottomRight.jpg"};
  for (int q = 0; q < 4; ++q) {
    archive.addFile("commonpictures", other[q],
                    pictures::writeJpeg(samplegen::cropImage(dawn, (q % 2) * 256, (q / 2) * 256, 256, 256), 85));
  }
  // End screen: four 24-bit BMP quadrants of one 512 x 512 picture, each quadrant its own tint (red,
  // green, blue, gold) under a light band, so that a test can tell where each one stands. Each quadrant's
  // first row and column are black: a picture's first pixel names its see-through colour.
  const Rgb endTints[4] = {rgb(200, 40, 40), rgb(40, 180, 60), rgb(40, 70, 210), rgb(220, 180, 40)};
  const Image endScene = drawImage(512, 512, [&](int x, int y) {
    if (x % 256 == 0 || y % 256 == 0) return rgb(0, 0, 0);
    const Rgb tint = endTints[(x / 256) + 2 * (y / 256)];
    const double band = std::exp(-std::pow((y % 256 - 128) / 60.0, 2.0));
    return mix(tint, rgb(255, 255, 255), 0.3 * band * valueNoise(x, y, 16, 41));
  });
  const char* const endQuadrants[4] = {"16.EndTopLeft.bmp", "17.EndTopRight.bmp", "154.EndBottomLeft.bmp",
                                       "155.EndBottomRight.bmp"};
  for (int q = 0; q < 4; ++q) {
    archive.addFile("commonpictures", endQuadrants[q],
                    pictures::writeBmp(samplegen::cropImage(endScene, (q % 2) * 256, (q / 2) * 256, 256, 256), 24));
  }
  // Logo screen: 10 left, 5 right (PICT).
  archive.addFile("commonpictures", "10.LogoLeft.pict",
                  pictures::writePict(toIndexed(emblem(253, 186, rgb(200, 40, 40), 11)), 8));
  archive.addFile("commonpictures", "5.LogoRight.pict",
                  pictures::writePict(toIndexed(banner(253, 186, rgb(200, 40, 40), rgb(240, 200, 60), 12)), 8));
  // Version screen.
  archive.addFile("commonpictures", "1.VersionBar.bmp",
                  pictures::writeIndexedBmp(toIndexed(banner(256, 32, rgb(30, 60, 160), rgb(90, 160, 230), 13)), 8));
  archive.addFile("commonpictures", "6.RestartBar.bmp",
                  pictures::writeIndexedBmp(toIndexed(banner(256, 32, rgb(160, 60, 30), rgb(230, 160, 90), 14)), 8));
  archive.addFile("commonpictures", "8.TitleLeft.jpg", pictures::writeJpeg(emblem(253, 186, rgb(40, 90, 200), 15), 88));
  archive.addFile("commonpictures", "9.TitleRight.jpg",
                  pictures::writeJpeg(banner(253, 186, rgb(40, 90, 200), rgb(120, 220, 250), 16), 88));
  archive.addFile("commonpictures", "4.Corner.bmp", pictures::writeBmp(banner(156, 56, rgb(60, 60, 60), rgb(160, 160, 160), 17), 24));
  archive.addFile("commonpictures", "11.Credits.bmp",
                  pictures::writeIndexedBmp(toIndexed(banner(256, 67, rgb(20, 120, 60), rgb(120, 220, 140), 18)), 8));
  archive.addFile("commonpictures", "12.Notice.bmp",
                  pictures::writeIndexedBmp(toIndexed(banner(256, 70, rgb(120, 20, 120), rgb(220, 120, 220), 19)), 8));

  // Loading screen: the bar's frame in two halves (the bar runs across them 87 rows down) and the
  // waiting picture.
  archive.addFile("commonpictures", "13.LoadingFrameLeft.bmp",
                  pictures::writeIndexedBmp(toIndexed(banner(250, 128, rgb(20, 30, 60), rgb(70, 90, 140), 20)), 8));
  archive.addFile("commonpictures", "14.LoadingFrameRight.bmp",
                  pictures::writeIndexedBmp(toIndexed(banner(250, 128, rgb(70, 90, 140), rgb(20, 30, 60), 21)), 8));
  archive.addFile("commonpictures", "15.LoadingWait.bmp",
                  pictures::writeIndexedBmp(toIndexed(banner(256, 32, rgb(200, 200, 210), rgb(90, 100, 130), 22)), 8));

  // Common textures 1 to 6. Texture 1 is the font the OpenGL text drawing binds: a 16 x 16 grid of
  // 8 x 8 cells, cell n for character 32 + n, white glyphs whose alpha is their grey level (".l").
  archive.addFile("commontextures", "1.Font.l.bmp", fontPicture());
  archive.addFile("commontextures", "2.Snowdrift.bmp",
                  pictures::writeIndexedBmp(toIndexed(noiseTexture(64, rgb(200, 205, 220), rgb(255, 255, 255), 8, 21)), 8));
  archive.addFile("commontextures", "3.Granite.jpg", pictures::writeJpeg(noiseTexture(64, rgb(70, 65, 60), rgb(150, 140, 130), 4, 22), 90));
  archive.addFile("commontextures", "4.Planks.bmp", pictures::writeBmp(drawImage(32, 32, [](int x, int y) {
                    return (y % 8 == 0) ? rgb(60, 35, 20) : rgb(140 + (x * 7 % 20), 90, 50);
                  }), 24));
  archive.addFile("commontextures", "5.Rime.s.bmp",
                  pictures::writeIndexedBmp(toIndexed(noiseTexture(32, rgb(150, 190, 230), rgb(230, 240, 255), 6, 23)), 8));
  archive.addFile("commontextures", "Rime.a.bmp",
                  pictures::writeIndexedBmp(toIndexed(noiseTexture(32, rgb(60, 60, 60), rgb(255, 255, 255), 6, 24)), 8));
  // The direction arrow's paint: orange with a grain. The software renderer lights a texture with a
  // level and never with a material's hue, so the arrow's orange must be the texture's own.
  archive.addFile("commontextures", "390.Marker.bmp",
                  pictures::writeIndexedBmp(toIndexed(noiseTexture(32, rgb(235, 120, 20), rgb(255, 170, 60), 6, 25)), 8));
  archive.addFile("commontextures", "6.Fence.t.bmp", pictures::writeIndexedBmp(toIndexedSeeThrough(drawImage(32, 32, [](int x, int y) {
                    return (x % 8 < 2 || y % 16 < 2) ? rgb(120, 80, 40) : rgb(0, 0, 0);
                  })), 8));

  // Common sprites 1 to 3, their ground see-through (the emblem's dark ground, the arrow's black).
  archive.addFile("commonsprites", "1.Snowflake.bmp",
                  pictures::writeIndexedBmp(toIndexedSeeThrough(emblem(16, 16, rgb(200, 220, 255), 31), samplegen::kEmblemGround), 8));
  archive.addFile("commonsprites", "2.Ember.bmp",
                  pictures::writeIndexedBmp(toIndexedSeeThrough(emblem(16, 16, rgb(250, 150, 40), 32), samplegen::kEmblemGround), 8));
  archive.addFile("commonsprites", "3.Arrow.pict", pictures::writePict(toIndexedSeeThrough(drawImage(32, 32, [](int x, int y) {
                    return std::abs(x - 16) < (32 - y) / 2 ? rgb(250, 220, 40) : rgb(0, 0, 0);
                  })), 8));
}

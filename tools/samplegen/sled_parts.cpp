// The sled body model's parts and skins.
//
// Common shapes 100 to 176, 200 to 276 and 300 to 376 of "commonshapes": sled model 1, 2 and 3, each
// eleven parts in seven views, part j of view v in file 100 x model + 7 x j + v. The parts are those
// the rider's placement puts at their points: 0 the hull with hood and windshield (it carries every
// skin texture), 1 the seat, 2 and 3 the skis, 4 and 5 the ski spindles, 6 and 7 the suspension arms,
// 8 the track belt with its bogie wheels, 9 the handlebar, 10 the snow flap. One parametric sled is
// cut at falling detail: views 0 to 4 by distance, view 5 the variant for its direction window (no
// underside; it shows close up from behind and a little above), view 6 the far and the seat's view.
// The three models differ in size and paint.
//
// Their textures are common textures named as the skin table names them: set 0 in the shapes, the
// other sets beside them for the skin exchange; the belt shows "Track01" and the wheels "Boggie".
// Texture numbers 43 to 83, passing over 60 and 80, the sleds' light pictures, and 76, the snow spray's
// particle picture (effects_data.cpp); below
// them the common materials' own pictures (40 to 42) and the pictures without a number take their ids.
//
// The skin folders: the suits "Suit1.jpg" to "Suit8.jpg" in ".\Skins\Default" and one player skin,
// "Rider.jpg", in ".\Skins\Single".
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/world/sled_skin_names.h"
#include "tools/pictures/picture_writers.h"
#include "tools/samplegen/sample_mesh.h"
#include "tools/samplegen/sample_pictures.h"
#include "tools/samplegen/sample_root.h"

namespace {

using samplegen::mesh::Mesh;
using samplegen::mesh::Vec;
using samplegen::mesh::WriterEngine;
using samplegen::rgb;
using samplegen::Rgb;

using samplegen::materials::kRock;
constexpr int32_t kSledPaint = kRock;  // a lit material: the paint comes from the skin textures

const auto& kSkinNames = kSledSkinTextureNames;

// The paint of a skin set: the colour the set-up menu's sled colour row names for the choice that
// selects the set (440: red, blue, black are sets 0, 4, 5; 600: yellow, green are sets 1, 3; 800: red,
// blue, black are sets 7, 6, 2).
Rgb setPaint(int set) {
  static const Rgb kPaints[8] = {rgb(200, 30, 30), rgb(230, 200, 40), rgb(30, 30, 35),   rgb(40, 170, 70),
                                 rgb(40, 120, 220), rgb(30, 30, 35),  rgb(40, 120, 220), rgb(200, 30, 30)};
  return kPaints[set & 7];
}

std::vector<uint8_t> paintTexture(Rgb paint, Rgb stripe, uint32_t seed) {
  return tools::pictures::writeBmp(samplegen::drawImage(32, 32, [=](int x, int y) {
    const bool band = (y / 4) % 4 == 1;
    return samplegen::mix(band ? stripe : paint, rgb(255, 255, 255), 0.15 * samplegen::valueNoise(x, y, 8, seed));
  }), 24);
}

// The common textures: every distinct skin name, then the belt and the wheels.
void addTextures(samplegen::SampleRoot& root) {
  auto& archive = root.archive("data.mrg");
  std::vector<std::string> done;
  int number = 43;
  auto next = [&] {
    while (number == 60 || number == 76 || number == 80) ++number;
    return number++;
  };
  for (int set = 0; set < 8; ++set) {
    for (int group = 0; group < 6; ++group) {
      const std::string name = kSkinNames[group][set];
      bool seen = false;
      for (const std::string& d : done) seen = seen || d == name;
      if (seen) continue;
      done.push_back(name);
      // The seat (groups 0 and 1) is the same dark cushion in every set: the display sled's skin change
      // reaches the hull only, and the seat is a part of its own.
      const Rgb paint = group == 5   ? rgb(170, 200, 230)
                        : group == 4 ? rgb(60, 60, 70)
                        : group <= 1 ? rgb(50, 50, 56)
                                     : setPaint(set);
      const Rgb stripe = group <= 1 ? rgb(20, 20, 20) : samplegen::mix(paint, rgb(255, 255, 255), 0.5);
      archive.addFile("commontextures", std::to_string(next()) + "." + name + ".bmp",
                      paintTexture(paint, stripe, static_cast<uint32_t>(40 + set * 6 + group)));
    }
  }
  archive.addFile("commontextures", std::to_string(next()) + ".Track01.jpg",
                  tools::pictures::writeJpeg(samplegen::drawImage(32, 32, [](int, int y) {
                    return (y / 4) % 2 == 0 ? rgb(40, 40, 45) : rgb(90, 90, 95);
                  }), 90));
  archive.addFile("commontextures", std::to_string(next()) + ".Boggie.jpg",
                  tools::pictures::writeJpeg(samplegen::drawImage(32, 32, [](int x, int y) {
                    const int dx = x - 16, dy = y - 16;
                    return dx * dx + dy * dy < 64 ? rgb(200, 200, 200) : rgb(30, 30, 30);
                  }), 90));
}

// One part of the parametric sled at `detail` (1 to 6 slabs) for sled model m (1 to 3); `underside`
// false leaves out the faces seen only from below; `seat` the seat's texture name.
Mesh part(WriterEngine& engine, int j, int detail, bool underside, const char* seat, int m) {
  Mesh mesh;
  const float s = 0.9f + 0.05f * static_cast<float>(m);  // the 440, 600 and 800 grow a little
  const int faces = underside ? 0x3F : 0x3F & ~(1 << 4);
  auto slabs = [&](int32_t material, Vec low, Vec high) {
    for (int k = 0; k < detail; ++k) {
      const float y0 = low.y + (high.y - low.y) * static_cast<float>(k) / static_cast<float>(detail);
      const float y1 = low.y + (high.y - low.y) * static_cast<float>(k + 1) / static_cast<float>(detail);
      int f = faces;
      if (k > 0) f &= ~(1 << 2);
      if (k < detail - 1) f &= ~(1 << 3);
      mesh.box(material, {low.x, y0, low.z}, {high.x, y1, high.z}, f);
    }
  };
  switch (j) {
    case 0: {  // hull: sides, hood top, front frame, windshield and the seat's back
      slabs(engine.textured(kSledPaint, "HuvSida"), {-45 * s, -140 * s, -20}, {45 * s, 40 * s, 30});
      mesh.box(engine.textured(kSledPaint, "HuvTopFront"), {-40 * s, 40 * s, -15}, {40 * s, 110 * s, 35}, faces);
      mesh.box(engine.textured(kSledPaint, "FramVagn"), {-50 * s, 100 * s, -25}, {50 * s, 130 * s, -5}, faces);
      const int32_t w0 = mesh.addDot({-38 * s, 70 * s, 35}), w1 = mesh.addDot({38 * s, 70 * s, 35});
      const int32_t w2 = mesh.addDot({32 * s, 52 * s, 75}), w3 = mesh.addDot({-32 * s, 52 * s, 75});
      mesh.twoSided(engine.textured(kSledPaint, "vindruta"), {w0, w1, w2, w3});
      mesh.box(engine.textured(kSledPaint, seat), {-30 * s, -135 * s, 30}, {30 * s, -120 * s, 55}, faces);
      break;
    }
    case 1:  // seat
      slabs(engine.textured(kSledPaint, seat), {-32 * s, -130 * s, 30}, {32 * s, -30 * s, 50});
      break;
    case 2:
    case 3:  // skis, along y from their front point (lit: "Ice" reflects its map only on smooth faces)
      slabs(engine.textured(kRock, "Snowdrift"), {-8, -110 * s, -16}, {8, 30 * s, -10});
      break;
    case 4:
    case 5:  // spindles
      mesh.box(engine.textured(kRock, "Granite"), {-4, -4, -12}, {4, 4, 8}, faces);
      break;
    case 6:
    case 7: {  // suspension arms, from the side point forward
      const float x = j == 6 ? -1.0f : 1.0f;
      mesh.box(engine.textured(kRock, "Granite"), {x < 0 ? -6.0f : 0.0f, 0, -6}, {x < 0 ? 0.0f : 6.0f, 95 * s, 0}, faces);
      break;
    }
    case 8: {  // track belt with bogie wheels
      slabs(engine.textured(kSledPaint, "Track01"), {-20 * s, -120 * s, -12}, {20 * s, 60 * s, 6});
      const int32_t wheel = engine.textured(kRock, "Boggie");
      for (int w = 0; w < (detail > 2 ? 3 : 1); ++w) {
        const float y = -90 * s + 60 * s * static_cast<float>(w);
        mesh.box(wheel, {-22 * s, y - 8, -10}, {-20 * s, y + 8, 4}, faces);
        mesh.box(wheel, {20 * s, y - 8, -10}, {22 * s, y + 8, 4}, faces);
      }
      break;
    }
    case 9:  // handlebar
      mesh.box(engine.textured(kRock, "Granite"), {-30 * s, -3, -3}, {30 * s, 3, 3}, faces);
      break;
    default:  // snow flap
      mesh.box(engine.textured(kSledPaint, "FramVagn"), {-30 * s, -2, -25}, {30 * s, 2, 5}, faces);
      break;
  }
  mesh.subObject("part", -1);
  return mesh;
}

void addSkinFolders(samplegen::SampleRoot& root) {
  for (int suit = 1; suit <= 8; ++suit) {
    const Rgb colour = setPaint(suit - 1);
    root.writeFile(".\\Skins\\Default\\Suit" + std::to_string(suit) + ".jpg",
                   tools::pictures::writeJpeg(samplegen::drawImage(32, 32, [=](int x, int y) {
                     return samplegen::mix(colour, rgb(255, 255, 255), (x + y) % 16 < 2 ? 0.6 : 0.0);
                   }), 90));
  }
  root.writeFile(".\\Skins\\Single\\Rider.jpg", tools::pictures::writeJpeg(samplegen::drawImage(32, 32, [](int x, int) {
                   return x < 16 ? rgb(20, 160, 200) : rgb(250, 250, 250);
                 }), 90));
}

}  // namespace

SAMPLE_CONTENT(sledParts, 26) {
  using samplegen::mesh::shapeData;
  addTextures(root);
  addSkinFolders(root);
  auto& archive = root.archive("data.mrg");
  WriterEngine engine(archive);
  constexpr int kDetail[7] = {6, 4, 3, 2, 1, 4, 2};
  for (int m = 1; m <= 3; ++m) {
    for (int j = 0; j < 11; ++j) {
      for (int v = 0; v < 7; ++v) {
        const char* seat = v == 6 ? "ForarPlatsFirstP" : "ForarPlats";
        const std::string name = std::to_string(100 * m + 7 * j + v) + ".SledPart";
        archive.addFile("commonshapes", name, shapeData(part(engine, j, kDetail[v], v != 5, seat, m), name));
      }
    }
  }
}

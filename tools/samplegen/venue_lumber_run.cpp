// The sample venue "LEVELS\Lumber Run.mrg", the easy season's second circuit, raced at night: every
// folder the venue load selects but the terrain (terrain_lumber_run.cpp) and the recorded laps
// (ai_laps_lumber_run.cpp).
//
// Its course (lumber_run_course.h) runs through a lumber yard, where a sawmill stands beside the way
// and two log stacks leave a narrow passage, and through a spruce forest, with a snow kicker on the
// west side. The night look comes from what the venue gives: a dark sky and fog colour, a light that
// falls on no face seen from the course (so that both renderers show the moonlit textures and colour
// map as they are), a starry sky with the moon behind the ridges, and lamps whose glow quads flicker
// over the yard, the grid and the bends. Venue id 9, version 52; the venue info record's
// byte sum balances on the finished archive, as Bear Junction's does.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/pictures/picture_writers.h"
#include "tools/samplegen/course_laps.h"
#include "tools/samplegen/lumber_run_course.h"
#include "tools/samplegen/sample_mesh.h"
#include "tools/samplegen/sample_pictures.h"
#include "tools/samplegen/sample_root.h"
#include "tools/samplegen/venue_hud_digits.h"
#include "tools/samplegen/venue_map_frame.h"
#include "tools/samplegen/venue_record.h"

namespace {

namespace lr = samplegen::lumber_run;
namespace course = samplegen::course;
namespace pictures = tools::pictures;
using lr::groundHeight;
using lr::Point;
using samplegen::drawImage;
using samplegen::Image;
using samplegen::mix;
using samplegen::noiseTexture;
using samplegen::rgb;
using samplegen::Rgb;
using samplegen::valueNoise;
using samplegen::mesh::Mesh;
using samplegen::mesh::Vec;
using samplegen::mesh::WriterEngine;

// Common material ids (the common materials text).
using samplegen::materials::kSnow;
using samplegen::materials::kRock;
using samplegen::materials::kMarker;
using samplegen::materials::kFlag;
// The common materials' additive "Glow" texture, for the lamps' glow quads.
constexpr int kGlowTexture = 41;

using samplegen::bytesOf;
using samplegen::bmp8;

// Fails the builder when something that must stand clear of the way stands on it.
void checkClear(float x, float y, float clearance, const char* what) {
  if (lr::distanceToCourse(x, y) < clearance) samplegen::mesh::fail(std::string("Lumber Run: ") + what + " on the course");
}

// ---- Level objects ----------------------------------------------------------------------------------

// The objects racers collide with: the racers' layer (class word 4), triangles only.
void solidObject(Mesh& m) {
  m.trianglesOnly(true);
  m.classWord(4);
}

// A ring of wooded ridges around the origin, facing inward, a saw-tooth treeline along the top.
Mesh backdrop(WriterEngine& engine) {
  Mesh m;
  constexpr int kSides = 32;
  constexpr float kRadius = 30000.0f;
  std::vector<int32_t> foot, top;
  for (int i = 0; i < kSides; ++i) {
    const double a = 2 * M_PI * i / kSides;
    const float x = kRadius * static_cast<float>(std::cos(a)), y = kRadius * static_cast<float>(std::sin(a));
    foot.push_back(m.addDot({x, y, -300.0f}));
    const float h = 1300.0f + 900.0f * static_cast<float>(valueNoise(i * 7, 3, 9, 41)) + (i % 3 == 0 ? 500.0f : 0.0f);
    top.push_back(m.addDot({x * 0.98f, y * 0.98f, h}));
  }
  // The starry sky behind the ridges: a band of three rows of faces up to 45 degrees above the
  // horizon, each face one sky picture (the one with the moon on a single face), so that a picture's
  // texel spans about a pixel and its stars show. The backdrop is drawn at one depth, in its
  // primitives' order: the sky first, the ridges over it.
  constexpr float kSkyRadius = 30600.0f;
  constexpr float kSkyRows[4] = {-300.0f, 9700.0f, 19700.0f, 30000.0f};
  const int32_t stars = engine.textured(kRock, "sky02"), moon = engine.textured(kRock, "sky01");
  std::vector<int32_t> ring[4];
  for (int row = 0; row < 4; ++row) {
    for (int i = 0; i < kSides; ++i) {
      const double a = 2 * M_PI * i / kSides;
      ring[row].push_back(m.addDot({kSkyRadius * static_cast<float>(std::cos(a)),
                                    kSkyRadius * static_cast<float>(std::sin(a)), kSkyRows[row]}));
    }
  }
  for (int row = 0; row < 3; ++row) {
    for (int i = 0; i < kSides; ++i) {
      const size_t j = static_cast<size_t>((i + 1) % kSides), k = static_cast<size_t>(i);
      const float ox = 2 * kSkyRadius * static_cast<float>(std::cos(2 * M_PI * (i + 0.5) / kSides));
      const float oy = 2 * kSkyRadius * static_cast<float>(std::sin(2 * M_PI * (i + 0.5) / kSides));
      // Top corners first: the picture's top row runs along the face's upper edge.
      m.face(row == 1 && i == 20 ? moon : stars, {ring[row + 1][k], ring[row + 1][j], ring[row][j], ring[row][k]},
             {ox, oy, kSkyRows[row] + 5000.0f});
    }
  }
  const int32_t ridge = engine.textured(kRock, "NightRidge");
  for (int i = 0; i < kSides; ++i) {
    const size_t j = static_cast<size_t>((i + 1) % kSides), k = static_cast<size_t>(i);
    const float ox = 2 * kRadius * static_cast<float>(std::cos(2 * M_PI * (i + 0.5) / kSides));
    const float oy = 2 * kRadius * static_cast<float>(std::sin(2 * M_PI * (i + 0.5) / kSides));
    m.face(ridge, {foot[k], foot[j], top[j], top[k]}, {ox, oy, 1000});
  }
  m.subObject("ridges and sky");
  return m;
}

// The sawmill north of the yard's passage: a long shed with a gable roof and a chimney stack.
constexpr float kMillX = 8700.0f, kMillY = 5150.0f;
Mesh sawmill(WriterEngine& engine) {
  Mesh m;
  solidObject(m);
  const float x = kMillX, y = kMillY, z = groundHeight(x, y) - 20.0f;
  m.box(engine.textured(kSnow, "MillWall"), {x - 700, y - 300, z}, {x + 700, y + 300, z + 520});
  const int32_t a = m.addDot({x - 760, y - 360, z + 520}), b = m.addDot({x + 760, y - 360, z + 520});
  const int32_t c = m.addDot({x + 760, y + 360, z + 520}), d = m.addDot({x - 760, y + 360, z + 520});
  const int32_t e = m.addDot({x - 760, y, z + 820}), f = m.addDot({x + 760, y, z + 820});
  const int32_t roof = engine.textured(kSnow, "MillRoof");
  const Vec inside = {x, y, z + 600};
  m.face(roof, {a, b, f, e}, inside);
  m.face(roof, {d, e, f, c}, inside);
  m.face(roof, {a, e, d}, inside);
  m.face(roof, {b, c, f}, inside);
  m.box(engine.textured(kRock, "Granite"), {x + 450, y + 50, z + 500}, {x + 560, y + 160, z + 1050});
  m.subObject("sawmill");
  return m;
}

// A stack of logs seen end on at both ends: a box of bark with log ends on its short sides.
void logStack(Mesh& m, WriterEngine& engine, Vec low, Vec high) {
  m.box(engine.textured(kRock, "Bark"), low, high, 0x3C);    // long sides, top and bottom
  m.box(engine.textured(kRock, "LogEnds"), low, high, 0x03);  // the ends
}

// The two log stacks of the passage, one each side of the start straight, and two more in the yard.
Mesh logStacks(WriterEngine& engine) {
  Mesh m;
  solidObject(m);
  const float half = lr::kPassageWidth / 2.0f;
  for (float side : {1.0f, -1.0f}) {
    const float inner = lr::kStraightY + side * half, outer = lr::kStraightY + side * (half + 320.0f);
    const float y0 = std::min(inner, outer), y1 = std::max(inner, outer);
    const float z = std::min(groundHeight(lr::kPassageStartX, y0), groundHeight(lr::kPassageEndX, y1)) - 40.0f;
    logStack(m, engine, {lr::kPassageStartX, y0, z}, {lr::kPassageEndX, y1, z + 300.0f});
  }
  m.subObject("passage");
  for (const Point& p : {Point{7400.0f, 3100.0f}, Point{9900.0f, 3150.0f}}) {
    checkClear(p.x, p.y, 700.0f, "a log stack");
    const float z = groundHeight(p.x, p.y) - 40.0f;
    logStack(m, engine, {p.x - 300, p.y - 150, z}, {p.x + 300, p.y + 150, z + 240.0f});
  }
  m.subObject("yardStacks");
  return m;
}

// The kicker: a wedge across the way, its near edge sunk into the snow, rising along the way to its
// lip, which falls away steeply.
Mesh kicker(WriterEngine& engine) {
  Mesh m;
  solidObject(m);
  const Point foot = lr::rampFoot(), d = lr::rampDirection();
  const Point right{d.y, -d.x};
  auto at = [&](float along, float across, float rise) {
    const float x = foot.x + d.x * along + right.x * across, y = foot.y + d.y * along + right.y * across;
    return m.addDot({x, y, groundHeight(x, y) + rise});
  };
  const float w = lr::kRampHalfWidth, len = lr::kRampLength;
  const int32_t a = at(0, -w, -5), b = at(0, w, -5), c = at(len, w, lr::kRampRise), e = at(len, -w, lr::kRampRise);
  const int32_t f = at(len + 60, w, -30), g = at(len + 60, -w, -30);
  const float mx = foot.x + d.x * (len - 100), my = foot.y + d.y * (len - 100);
  const Vec inside = {mx, my, groundHeight(mx, my) + 10.0f};
  const int32_t snow = engine.textured(kSnow, "Snowfield");
  m.face(snow, {a, b, c, e}, inside);
  m.face(snow, {e, c, f, g}, inside);
  m.face(snow, {a, e, g}, inside);
  m.face(snow, {b, f, c}, inside);
  m.subObject("kicker");
  return m;
}

// The lamps: posts beside the way with a lantern on top, where a glow quad flickers.
struct Lamp {
  float x, y;
};
std::vector<Lamp> lamps() {
  std::vector<Lamp> out;
  // By the grid, at the passage's ends and the yard, then along the forest part by the bends.
  const float kAlong[] = {-700.0f, 350.0f, 1050.0f, 2350.0f, 3700.0f, 5200.0f, 7000.0f, 8600.0f, 10300.0f,
                          11800.0f, 13300.0f, 15400.0f, 16700.0f};
  for (float d : kAlong) {
    for (float side : {-620.0f, 620.0f}) {
      Point p;
      lr::alongCourse(d, side, &p, nullptr);
      if (lr::distanceToCourse(p.x, p.y) > 540.0f) out.push_back({p.x, p.y});
    }
  }
  return out;
}
constexpr float kLanternHeight = 620.0f;

Mesh lampPosts(WriterEngine& engine) {
  Mesh m;
  solidObject(m);
  const int32_t post = engine.textured(kRock, "Bark");
  const int32_t lantern = engine.textured(kMarker, "Lantern");
  for (const Lamp& l : lamps()) {
    const float z = groundHeight(l.x, l.y) - 20.0f;
    m.box(post, {l.x - 15, l.y - 15, z}, {l.x + 15, l.y + 15, z + kLanternHeight});
    m.box(lantern, {l.x - 35, l.y - 35, z + kLanternHeight}, {l.x + 35, l.y + 35, z + kLanternHeight + 70});
  }
  m.subObject("lamps");
  return m;
}

// A gate: two posts 800 apart from the first (the gate stands at its first post and runs along its
// local x axis), each with a lantern on top; the start/finish line with a banner. Triangles only, as
// the collision grid takes them.
Mesh gate(WriterEngine& engine, bool finish) {
  Mesh m;
  m.gridTriangles(true);
  const int32_t post = engine.textured(kMarker, "Marker");
  const int32_t lantern = engine.textured(kMarker, "Lantern");
  for (float x : {0.0f, 800.0f}) {
    m.box(post, {x - 20, -20, 0}, {x + 20, 20, 560});
    m.box(lantern, {x - 30, -30, 560}, {x + 30, 30, 640});
  }
  if (finish) m.box(engine.textured(kFlag, "FinishBanner"), {0, -10, 450}, {800, 10, 560});
  m.subObject(finish ? "finish" : "gate");
  return m;
}

// ---- Scenery ----------------------------------------------------------------------------------------

// A spruce in four levels of detail: three tiers of needles (8 sides), two (6), one (4), and two
// crossed cut-outs for the farthest.
Mesh spruce(WriterEngine& engine, int level) {
  Mesh m;
  const int32_t needles = engine.textured(kSnow, "SpruceNeedles");
  if (level == 3) {
    const int32_t a = m.addDot({-280, 0, 0}), b = m.addDot({280, 0, 0}), c = m.addDot({0, 0, 1500});
    const int32_t d = m.addDot({0, -280, 0}), e = m.addDot({0, 280, 0});
    m.twoSided(needles, {a, b, c});
    m.twoSided(needles, {d, e, c});
  } else {
    m.box(engine.textured(kRock, "Bark"), {-30, -30, 0}, {30, 30, 220});
    if (level == 0) {
      m.cone(needles, 0, 0, 200, 800, 340, 8);
      m.cone(needles, 0, 0, 600, 1150, 260, 8);
      m.cone(needles, 0, 0, 950, 1500, 170, 8);
    } else if (level == 1) {
      m.cone(needles, 0, 0, 200, 950, 320, 6);
      m.cone(needles, 0, 0, 800, 1500, 220, 6);
    } else {
      m.cone(needles, 0, 0, 200, 1500, 320, 4);
    }
  }
  m.subObject("spruce");
  return m;
}

// The trunk the sleds hit (above the snow, in the grid's racers' layer).
Mesh spruceTrunk() { return samplegen::mesh::gridBox(kRock, {-40, -40, -50}, {40, 40, 400}, "trunk"); }

// A pile of logs in the yard, and its collision form.
Mesh logPile(WriterEngine& engine) {
  Mesh m;
  m.trianglesOnly(true);
  logStack(m, engine, {-220, -90, 0}, {220, 90, 110});
  logStack(m, engine, {-200, -60, 110}, {200, 60, 190});
  m.subObject("logPile");
  return m;
}
Mesh logPileCollision() { return samplegen::mesh::gridBox(kRock, {-220, -90, -50}, {220, 90, 190}, "logPile"); }

// A snowy shrub, the scenery's sprite form (two crossed cut-outs), and its soft collision form: a sled
// that brushes through one is only heard doing so.
Mesh shrub(WriterEngine& engine) {
  Mesh m;
  m.crossedCutOuts(engine.textured(kSnow, "SpruceNeedles"), {{-150, 0}, {150, 0}, {110, 150}, {0, 210}, {-110, 150}});
  m.subObject("shrub");
  return m;
}
Mesh shrubSound() { return samplegen::mesh::gridBox(kRock, {-150, -150, -50}, {150, 150, 200}, "shrubSound"); }

std::string placement(float x, float y, float firstAngle, float scale) {
  return samplegen::mesh::placementLine(x, y, groundHeight(x, y), firstAngle, scale);
}

// The forest: spruces on a jittered grid within a band around the course, clear of its way, of the
// yard and the grid, thinned by a noise.
std::string sprucePlacements() {
  std::string text = "# Spruces of the forest\r\n";
  constexpr float kStep = 430.0f;
  for (int j = 0; j < 32; ++j) {
    for (int i = 0; i < 32; ++i) {
      const float x = 1800.0f + kStep * i + 260.0f * static_cast<float>(valueNoise(i * 3, j * 5, 1, 11) - 0.5);
      const float y = 1800.0f + kStep * j + 260.0f * static_cast<float>(valueNoise(i * 5, j * 3, 1, 12) - 0.5);
      const float d = lr::distanceToCourse(x, y);
      if (d < 680.0f || d > 2800.0f || lr::clearOfForest(x, y)) continue;
      if (valueNoise(x, y, 700.0, 13) < (d < 1300.0f ? 0.3 : 0.5)) continue;
      text += placement(x, y, static_cast<float>((i * 37 + j * 53) % 360),
                        0.85f + 0.3f * static_cast<float>(valueNoise(i, j, 1, 14)));
    }
  }
  return text;
}

// Shrubs at the forest's edge, on both sides of the way.
std::string shrubPlacements() {
  std::string text;
  for (int k = 0; k < 40; ++k) {
    Point p;
    lr::alongCourse(480.0f * static_cast<float>(k) + 170.0f, k % 2 == 0 ? 620.0f : -620.0f, &p, nullptr);
    if (lr::distanceToCourse(p.x, p.y) < 580.0f || lr::clearOfForest(p.x, p.y)) continue;
    text += placement(p.x, p.y, 40.0f * static_cast<float>(k), 0.8f + 0.1f * static_cast<float>(k % 4));
  }
  return text;
}

std::string logPilePlacements() {
  std::string text;
  const Point kPiles[] = {{7300.0f, 4950.0f}, {7800.0f, 3200.0f}, {9600.0f, 5150.0f}, {10000.0f, 3550.0f},
                          {8300.0f, 3150.0f}};
  for (size_t k = 0; k < sizeof kPiles / sizeof kPiles[0]; ++k) {
    checkClear(kPiles[k].x, kPiles[k].y, 650.0f, "a log pile");
    text += placement(kPiles[k].x, kPiles[k].y, 25.0f * static_cast<float>(k), 1.0f);
  }
  return text;
}

// ---- Pictures ---------------------------------------------------------------------------------------

// A night sky: one deep blue, the clear colour's (so that the backdrop's rows of sky faces meet
// without a seam), stars of two by two texels, and a pale moon in the first.
Image nightSky(bool moon, uint32_t seed) {
  return drawImage(128, 128, [=](int x, int y) {
    Rgb c = rgb(10, 14, 34);
    if (valueNoise((x / 2) * 13, (y / 2) * 17, 1, seed) > 0.985) c = rgb(220, 225, 240);
    if (moon && std::hypot(x - 90, y - 36) < 11) c = mix(rgb(240, 238, 220), rgb(200, 200, 190), valueNoise(x, y, 3, seed));
    return c;
  });
}

// The single-play page's picture: the forest by night, the moon over the ridge, the yard's lamps and
// the sawmill by the packed course.
Image preview() {
  constexpr int kW = 128, kH = 96;
  return drawImage(kW, kH, [](int x, int y) {
    const double ridge = 38 + 8 * std::sin(x / 11.0) + 4 * std::sin(x / 3.7);
    const double treeline = 52 + 10 * std::fabs(std::sin(x * 0.52)) - 3 * std::sin(x / 7.0);
    if (std::hypot(x - 96, y - 18) < 8) return rgb(240, 236, 210);
    if (y < ridge) {
      Rgb c = mix(rgb(6, 8, 28), rgb(30, 40, 84), y / ridge);
      if (valueNoise(x * 13, y * 17, 1, 21) > 0.97) c = rgb(220, 225, 245);
      return c;
    }
    if (y < treeline) return mix(rgb(18, 26, 40), rgb(10, 20, 24), (y - ridge) / 20.0);
    // The sawmill and its lamps on the right, the course running toward the viewer.
    if (x > 78 && x < 112 && y > 50 && y < 62) return y < 54 ? rgb(70, 30, 28) : rgb(96, 70, 52);
    for (int lx : {72, 118}) {
      if (std::hypot(x - lx, y - 50) < 3.5) return rgb(255, 214, 120);
      if (std::hypot(x - lx, y - 50) < 9) return mix(rgb(255, 190, 90), rgb(90, 100, 130), std::hypot(x - lx, y - 50) / 9);
    }
    const double centre = 60 + (y - treeline) * 0.6, half = 4 + (y - treeline) * 0.55;
    if (std::fabs(x - centre) < half) return mix(rgb(120, 130, 168), rgb(150, 160, 192), valueNoise(x, y, 5, 22));
    return mix(rgb(60, 72, 108), rgb(90, 104, 140), valueNoise(x, y, 7, 23));
  });
}

// The HUD's venue map (200 x 200 in its frame's 256 x 256 picture): moonlit ground shaded by height,
// the forest darker, the yard, and the course pale across it.
Image venueMap() {
  return samplegen::framedVenueMap("LUMBER RUN", [](int x, int y) {
    const float wx = (x + 0.5f) * lr::kTerrainWorldSize / 200.0f;
    const float wy = (199 - y + 0.5f) * lr::kTerrainWorldSize / 200.0f;
    const float d = lr::distanceToCourse(wx, wy);
    if (d < 200.0f) return rgb(235, 240, 250);
    if (lr::clearOfForest(wx, wy) && wx > 7000.0f) return rgb(150, 120, 90);
    const double t = std::fmin(1.0, std::fmax(0.0, groundHeight(wx, wy) / 2400.0));
    Rgb c = mix(rgb(90, 110, 150), rgb(30, 36, 60), t);
    if (d > 680.0f && d < 2800.0f && valueNoise(wx, wy, 700.0, 13) > 0.4) c = mix(c, rgb(20, 60, 40), 0.6);
    return c;
  });
}

// ---- Texts ------------------------------------------------------------------------------------------

// The start grid behind the start/finish line: four rows of two, 200 apart from 200 behind the line,
// the two slots of a row 340 apart across the way and the rows shifted alternately left and right, so
// that the eight stand within the way's width and none straight behind the one in front of it; and the
// start paths (record 1) that lead each slot onto its place.
constexpr course::GridSpec kGrid{8, 2, 200.0f, 200.0f, 340.0f};
std::string startPaths() {
  const lr::GateLine& g = lr::gateLines().back();
  const course::Gate startLine{g.x1, g.y1, g.x2, g.y2};
  return course::startPaths(course::gridSlots(startLine, kGrid), startLine, groundHeight);
}

// The intro fly-over (record 12): over the forest's west side, past the kicker and the grid, into the
// lumber yard, the sawmill its target.
std::string introPath() {
  return course::introPath({{3600.0f, 9800.0f, 1100.0f},
                            {4200.0f, 7200.0f, 700.0f},
                            {5200.0f, 4900.0f, 500.0f},
                            {7000.0f, 3700.0f, 400.0f},
                            {8800.0f, 4500.0f, 600.0f}},
                           groundHeight);
}

std::string levelInfo() {
  std::string text = "# Level info of Lumber Run\r\n0 0.0 0.0 0.0 0.0\r\n" + startPaths();
  char line[200];
  // A camera route at the kicker: a point beside its lip, looking at the lip, triggered near it.
  const Point foot = lr::rampFoot(), d = lr::rampDirection();
  const Point lip{foot.x + d.x * lr::kRampLength, foot.y + d.y * lr::kRampLength};
  std::snprintf(line, sizeof line, "2 0 %.1f %.1f %.1f\r\n", lip.x + d.y * 900.0f, lip.y - d.x * 900.0f,
                groundHeight(lip.x, lip.y) + 350.0f);
  text += line;
  std::snprintf(line, sizeof line, "3 0 %.1f %.1f %.1f 1400.0\r\n", foot.x, foot.y, groundHeight(foot.x, foot.y) + 200.0f);
  text += line;
  std::snprintf(line, sizeof line, "4 0 %.1f %.1f %.1f\r\n", lip.x, lip.y, groundHeight(lip.x, lip.y) + 150.0f);
  text += line;
  text += "5 0 1.5\r\n6 2\r\n";
  // Smoke from the sawmill's stack.
  std::snprintf(line, sizeof line, "7 0 %.0f %.0f %.0f 30 30 10\r\n", kMillX + 505.0f, kMillY + 105.0f,
                groundHeight(kMillX, kMillY) + 1060.0f);
  text += line;
  text += "8 0 0 0 260 30 30 80\r\n9 0 -15 0 0 0.05 0.02 2.5 0.3\r\n10 0 4 250 800 30 5 100\r\n";
  // The lamps' flickering glow quads.
  for (const Lamp& l : lamps()) {
    std::snprintf(line, sizeof line, "11 %.0f %.0f %.0f 0 160 0 0 0 %d\r\n", l.x, l.y,
                  groundHeight(l.x, l.y) + kLanternHeight + 15.0f, kGlowTexture);
    text += line;
  }
  text += introPath();
  std::snprintf(line, sizeof line, "13 0 %.1f %.1f %.1f\r\n14 0 16.0\r\n", kMillX, kMillY, groundHeight(kMillX, kMillY) + 600.0f);
  text += line;
  // Night: a dark clear colour and fog, and the light shining straight up from under the ground, so
  // that it lights no face seen from the course. The venue's materials glow at full strength (their
  // emission), so that OpenGL shows their moonlit textures as they are whatever light falls on them;
  // under the software renderer any light added to that glow brightens a face toward white.
  text += "15 -45.0 90.0\r\n16 10 14 34\r\n17 500\r\n18 16 22 46\r\n19 0.0 16384.0 0.0 16384.0\r\n";
  return text;
}

// The gates in race order, written without a comment line and without a break after the last line,
// so that the last gate is the finish gate.
std::string checkpoints() {
  std::string text;
  char line[160];
  for (const lr::GateLine& g : lr::gateLines()) {
    if (!text.empty()) text += "\r\n";
    std::snprintf(line, sizeof line, "%.1f %.1f %.1f %.1f %.1f %.1f", g.x1, g.y1, groundHeight(g.x1, g.y1), g.x2, g.y2,
                  groundHeight(g.x2, g.y2));
    text += line;
  }
  return text;
}

}  // namespace

SAMPLE_CONTENT(lumberRun, 50) {
  WriterEngine engine(root.archive("data.mrg"));
  auto& archive = root.archive(lr::kArchive);
  auto shape = [&](const char* folder, const char* file, const Mesh& mesh, const char* name) {
    archive.addFile(folder, file, samplegen::mesh::shapeData(mesh, name));
  };

  // misc
  archive.addFile("misc", "1.PreLevel.txt", bytesOf("# Pre-level info of Lumber Run\r\n0 0\r\n"));
  archive.addFile("misc", "3.LevelInfo.txt", bytesOf(levelInfo()));
  archive.addFile("misc", "4.Checkpoints.txt", bytesOf(checkpoints()));
  shape("misc", "5.Gate", gate(engine, false), "5.Gate");
  shape("misc", "6.FinishGate", gate(engine, true), "6.FinishGate");
  samplegen::addVenueRecord(root, lr::kArchive, samplegen::venueRecord("Lumber Run.mrg", "52", "9   12"));
  archive.addFile("misc", "55.Preview.bmp", bmp8(preview()));

  // shapes: the backdrop first
  shape("shapes", "0.Backdrop.shp", backdrop(engine), "backdrop");
  shape("shapes", "1.Sawmill.shp", sawmill(engine), "sawmill");
  shape("shapes", "2.LogStacks.shp", logStacks(engine), "log stacks");
  shape("shapes", "3.Kicker.shp", kicker(engine), "kicker");
  shape("shapes", "4.Lamps.shp", lampPosts(engine), "lamps");

  // textures, moonlit
  archive.addFile("textures", "Snowfield.bmp", bmp8(noiseTexture(64, rgb(110, 122, 160), rgb(140, 150, 186), 8, 31)));
  archive.addFile("textures", "infinite_terrain.bmp", bmp8(noiseTexture(64, rgb(70, 82, 116), rgb(100, 112, 148), 16, 32)));
  archive.addFile("textures", "SpruceNeedles.bmp", bmp8(noiseTexture(64, rgb(8, 34, 30), rgb(26, 64, 52), 4, 33)));
  archive.addFile("textures", "NightRidge.bmp", bmp8(drawImage(64, 64, [](int x, int y) {
                    return valueNoise(x, y, 2, 34) > 0.8 ? rgb(60, 70, 96) : mix(rgb(10, 16, 28), rgb(22, 30, 48), y / 63.0);
                  })));
  archive.addFile("textures", "Bark.bmp", bmp8(drawImage(64, 64, [](int x, int y) {
                    return mix(rgb(54, 36, 24), rgb(92, 64, 40), valueNoise(x * 4, y / 2, 6, 35));
                  })));
  archive.addFile("textures", "LogEnds.bmp", bmp8(drawImage(64, 64, [](int x, int y) {
                    const double dx = (x % 16) - 7.5, dy = (y % 16) - 7.5, r = std::hypot(dx, dy);
                    if (r > 7.5) return rgb(30, 20, 14);
                    return std::fmod(r, 2.5) < 0.8 ? rgb(150, 110, 70) : rgb(196, 156, 104);
                  })));
  archive.addFile("textures", "MillWall.bmp", bmp8(drawImage(64, 64, [](int x, int y) {
                    return (x % 16 < 2) ? rgb(40, 24, 16) : mix(rgb(96, 52, 36), rgb(120, 66, 44), valueNoise(x, y, 4, 36));
                  })));
  archive.addFile("textures", "MillRoof.bmp", bmp8(noiseTexture(32, rgb(90, 100, 128), rgb(130, 140, 170), 4, 37)));
  archive.addFile("textures", "Lantern.bmp", bmp8(noiseTexture(32, rgb(255, 200, 90), rgb(255, 236, 160), 4, 38)));
  archive.addFile("textures", "FinishBanner.bmp", bmp8(drawImage(64, 16, [](int x, int y) {
                    return ((x / 8 + y / 8) % 2 == 0) ? rgb(235, 235, 235) : rgb(20, 20, 20);
                  })));
  archive.addFile("textures", "VenueMap.jpg", pictures::writeJpeg(venueMap(), 90));
  // sky, above the level textures
  archive.addFile("sky", "900.sky01.bmp", bmp8(nightSky(true, 39)));
  archive.addFile("sky", "901.sky02.bmp", bmp8(nightSky(false, 40)));
  samplegen::addHudDigits(archive);

  // Scenery: the spruce in four levels of detail with its trunk, the yard's log piles, the shrubs as
  // sprites with their soft form, and where they stand.
  const char* const kLevelFolders[4] = {"L0", "L1", "L2", "L3"};
  for (int level = 0; level < 4; ++level) shape(kLevelFolders[level], "Spruce.shp", spruce(engine, level), "spruce");
  shape("CoAbove", "Spruce.shp", spruceTrunk(), "spruce trunk");
  shape("L0", "LogPile.shp", logPile(engine), "log pile");
  shape("L1", "LogPile.shp", logPile(engine), "log pile");
  shape("CoAbove", "LogPile.shp", logPileCollision(), "log pile collision");
  archive.addFile("GPS", "Spruce.txt", bytesOf(sprucePlacements()));
  archive.addFile("GPS", "LogPile.txt", bytesOf(logPilePlacements()));
  archive.addFile("Sprites", "Shrub.shp", samplegen::mesh::shapeData(shrub(engine), "shrub", 0));
  archive.addFile("CoSound", "Shrub.shp", samplegen::mesh::shapeData(shrubSound(), "shrub sound"));
  archive.addFile("GPS", "Shrub.txt", bytesOf(shrubPlacements()));

  // The recorded laps' folders (ai_laps_lumber_run.cpp fills "aidata\\Laps").
  for (const char* folder : {"aidata", "aidata\\Laps"}) archive.folder(folder);
}

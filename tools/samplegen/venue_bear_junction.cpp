// The sample venue "LEVELS\Bear Junction.mrg" with every folder the venue load selects, and, for the
// tests only (beside the game root, never in it), two venue archives that the level catalogue must
// refuse: one of version 49 and one whose venue info record names another archive.
//
// Bear Junction: a 16384-unit square valley with a lodge, a pine in three levels of detail, a
// billboard, two rocks and a ring of mountains as its backdrop; eight checkpoint gates around a loop
// south of the snow ramp, the last the start/finish line, and the eight start paths of the grid
// behind it; scenery
// of firs (four levels of detail and a trunk the sleds hit), bushes drawn as sprites and fences that
// sleds pass through; the HUD's digit textures. Its "terrain" folder is written by the
// terrain content (terrain_bear_junction.cpp). Venue id 7, version 52. Its venue info record carries
// the byte sum of the whole archive: the record's four filler bytes are chosen so that the sum, which
// includes the record's own bytes, balances (the terrain content's files are in by then: the sum is
// balanced on the archive's finished bytes).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "game/world/venue_info_codec.h"
#include "tools/pictures/picture_writers.h"
#include "tools/samplegen/bear_junction_terrain.h"
#include "tools/samplegen/course_laps.h"
#include "tools/samplegen/sample_pictures.h"
#include "tools/samplegen/sample_root.h"
#include "tools/samplegen/sample_mesh.h"
#include "tools/samplegen/venue_hud_digits.h"
#include "tools/samplegen/venue_record.h"

namespace {

namespace pictures = tools::pictures;
namespace course = samplegen::course;
using samplegen::drawImage;
using samplegen::Image;
using samplegen::mix;
using samplegen::noiseTexture;
using samplegen::rgb;
using samplegen::toIndexed;
using samplegen::valueNoise;
using samplegen::mesh::Mesh;
using samplegen::mesh::Vec;
using samplegen::mesh::WriterEngine;

using samplegen::bear_junction::kVenueArchive;

// Common material ids (the common materials text). Every polygon is drawn in a composite of one of
// them with a texture: the common textures ("Granite", "Planks") or the venue's own.
using samplegen::materials::kSnow;
using samplegen::materials::kRock;
using samplegen::materials::kMarker;
using samplegen::materials::kFlag;

// The valley floor the objects stand on (the terrain content describes the same ground).
using samplegen::bear_junction::valleyFloor;

// The start grid behind the start/finish line (see startPaths).
constexpr course::GridSpec kGrid{8, 4, 300.0f, 250.0f, 200.0f};

course::Gate finishLine() {
  const auto& g = samplegen::bear_junction::kLoopGates[std::size(samplegen::bear_junction::kLoopGates) - 1];
  return {g.x1, g.y1, g.x2, g.y2};
}

using samplegen::bytesOf;

// ---- Shapes -----------------------------------------------------------------------------------------

// The level objects that racers collide with: layer B of the race (class word 4) and made of
// triangles only, at most 997 each, as the game's collision meshes take them.
void solidObject(Mesh& m) {
  m.trianglesOnly(true);
  m.classWord(4);
}

// A ring of mountains around the origin, facing inward (the backdrop travels with the camera).
Mesh backdrop(WriterEngine& engine) {
  Mesh m;
  constexpr int kSides = 24;
  constexpr float kRadius = 30000.0f;
  std::vector<int32_t> foot, peak;
  for (int i = 0; i < kSides; ++i) {
    const double a = 2 * M_PI * i / kSides;
    const float x = kRadius * static_cast<float>(std::cos(a)), y = kRadius * static_cast<float>(std::sin(a));
    foot.push_back(m.addDot({x, y, -200.0f}));
    const float top = (i % 2 ? 3600.0f : 1900.0f) + 900.0f * static_cast<float>(valueNoise(i * 10, 0, 20, 3));
    peak.push_back(m.addDot({x * 0.97f, y * 0.97f, top}));
  }
  for (int i = 0; i < kSides; ++i) {
    const size_t j = static_cast<size_t>((i + 1) % kSides), k = static_cast<size_t>(i);
    const float ox = 2 * kRadius * static_cast<float>(std::cos(2 * M_PI * (i + 0.5) / kSides));
    const float oy = 2 * kRadius * static_cast<float>(std::sin(2 * M_PI * (i + 0.5) / kSides));
    m.face(engine.textured(kRock, "Granite"), {foot[k], foot[j], peak[j], peak[k]}, {ox, oy, 1000});
  }
  m.subObject("mountains");
  return m;
}

Mesh lodge(WriterEngine& engine) {
  Mesh m;
  solidObject(m);
  const samplegen::bear_junction::Box& walls = samplegen::bear_junction::kLodge;
  const float x = (walls.left + walls.right) / 2.0f, y = (walls.near + walls.far) / 2.0f, z = valleyFloor(x, y);
  m.box(engine.textured(kSnow, "LodgeWall"), {walls.left, walls.near, z}, {walls.right, walls.far, z + 700});
  const int32_t a = m.addDot({x - 700, y - 550, z + 700}), b = m.addDot({x + 700, y - 550, z + 700});
  const int32_t c = m.addDot({x + 700, y + 550, z + 700}), d = m.addDot({x - 700, y + 550, z + 700});
  const int32_t top = m.addDot({x, y, z + 1200});
  const Vec inside = {x, y, z + 800};
  const int32_t roof = engine.textured(kSnow, "Roof");
  m.face(roof, {a, b, top}, inside);
  m.face(roof, {b, c, top}, inside);
  m.face(roof, {c, d, top}, inside);
  m.face(roof, {d, a, top}, inside);
  m.subObject("lodge");
  return m;
}

// The same pine in three levels of detail: 8, 5 and 3 sides.
Mesh pine(WriterEngine& engine, int sides) {
  Mesh m;
  solidObject(m);
  const float x = 6150, y = 8300, z = valleyFloor(x, y);
  m.box(engine.textured(kRock, "Planks"), {x - 40, y - 40, z}, {x + 40, y + 40, z + 200});
  m.cone(engine.textured(kSnow, "PineNeedles"), x, y, z + 200, z + 1100, 320, sides);
  m.subObject("pine");
  return m;
}

Mesh billboard(WriterEngine& engine) {
  Mesh m;
  solidObject(m);
  const float x = 9400, y = 8000, z = valleyFloor(x, y);
  const int32_t post = engine.textured(kRock, "Planks");
  m.box(post, {x - 420, y - 20, z}, {x - 380, y + 20, z + 700});
  m.box(post, {x + 380, y - 20, z}, {x + 420, y + 20, z + 700});
  const int32_t a = m.addDot({x - 400, y - 25, z + 300}), b = m.addDot({x + 400, y - 25, z + 300});
  const int32_t c = m.addDot({x + 400, y - 25, z + 700}), d = m.addDot({x - 400, y - 25, z + 700});
  m.face(engine.textured(kSnow, "ReklamCompany3"), {a, b, c, d}, {x, y + 100, z + 500});
  m.subObject("billboard");
  return m;
}

// Two rocks in one file: two sub-objects, so two level objects.
Mesh rocks(WriterEngine& engine) {
  Mesh m;
  solidObject(m);
  const int32_t kGranite = engine.textured(kRock, "Granite");
  using samplegen::bear_junction::Box;
  auto rock = [&](const Box& b, float height) {
    const float x = (b.left + b.right) / 2.0f, y = (b.near + b.far) / 2.0f;
    m.box(kGranite, {b.left, b.near, valleyFloor(x, y) - 50}, {b.right, b.far, valleyFloor(x, y) + height});
  };
  rock(samplegen::bear_junction::kRockWest, 300.0f);
  m.subObject("rockWest");
  rock(samplegen::bear_junction::kRockEast, 250.0f);
  m.subObject("rockEast");
  return m;
}

// A checkpoint gate: two posts 800 apart from the first post (the gate stands at its first post and
// runs along its local x axis), the finish gate with a banner; triangles only, as the collision grid
// takes them.
Mesh gate(WriterEngine& engine, bool finish) {
  Mesh m;
  m.gridTriangles(true);
  // The posts' orange is the common texture "Marker" (the material alone gives no colour under the
  // software renderer).
  const int32_t post = engine.textured(kMarker, "Marker");
  m.box(post, {-20, -20, 0}, {20, 20, 600});
  m.box(post, {780, -20, 0}, {820, 20, 600});
  if (finish) m.box(engine.textured(kFlag, "Snowfield"), {0, -10, 480}, {800, 10, 600});
  m.subObject(finish ? "finish" : "gate");
  return m;
}

// ---- Scenery (ORG shapes, in local coordinates: they are placed by the "GPS" files) ----------------

// A fir in four levels of detail: 10, 6 and 4 sides, and the farthest two crossed cut-outs that turn
// toward the camera.
Mesh fir(WriterEngine& engine, int level) {
  Mesh m;
  const int32_t needles = engine.textured(kSnow, "PineNeedles");
  if (level == 3) {
    const int32_t a = m.addDot({-300, 0, 0}), b = m.addDot({300, 0, 0}), c = m.addDot({0, 0, 1300});
    const int32_t d = m.addDot({0, -300, 0}), e = m.addDot({0, 300, 0});
    m.twoSided(needles, {a, b, c});
    m.twoSided(needles, {d, e, c});
  } else {
    static const int kSides[3] = {10, 6, 4};
    m.box(engine.textured(kRock, "Planks"), {-35, -35, 0}, {35, 35, 250});
    m.cone(needles, 0, 0, 250, 1300, 330, kSides[level]);
  }
  m.subObject("fir");
  return m;
}

// The fir's trunk, which the sleds hit (above the snow, class 4 in the grid).
Mesh firTrunk() { return samplegen::mesh::gridBox(kRock, {-40, -40, -50}, {40, 40, 400}, "trunk"); }

// A snowy bush, the scenery's sprite form: two crossed cut-outs, as the fir's farthest form. (A sprite
// primitive needs a sprite texture, which a venue's own textures never are: the software renderer
// refuses one in "PineNeedles", and OpenGL draws it as a square.)
Mesh bush(WriterEngine& engine) {
  Mesh m;
  m.crossedCutOuts(engine.textured(kSnow, "PineNeedles"), {{-130, 0}, {130, 0}, {100, 170}, {0, 240}, {-100, 170}});
  m.subObject("bush");
  return m;
}

// A fence of five posts and two rails, 1200 long.
Mesh fence(WriterEngine& engine) {
  Mesh m;
  m.trianglesOnly(true);
  const int32_t wood = engine.textured(kRock, "Planks");
  for (int i = 0; i < 5; ++i) {
    const float x = -600.0f + 300.0f * static_cast<float>(i);
    m.box(wood, {x - 10, -10, 0}, {x + 10, 10, 160});
  }
  m.box(wood, {-600, -5, 60}, {600, 5, 80});
  m.box(wood, {-600, -5, 120}, {600, 5, 140});
  m.subObject("fence");
  return m;
}

// The fence's soft collision form: a sled passing through it is only noticed (the sound of it).
Mesh fenceSound() { return samplegen::mesh::gridBox(kRock, {-600, -30, -50}, {600, 30, 200}, "fenceSound"); }

// A placement line: ground x and y, an ignored height, the second, third and first angles in degrees,
// and the scale.
std::string placement(float x, float y, float firstAngle, float scale) {
  return samplegen::mesh::placementLine(x, y, valleyFloor(x, y), firstAngle, scale);
}

// Two rows of firs outside the race loop: west of its west side (south of where a left turn from the
// start grid crosses it) and east of its east side.
std::string firPlacements() {
  std::string text = "# Firs along the course\r\n";
  for (int i = 0; i < 14; ++i) {
    text += placement(6150.0f - 150.0f * static_cast<float>(i % 2), 950.0f + 250.0f * static_cast<float>(i),
                      20.0f * static_cast<float>(i), 1.0f + 0.05f * (i % 4));
    text += placement(11200.0f + 120.0f * static_cast<float>(i % 2), 2700.0f + 400.0f * static_cast<float>(i),
                      35.0f * static_cast<float>(i), 0.9f);
  }
  return text;
}

std::string bushPlacements() {
  std::string text;
  for (int i = 0; i < 10; ++i) text += placement(7500.0f + 130.0f * static_cast<float>(i % 5), 4200.0f + 900.0f * static_cast<float>(i), 0.0f, 1.0f);
  return text;
}

// The fence runs across the course at y = 6000, between the first two gates.
std::string fencePlacements() { return placement(8200.0f, 6000.0f, 0.0f, 1.0f) + placement(10400.0f, 8800.0f, 90.0f, 1.0f); }

// ---- Pictures ---------------------------------------------------------------------------------------

using samplegen::bmp8;

// ---- Texts ------------------------------------------------------------------------------------------

// The start grid on the race loop's west side, behind the start/finish line (the last gate, y 4300) and
// facing north along the course: two staggered rows of four, 300 and 550 units behind the line, slots
// 200 apart across the way (course_laps.h). The pole, slot 0, stands 50 right of the line's centre in
// the front row. The start paths (record 1) lead each slot 200 units north onto its place.
std::string startPaths() {
  const course::Gate finish = finishLine();
  return course::startPaths(course::gridSlots(finish, kGrid), finish, valleyFloor);
}

// The intro fly-over (record 12): from the south end of the valley past the start grid toward the
// lodge, the intro target, high over the snow. The producer's intro loops over all but the last leg,
// so the last point only closes the curve.
std::string introPath() {
  return course::introPath({{8192.0f, 1500.0f, 900.0f},
                            {7000.0f, 3000.0f, 700.0f},
                            {7600.0f, 5000.0f, 500.0f},
                            {9400.0f, 6500.0f, 700.0f},
                            {8192.0f, 8200.0f, 900.0f}},
                           valleyFloor);
}

std::string levelInfo() {
  return "# Level info of Bear Junction\r\n"
         "0 0.0 0.0 0.0 0.0\r\n" +
         startPaths() +
         "2 0 7000.0 7000.0 1200.0\r\n"
         "3 0 8192.0 8000.0 600.0 1500.0\r\n"
         "4 0 8192.0 9500.0 700.0\r\n"
         "5 0 1.5\r\n"
         "6 1\r\n"
         // the lodge's chimney smoke
         "7 0 8192 9500 1300 40 40 10\r\n"
         "8 0 0 0 300 40 40 100\r\n"
         "9 0 20 0 0 0.05 0.02 2.5 0.3\r\n"
         "10 0 4 300 900 40 5 120\r\n"
         // a lamp over the lodge door, the common materials' additive "Glow" (texture 41)
         "11 8192 9040 880 1 120 0 600 1200 41\r\n" +
         introPath() +
         "13 0 8192.0 9500.0 800.0\r\n"
         "14 0 16.0\r\n"
         "15 -135.0 -45.0\r\n"
         "16 120 150 200\r\n"
         "17 500\r\n"
         "18 170 190 220\r\n"
         "19 0.0 16384.0 0.0 16384.0\r\n";
}

// The race loop: eight gates, driven clockwise seen from above (right turns), on a course of about
// 15000 units over the open snow south of the snow ramp (about 17 s a lap at 750 units a second):
// straights along x 6800 (north, past the start grid), y 7500 (east), x 10500 (south) and y 2500
// (west), joined by bends of radius 1400 around (8200, 6100), (9100, 6100), (9100, 3900) and
// (8200, 3900). The start/finish line, the last gate, is on the west side just ahead of the start grid;
// gate 0 stands 1500 further north, a little east of the course; the snow ramp lies well north of the
// first bend, beyond gate 1. Each gate's posts are 800 apart across the way. Written without a comment
// line and without a break after the last line, so that the last gate is the finish gate. The gates are kLoopGates (bear_junction_terrain.h).
using samplegen::bear_junction::GateLine;
using samplegen::bear_junction::kLoopGates;
std::string checkpoints() {
  std::string text;
  char line[160];
  for (const GateLine& g : kLoopGates) {
    if (!text.empty()) text += "\r\n";
    std::snprintf(line, sizeof line, "%.1f %.1f %.1f %.1f %.1f %.1f", g.x1, g.y1, valleyFloor(g.x1, g.y1), g.x2, g.y2,
                  valleyFloor(g.x2, g.y2));
    text += line;
  }
  return text;
}

}  // namespace

// ---- The venue info record and its byte sum ---------------------------------------------------------

namespace samplegen {

VenueInfo venueRecord(const char* name, const char* version, const char* venueId) {
  VenueInfo info;
  std::snprintf(info.name, sizeof info.name, "%s", name);
  std::snprintf(info.version, sizeof info.version, "%s", version);
  std::snprintf(info.requirement, sizeof info.requirement, "%s", "none");
  std::snprintf(info.venueIdField, sizeof info.venueIdField, "%s", venueId);
  info.byteSum = 0;
  return info;
}

// Finds the record (written with sum 0 and zero fillers) in the archive and stores a byte sum that
// balances: the sum of all bytes, the record's included, equals the stored sum.
void balanceByteSum(std::vector<uint8_t>& bytes, const VenueInfo& info) {
  const auto placeholder = encodeVenueInfo(info, {0, 0, 0, 0});
  auto found = std::search(bytes.begin(), bytes.end(), placeholder.begin(), placeholder.end());
  if (found == bytes.end()) samplegen::mesh::fail("venue info record not found in the archive");
  const uint32_t base = sumBytes(bytes.data(), bytes.size());
  for (uint32_t k = 0; k < 4096; ++k) {
    const uint32_t sum = base + k;
    const uint32_t digits = (sum & 0xFF) + ((sum >> 8) & 0xFF) + ((sum >> 16) & 0xFF) + (sum >> 24);
    if (k < digits || k - digits > 4 * 255) continue;
    uint32_t rest = k - digits;
    std::array<uint8_t, 4> fillers{};
    for (auto& f : fillers) {
      f = static_cast<uint8_t>(rest > 255 ? 255 : rest);
      rest -= f;
    }
    VenueInfo balanced = info;
    balanced.byteSum = sum;
    const auto record = encodeVenueInfo(balanced, fillers);
    std::copy(record.begin(), record.end(), found);
    if (sumBytes(bytes.data(), bytes.size()) != sum) samplegen::mesh::fail("byte sum does not balance");
    return;
  }
  samplegen::mesh::fail("no balancing byte sum found");
}

void addVenueRecord(samplegen::SampleRoot& root, const std::string& archivePath, const VenueInfo& info) {
  const auto placeholder = encodeVenueInfo(info, {0, 0, 0, 0});
  root.archive(archivePath)
      .addFile("misc", "54.LevelBalls.dat", std::vector<uint8_t>(placeholder.begin(), placeholder.end()));
  root.addArchiveFinisher(archivePath, [info](std::vector<uint8_t>& bytes) { balanceByteSum(bytes, info); });
}

}  // namespace samplegen

namespace {

using samplegen::addVenueRecord;
using samplegen::venueRecord;

// A small venue archive for the catalogue tests: its misc folder with the record and a preview.
void fixtureArchive(samplegen::SampleRoot& root, const std::string& path, const VenueInfo& info) {
  addVenueRecord(root, path, info);
  root.archive(path).addFile("misc", "55.Preview.bmp",
                             bmp8(noiseTexture(32, rgb(90, 90, 90), rgb(200, 200, 200), 6, 77)));
}

}  // namespace

SAMPLE_CONTENT(bearJunction, 40) {
  WriterEngine engine(root.archive("data.mrg"));
  auto& archive = root.archive(kVenueArchive);

  // misc
  archive.addFile("misc", "1.PreLevel.txt", bytesOf("# Pre-level info of Bear Junction\r\n0 0\r\n"));
  archive.addFile("misc", "3.LevelInfo.txt", bytesOf(levelInfo()));
  archive.addFile("misc", "4.Checkpoints.txt", bytesOf(checkpoints()));
  archive.addFile("misc", "5.Gate", samplegen::mesh::shapeData(gate(engine, false), "5.Gate"));
  archive.addFile("misc", "6.FinishGate", samplegen::mesh::shapeData(gate(engine, true), "6.FinishGate"));
  addVenueRecord(root, kVenueArchive, venueRecord("Bear Junction.mrg", "52", "1   12"));
  archive.addFile("misc", "55.Preview.bmp", bmp8(drawImage(128, 96, [](int x, int y) {
                    const double ridge = 40 + 12 * std::sin(x / 9.0);
                    return y < ridge ? mix(rgb(40, 60, 130), rgb(150, 180, 230), y / ridge) : rgb(235, 240, 250);
                  })));

  // shapes: the backdrop first
  archive.addFile("shapes", "0.Backdrop.shp", samplegen::mesh::shapeData(backdrop(engine), "backdrop"));
  archive.addFile("shapes", "1.Lodge.shp", samplegen::mesh::shapeData(lodge(engine), "lodge"));
  archive.addFile("shapes", "2.Pine.L0.shp", samplegen::mesh::shapeData(pine(engine, 8), "pine L0"));
  archive.addFile("shapes", "3.Pine.L1.shp", samplegen::mesh::shapeData(pine(engine, 5), "pine L1"));
  archive.addFile("shapes", "4.Pine.L2.shp", samplegen::mesh::shapeData(pine(engine, 3), "pine L2"));
  archive.addFile("shapes", "5.Billboard.shp", samplegen::mesh::shapeData(billboard(engine), "billboard"));
  archive.addFile("shapes", "6.Rocks.shp", samplegen::mesh::shapeData(rocks(engine), "rocks"));

  // textures (the billboard's picture is billboard 3)
  archive.addFile("textures", "Snowfield.bmp", bmp8(noiseTexture(64, rgb(215, 220, 235), rgb(255, 255, 255), 8, 51)));
  archive.addFile("textures", "infinite_terrain.bmp",
                  bmp8(noiseTexture(64, rgb(200, 205, 225), rgb(245, 245, 255), 16, 52)));
  archive.addFile("textures", "PineNeedles.bmp", bmp8(noiseTexture(64, rgb(10, 70, 30), rgb(40, 130, 60), 4, 53)));
  archive.addFile("textures", "LodgeWall.bmp", bmp8(drawImage(64, 64, [](int x, int y) {
                    return (y % 16 < 2) ? rgb(70, 40, 20) : rgb(150 + (x * 5 % 30), 95, 55);
                  })));
  archive.addFile("textures", "Roof.bmp", bmp8(noiseTexture(32, rgb(120, 25, 20), rgb(170, 45, 35), 4, 54)));
  archive.addFile("textures", "ReklamCompany3.bmp", bmp8(drawImage(64, 32, [](int x, int y) {
                    return ((x / 8 + y / 8) % 2 == 0) ? rgb(240, 200, 30) : rgb(30, 60, 200);
                  })));
  // sky, above the level textures
  archive.addFile("sky", "900.sky01.bmp", bmp8(noiseTexture(64, rgb(60, 90, 170), rgb(150, 180, 240), 16, 61)));
  archive.addFile("sky", "901.sky02.bmp", bmp8(noiseTexture(64, rgb(80, 80, 120), rgb(180, 180, 210), 16, 62)));

  // HUD digits, after the venue's own textures
  samplegen::addHudDigits(archive);

  // Scenery: the fir in four levels of detail with its trunk, the bush as a sprite, the fence with its
  // soft form; and where they stand.
  for (int level = 0; level < 4; ++level) {
    const std::string levelName = std::to_string(level);
    archive.addFile("L" + levelName, "Fir.shp", samplegen::mesh::shapeData(fir(engine, level), "fir"));
  }
  archive.addFile("CoAbove", "Fir.shp", samplegen::mesh::shapeData(firTrunk(), "fir trunk"));
  archive.addFile("Sprites", "Bush.shp", samplegen::mesh::shapeData(bush(engine), "bush", 0));
  archive.addFile("L0", "Fence.shp", samplegen::mesh::shapeData(fence(engine), "fence"));
  archive.addFile("CoSound", "Fence.shp", samplegen::mesh::shapeData(fenceSound(), "fence sound"));
  archive.addFile("GPS", "Fir.txt", bytesOf(firPlacements()));
  archive.addFile("GPS", "Bush.txt", bytesOf(bushPlacements()));
  archive.addFile("GPS", "Fence.txt", bytesOf(fencePlacements()));

  // The recorded laps' folders (ai_laps_bear_junction.cpp fills "aidata\\Laps").
  for (const char* folder : {"aidata", "aidata\\Laps"}) archive.folder(folder);

  // Test archives, beside the game root.
  const std::string fixtures = root.hostRoot() + "/../levelfixtures/LEVELS/";
  fixtureArchive(root, fixtures + "Old Quarry.mrg", venueRecord("Old Quarry.mrg", "49", "8   1"));
  fixtureArchive(root, fixtures + "Misnamed Pass.mrg", venueRecord("Elsewhere.mrg", "52", "9   1"));
}

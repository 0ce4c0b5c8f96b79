// The common shapes: the "commonshapes" folder of "data.mrg", which the game loads by file number at
// start-up, after the common textures and materials. Every shape is built as a loaded shape and written
// by the engine's own shape data writer, in compressed dots where the dots span all three axes and in
// float dots where they cannot (a flat ground patch, a one-dot sprite).
//
// The renderer takes no colour material on a polygon, so every polygon is drawn in the composite of a
// common material and a common texture ("Snowdrift", "Granite", "Planks", "Marker" of the folder
// "commontextures"): the material gives the colour, the texture the grain. The tree sprite draws the
// texture "Tree" of the common materials through the composite of the sprite material 13. The
// composites are made with texture slots named like those textures, so the shape data carries the
// names and the game resolves them to its own textures.
//
// Files: 1.Arrow (the race's direction arrow), 2.GatePost, 3.Tree, 4.GroundPatch, 5.Sled, 39.RacerSled (the racers' sled, whose
// triangles also make each racer's collision mesh).
#include <cstdint>
#include <string>
#include <vector>

#include "tools/samplegen/sample_mesh.h"
#include "tools/samplegen/sample_root.h"

namespace {

using samplegen::mesh::Mesh;
using samplegen::mesh::Vec;
using samplegen::mesh::WriterEngine;

constexpr const char* kShapesFolder = "commonshapes";

// Material ids of the common materials text.
using samplegen::materials::kSnow;
using samplegen::materials::kRock;
using samplegen::materials::kMarker;
constexpr int32_t kSledPaint = 10;
constexpr int32_t kGlass = 16;
constexpr int32_t kTreeSprite = 13;
using samplegen::materials::kFlag;

// The direction arrow: a flat arrow 30 units long pointing along +y, 16 wide at its head and 4
// thick, centred on the origin; orange under both renderers (the texture "Marker" is orange itself).
Mesh arrow(WriterEngine& engine) {
  Mesh m;
  const int32_t paint = engine.textured(kMarker, "Marker");
  m.box(paint, {-3, -15, -2}, {3, 3, 2});
  const int32_t a = m.addDot({-8, 3, 2}), b = m.addDot({8, 3, 2}), c = m.addDot({0, 15, 2});
  const int32_t d = m.addDot({-8, 3, -2}), e = m.addDot({8, 3, -2}), f = m.addDot({0, 15, -2});
  m.face(paint, {a, b, c}, {0, 0, -1});
  m.face(paint, {d, e, f}, {0, 0, 1});
  m.face(paint, {a, c, f, d}, {8, -6, 0});
  m.face(paint, {b, c, f, e}, {-8, -6, 0});
  m.face(paint, {a, b, e, d}, {0, 10, 0});
  m.subObject("arrow", -1);
  return m;
}

// A marker post, 3 units high, with a flag at its top.
Mesh gatePost(WriterEngine& engine) {
  Mesh m;
  m.box(engine.textured(kMarker, "Planks"), {-0.15f, -0.15f, 0}, {0.15f, 0.15f, 3});
  m.subObject("post", -1);
  const int32_t a = m.addDot({0.15f, 0, 2.9f}), b = m.addDot({1.2f, 0, 2.85f});
  const int32_t c = m.addDot({1.2f, 0, 2.35f}), d = m.addDot({0.15f, 0, 2.3f});
  m.twoSided(engine.textured(kFlag, "Snowdrift"), {a, b, c, d});
  m.subObject("flag", 0);
  return m;
}

// A fir tree: one sprite, 3 units wide and 6 high, centred 3 units above the ground.
Mesh tree(WriterEngine& engine) {
  Mesh m;
  m.sprite(engine.textured(kTreeSprite, "Tree"), m.addDot({0, 0, 3}), 3.0f, 6.0f);
  return m;
}

// A flat square of snow, 32 units on a side in 4 x 4 quads.
Mesh groundPatch(WriterEngine& engine) {
  Mesh m;
  const int32_t snow = engine.textured(kSnow, "Snowdrift");
  int32_t grid[5][5];
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 5; ++i) grid[j][i] = m.addDot({-16.0f + 8 * i, -16.0f + 8 * j, 0});
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i)
      m.face(snow, {grid[j][i], grid[j][i + 1], grid[j + 1][i + 1], grid[j + 1][i]}, {0, 0, -1});
  m.subObject("ground", -1);
  return m;
}

// A sled-sized body (y forward): a tub with a smoothed hood, a seat, a windshield and two skis.
Mesh sled(WriterEngine& engine) {
  Mesh m;
  const int32_t paint = engine.textured(kSledPaint, "Snowdrift");
  // The tub without its front side, which the hood closes.
  m.box(paint, {-0.5f, -1.2f, 0.2f}, {0.5f, 1.0f, 0.6f}, 0x3F & ~(1 << 3));
  const Vec tubCentre = {0, 0, 0.4f};
  const int32_t nose = m.addDot({0, 1.5f, 0.4f});
  const int32_t tl = m.addDot({-0.5f, 1.0f, 0.6f}), tr = m.addDot({0.5f, 1.0f, 0.6f});
  const int32_t br = m.addDot({0.5f, 1.0f, 0.2f}), bl = m.addDot({-0.5f, 1.0f, 0.2f});
  m.face(paint, {tl, tr, nose}, tubCentre, 0);
  m.face(paint, {tr, br, nose}, tubCentre, 0);
  m.face(paint, {br, bl, nose}, tubCentre, 0);
  m.face(paint, {bl, tl, nose}, tubCentre, 0);
  m.subObject("hull", -1);
  m.box(engine.textured(kRock, "Planks"), {-0.35f, -1.1f, 0.6f}, {0.35f, -0.3f, 0.85f}, 0x3F & ~(1 << 4));
  m.subObject("seat", 0);
  const int32_t w0 = m.addDot({-0.45f, 0.9f, 0.6f}), w1 = m.addDot({0.45f, 0.9f, 0.6f});
  const int32_t w2 = m.addDot({0.4f, 0.7f, 0.95f}), w3 = m.addDot({-0.4f, 0.7f, 0.95f});
  m.twoSided(engine.textured(kGlass, "Snowdrift"), {w0, w1, w2, w3});
  m.subObject("windshield", 0);
  // The skis in a lit material ("Ice" reflects its map only on smooth faces; its flat ones draw black).
  const int32_t ski = engine.textured(kRock, "Snowdrift");
  m.box(ski, {-0.58f, -0.2f, 0}, {-0.42f, 1.6f, 0.06f});
  m.subObject("skiLeft", 0);
  m.box(ski, {0.42f, -0.2f, 0}, {0.58f, 1.6f, 0.06f});
  m.subObject("skiRight", 0);
  return m;
}

// The racers' sled (file 39): the sled body's own frame in world units (100 to the metre; x to the
// right, y forward, z up), made only of triangles, so that the race world builds each racer's
// collision mesh from it. A tub with a wedge hood, a seat, a windshield and two skis, about 3.2
// long and 1.2 wide.
Mesh racerSled(WriterEngine& engine) {
  Mesh m;
  m.trianglesOnly(true);
  const int32_t paint = engine.textured(kSledPaint, "Snowdrift");
  m.box(paint, {-45, -140, -20}, {45, 90, 40}, 0x3F & ~(1 << 3));
  const Vec tubCentre = {0, 0, 10};
  const int32_t nose = m.addDot({0, 150, 0});
  const int32_t tl = m.addDot({-45, 90, 40}), tr = m.addDot({45, 90, 40});
  const int32_t br = m.addDot({45, 90, -20}), bl = m.addDot({-45, 90, -20});
  m.face(paint, {tl, tr, nose}, tubCentre);
  m.face(paint, {tr, br, nose}, tubCentre);
  m.face(paint, {br, bl, nose}, tubCentre);
  m.face(paint, {bl, tl, nose}, tubCentre);
  m.subObject("hull", -1);
  m.box(engine.textured(kRock, "Planks"), {-35, -130, 40}, {35, -30, 65}, 0x3F & ~(1 << 4));
  m.subObject("seat", 0);
  const int32_t w0 = m.addDot({-40, 80, 40}), w1 = m.addDot({40, 80, 40});
  const int32_t w2 = m.addDot({35, 60, 80}), w3 = m.addDot({-35, 60, 80});
  m.twoSided(engine.textured(kGlass, "Snowdrift"), {w0, w1, w2, w3});
  m.subObject("windshield", 0);
  const int32_t ski = engine.textured(kRock, "Snowdrift");
  m.box(ski, {-60, -40, -35}, {-42, 170, -29});
  m.subObject("skiLeft", 0);
  m.box(ski, {42, -40, -35}, {60, 170, -29});
  m.subObject("skiRight", 0);
  return m;
}

}  // namespace

SAMPLE_CONTENT(commonShapes, 25) {
  using samplegen::mesh::shapeData;
  auto& archive = root.archive("data.mrg");
  WriterEngine engine(archive);
  archive.addFile(kShapesFolder, "1.Arrow", shapeData(arrow(engine), "1.Arrow"));
  archive.addFile(kShapesFolder, "2.GatePost", shapeData(gatePost(engine), "2.GatePost"));
  archive.addFile(kShapesFolder, "3.Tree", shapeData(tree(engine), "3.Tree", 0));
  archive.addFile(kShapesFolder, "4.GroundPatch", shapeData(groundPatch(engine), "4.GroundPatch", 0));
  archive.addFile(kShapesFolder, "5.Sled", shapeData(sled(engine), "5.Sled"));
  archive.addFile(kShapesFolder, "39.RacerSled", shapeData(racerSled(engine), "39.RacerSled"));
}

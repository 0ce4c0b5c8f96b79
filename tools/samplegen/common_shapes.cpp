// The common shapes: the "commonshapes" folder of "data.mrg", which the game loads by file number at
// start-up. Every shape is built as a loaded shape and written by the engine's own shape data writer,
// in compressed dots where the dots span all three axes and in float dots where they cannot (a flat
// ground patch, a one-dot sprite).
//
// The writer looks the primitives' materials up, so the builder starts the engine and defines the
// common materials from the "materials.txt" that the common materials content put into the archive
// before this (the game loads that folder before its shapes too). The tree sprite draws the texture
// "Tree" of the common materials through a composite material: the builder names a texture slot
// "Tree", so the shape data carries that name and the game resolves it to its own "Tree".
//
// Files: 1.Box, 2.GatePost, 3.Tree, 4.GroundPatch, 5.Sled.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/engine_start.h"
#include "engine/core/errors.h"
#include "engine/core/material_table.h"
#include "engine/core/materials_text.h"
#include "engine/core/memory.h"
#include "engine/core/prefs.h"
#include "engine/core/texture_table.h"
#include "engine/scene/asset_lists.h"
#include "engine/scene/loaded_shape.h"
#include "engine/scene/prim.h"
#include "engine/scene/shape_io.h"
#include "tools/samplegen/sample_root.h"

namespace {

constexpr const char* kFolder = "commonshapes";
constexpr const char* kMaterialsFolder = "commonmaterials";

// Material ids of the common materials text.
constexpr int32_t kSnow = 1;
constexpr int32_t kRock = 2;
constexpr int32_t kIce = 3;
constexpr int32_t kMarker = 4;
constexpr int32_t kSledPaint = 10;
constexpr int32_t kGlass = 16;
constexpr int32_t kTreeSprite = 13;
constexpr int32_t kFlag = 14;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "samplegen: common shapes: %s (engine error %d)\n", what.c_str(), gErrorCode);
  std::exit(1);
}
void check(bool ok, const std::string& what) {
  if (!ok || gErrorCode != 0) fail(what);
}

struct Vec {
  float x, y, z;
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A mesh under construction: dots, a primitive stream, smoothing groups and sub-objects.
class Mesh {
 public:
  int32_t addDot(Vec p) {
    dots_.push_back(p);
    return static_cast<int32_t>(dots_.size()) - 1;
  }
  // A triangle or polygon whose face points away from `inside` (vertices turned round when not).
  void face(int32_t material, std::vector<int32_t> v, Vec inside, int32_t group = -1) {
    const Vec a = dots_[v[0]], b = dots_[v[1]], c = dots_[v[2]];
    const Vec n = cross(c - b, a - b);
    const Vec centre = {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
    if (dot(n, centre - inside) < 0) std::vector<int32_t>(v.rbegin(), v.rend()).swap(v);
    if (v.size() == 3) {
      words_.insert(words_.end(), {qv_TexTri, 3, material, 0, 256, 256, 0, 0, 256});
    } else {
      words_.insert(words_.end(), {qv_TexPoly, static_cast<int32_t>(v.size()), material, 0, 256, 256, 0, 0, 256,
                                   v[0], v[1], v[2]});
    }
    words_.insert(words_.end(), v.begin(), v.end());
    words_.push_back(kPrimListEnd);
    groups_.push_back(group);
  }
  // Both sides of a thin polygon.
  void twoSided(int32_t material, std::vector<int32_t> v) {
    const Vec a = dots_[v[0]], b = dots_[v[1]], c = dots_[v[2]];
    const Vec n = cross(c - b, a - b);
    face(material, v, Vec{a.x - n.x, a.y - n.y, a.z - n.z});
    face(material, v, Vec{a.x + n.x, a.y + n.y, a.z + n.z});
  }
  // An axis-aligned box; `faces` leaves out the sides not asked for (bit 0 -x, 1 +x, 2 -y, 3 +y,
  // 4 -z, 5 +z).
  void box(int32_t material, Vec low, Vec high, int faces = 0x3F) {
    int32_t d[8];
    for (int i = 0; i < 8; ++i)
      d[i] = addDot({(i & 1) ? high.x : low.x, (i & 2) ? high.y : low.y, (i & 4) ? high.z : low.z});
    const Vec inside = {(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
    const std::vector<int32_t> sides[6] = {{d[0], d[2], d[6], d[4]}, {d[1], d[3], d[7], d[5]},
                                           {d[0], d[1], d[5], d[4]}, {d[2], d[3], d[7], d[6]},
                                           {d[0], d[1], d[3], d[2]}, {d[4], d[5], d[7], d[6]}};
    for (int s = 0; s < 6; ++s)
      if (faces & (1 << s)) face(material, sides[s], inside);
  }
  void sprite(int32_t material, int32_t d, float width, float height) {
    int32_t w, h;
    std::memcpy(&w, &width, 4);
    std::memcpy(&h, &height, 4);
    words_.insert(words_.end(), {qv_Sprite, 1, material, w, h, d, kPrimListEnd});
    groups_.push_back(-1);
  }
  // Ends a sub-object: it holds the primitives made since the previous one.
  void subObject(const char* name, int32_t parent) { subs_.push_back({name, parent, primCount()}); }

  int32_t primCount() const { return static_cast<int32_t>(groups_.size()); }

  // The loaded shape to write (arrays from the C allocator; qv_ReleaseOldShape frees them).
  void into(qv_OldShape& shape) const {
    qv_InitOldShape(&shape);
    shape.dots = static_cast<qv_Dot*>(std::calloc(dots_.size() + 1, sizeof(qv_Dot)));
    for (size_t i = 0; i < dots_.size(); ++i) shape.dots[i] = qv_Dot{dots_[i].x, dots_[i].y, dots_[i].z, 0, 0};
    shape.dots[dots_.size()].x = kDotEndMarkerX;
    shape.prims = static_cast<qv_Prim*>(std::calloc(words_.size() + 1, sizeof(qv_Prim)));
    std::memcpy(shape.prims, words_.data(), words_.size() * sizeof(qv_Prim));
    shape.prims[words_.size()] = kPrimStreamEnd;
    bool smooth = false;
    for (int32_t g : groups_) smooth |= g != -1;
    if (smooth) {
      shape.primSmoothGroups = static_cast<int32_t*>(std::calloc(groups_.size(), sizeof(int32_t)));
      std::memcpy(shape.primSmoothGroups, groups_.data(), groups_.size() * sizeof(int32_t));
    }
    if (!subs_.empty()) {
      shape.subObjCount = static_cast<int32_t>(subs_.size());
      shape.subObjs = qv_AllocSubObjTab(shape.subObjCount);
      check(shape.subObjs != nullptr, "sub-object table");
      for (size_t i = 0; i < subs_.size(); ++i) {
        std::strncpy(shape.subObjs[i].name, subs_[i].name, kSubObjNameSize - 1);
        shape.subObjs[i].parent = subs_[i].parent;
        shape.subObjs[i].firstPrim = i == 0 ? 0 : subs_[i - 1].end;
        shape.subObjs[i].lastPrim = subs_[i].end - 1;
      }
    }
  }

 private:
  struct Sub {
    const char* name;
    int32_t parent;
    int32_t end;  // one past its last primitive
  };
  std::vector<Vec> dots_;
  std::vector<qv_Prim> words_;
  std::vector<int32_t> groups_;
  std::vector<Sub> subs_;
};

// A box of rock, 2 units on a side, standing on the ground.
Mesh box() {
  Mesh m;
  m.box(kRock, {-1, -1, 0}, {1, 1, 2});
  m.subObject("box", -1);
  return m;
}

// A marker post, 3 units high, with a flag at its top.
Mesh gatePost() {
  Mesh m;
  m.box(kMarker, {-0.15f, -0.15f, 0}, {0.15f, 0.15f, 3});
  m.subObject("post", -1);
  const int32_t a = m.addDot({0.15f, 0, 2.9f}), b = m.addDot({1.2f, 0, 2.85f});
  const int32_t c = m.addDot({1.2f, 0, 2.35f}), d = m.addDot({0.15f, 0, 2.3f});
  m.twoSided(kFlag, {a, b, c, d});
  m.subObject("flag", 0);
  return m;
}

// A fir tree: one sprite, 3 units wide and 6 high, centred 3 units above the ground.
Mesh tree(int32_t material) {
  Mesh m;
  m.sprite(material, m.addDot({0, 0, 3}), 3.0f, 6.0f);
  return m;
}

// A flat square of snow, 32 units on a side in 4 x 4 quads.
Mesh groundPatch() {
  Mesh m;
  int32_t grid[5][5];
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 5; ++i) grid[j][i] = m.addDot({-16.0f + 8 * i, -16.0f + 8 * j, 0});
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i)
      m.face(kSnow, {grid[j][i], grid[j][i + 1], grid[j + 1][i + 1], grid[j + 1][i]}, {0, 0, -1});
  m.subObject("ground", -1);
  return m;
}

// A sled-sized body (y forward): a tub with a smoothed hood, a seat, a windshield and two skis.
Mesh sled() {
  Mesh m;
  // The tub without its front side, which the hood closes.
  m.box(kSledPaint, {-0.5f, -1.2f, 0.2f}, {0.5f, 1.0f, 0.6f}, 0x3F & ~(1 << 3));
  const Vec tubCentre = {0, 0, 0.4f};
  const int32_t nose = m.addDot({0, 1.5f, 0.4f});
  const int32_t tl = m.addDot({-0.5f, 1.0f, 0.6f}), tr = m.addDot({0.5f, 1.0f, 0.6f});
  const int32_t br = m.addDot({0.5f, 1.0f, 0.2f}), bl = m.addDot({-0.5f, 1.0f, 0.2f});
  m.face(kSledPaint, {tl, tr, nose}, tubCentre, 0);
  m.face(kSledPaint, {tr, br, nose}, tubCentre, 0);
  m.face(kSledPaint, {br, bl, nose}, tubCentre, 0);
  m.face(kSledPaint, {bl, tl, nose}, tubCentre, 0);
  m.subObject("hull", -1);
  m.box(kRock, {-0.35f, -1.1f, 0.6f}, {0.35f, -0.3f, 0.85f}, 0x3F & ~(1 << 4));
  m.subObject("seat", 0);
  const int32_t w0 = m.addDot({-0.45f, 0.9f, 0.6f}), w1 = m.addDot({0.45f, 0.9f, 0.6f});
  const int32_t w2 = m.addDot({0.4f, 0.7f, 0.95f}), w3 = m.addDot({-0.4f, 0.7f, 0.95f});
  m.twoSided(kGlass, {w0, w1, w2, w3});
  m.subObject("windshield", 0);
  m.box(kIce, {-0.58f, -0.2f, 0}, {-0.42f, 1.6f, 0.06f});
  m.subObject("skiLeft", 0);
  m.box(kIce, {0.42f, -0.2f, 0}, {0.58f, 1.6f, 0.06f});
  m.subObject("skiRight", 0);
  return m;
}

std::vector<uint8_t> shapeData(const Mesh& mesh, uint32_t flags, const std::string& name) {
  qv_OldShape shape;
  mesh.into(shape);
  uint8_t* buffer = nullptr;
  int32_t size = 0;
  check(qv_MakeShapeData(&shape, &buffer, &size, flags), "writing " + name);
  std::vector<uint8_t> bytes(buffer, buffer + size);
  std::free(buffer);
  qv_ReleaseOldShape(&shape);
  return bytes;
}

const std::vector<uint8_t>* findFile(const tools::MergedArchiveWriter& archive, const char* folder, const char* name) {
  for (const auto& f : archive.folders())
    if (f.name == folder)
      for (const auto& file : f.files)
        if (file.name == name) return &file.data;
  return nullptr;
}

// The engine, started for the writer, with the common materials defined.
class WriterEngine {
 public:
  explicit WriterEngine(const tools::MergedArchiveWriter& archive) {
    gErrorProc = nullptr;
    qvu_InitMem(6, 16);
    qv_AppPrefsRecord prefs;
    qv_GetAppPrefs(&prefs);
    prefs.maxShapeDots = 30000;
    prefs.maxShapePrims = 10000;
    prefs.maxMaterials = 60000;
    prefs.maxTextures = 2050;
    prefs.collisionBufferSize = 0;
    check(qv_SetAppPrefs(&prefs), "preferences");
    qv_InitQARV();
    check(true, "engine start");
    const std::vector<uint8_t>* text = findFile(archive, kMaterialsFolder, "materials.txt");
    if (!text) fail("no materials.txt in commonmaterials");
    qv_MaterialRecord* records = nullptr;
    qvu_ParseMaterialsText(reinterpret_cast<const char*>(text->data()), static_cast<int32_t>(text->size()), &records);
    check(records != nullptr, "materials text");
    qvu_DefineTranslatedMaterials(records, 1);
    std::free(records);
    check(true, "materials");
  }
  ~WriterEngine() {
    qv_ClearError();
    qv_ExitQARV();
    qv_ExitMem();
  }
};

}  // namespace

SAMPLE_CONTENT(commonShapes, 25) {
  auto& archive = root.archive("data.mrg");
  WriterEngine engine(archive);
  // A slot named like the common texture, for the tree's composite material.
  const int16_t treeTexture = qv_GetNewTexture();
  check(treeTexture >= 0 && CopyTexName(treeTexture, "Tree"), "texture name");
  const int32_t treeMaterial = qv_InsertCompositeMaterial(kTreeSprite, treeTexture);
  check(treeMaterial >= 0, "tree material");

  archive.addFile(kFolder, "1.Box", shapeData(box(), kShapeDataCompressedDots, "1.Box"));
  archive.addFile(kFolder, "2.GatePost", shapeData(gatePost(), kShapeDataCompressedDots, "2.GatePost"));
  archive.addFile(kFolder, "3.Tree", shapeData(tree(treeMaterial), 0, "3.Tree"));
  archive.addFile(kFolder, "4.GroundPatch", shapeData(groundPatch(), 0, "4.GroundPatch"));
  archive.addFile(kFolder, "5.Sled", shapeData(sled(), kShapeDataCompressedDots, "5.Sled"));
}

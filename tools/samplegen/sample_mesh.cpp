/*
 * Collects dots and drawing primitives in a Mesh, turns them into an engine shape and returns that
 * shape as bytes. Faces go into one flat stream of 32-bit words with a parallel list of smoothing
 * groups, one entry per primitive; into() copies both into a shape and shapeData() has the engine
 * serialise it. WriterEngine starts and stops the engine around this work and defines the
 * materials. A material from textured() must be made before faces use it, because face() looks it
 * up in a shared set when it writes the words.
 */
#include "tools/samplegen/sample_mesh.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/data/material_table.h"
#include "engine/data/materials_text.h"
#include "engine/base/memory.h"
#include "engine/base/prefs.h"
#include "engine/data/texture_table.h"
#include "engine/data/asset_lists.h"
#include "engine/scene/prim.h"

namespace samplegen::mesh {

void fail(const std::string& what) {
  std::fprintf(stderr, "samplegen: %s (engine error %d)\n", what.c_str(), gErrorCode);
  std::exit(1);
}

// The engine's error code counts even when ok is true, so check(true, ...) after a call without a
// result still catches its failure.
void check(bool ok, const std::string& what) {
  if (!ok || gErrorCode != 0) fail(what);
}

std::set<int32_t>& texturedMaterials() {
  static std::set<int32_t> materials;
  return materials;
}

int32_t Mesh::addDot(Vec p) {
  dots_.push_back(p);
  return static_cast<int32_t>(dots_.size()) - 1;
}

// Needs at least three corners, the first three not in one line, since they alone give the normal.
// The corner order is reversed when that normal points towards `away`, so callers may list corners
// either way round and pass a point behind the face.
void Mesh::face(int32_t material, std::vector<int32_t> v, Vec away, int32_t group) {
  const Vec a = dots_[static_cast<size_t>(v[0])], b = dots_[static_cast<size_t>(v[1])],
            c = dots_[static_cast<size_t>(v[2])];
  const Vec n = cross(c - b, a - b);
  const Vec centre = {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
  if (dot(n, centre - away) < 0) std::vector<int32_t>(v.rbegin(), v.rend()).swap(v);
  if (gridTriangles_ || (trianglesOnly_ && v.size() > 3)) {
    // Each corner keeps the texture corner it would have in a quad: (0, 0), (256, 0), (256, 256), (0, 256).
    static constexpr int32_t kU[4] = {0, 256, 256, 0}, kV[4] = {0, 0, 256, 256};
    const bool textured = texturedMaterials().count(material) != 0;
    // Splits the face into a fan around v[0]: a quad gives (0, 1, 2) and (0, 2, 3), and n corners
    // give n - 2 primitives. Each takes its own group entry, which keeps groups_ in step with the
    // primitives.
    for (size_t k = 1; k + 1 < v.size(); ++k) {
      const size_t b = k % 4, c = (k + 1) % 4;
      if (gridTriangles_) {
        words_.insert(words_.end(), {qv_TexPoly, 3, material, kU[0], kU[b], kU[c], kV[0], kV[b], kV[c],
                                     textured ? v[0] : -1, textured ? v[k] : -1, textured ? v[k + 1] : -1});
      } else {
        words_.insert(words_.end(), {qv_TexTri, 3, material, kU[0], kU[b], kU[c], kV[0], kV[b], kV[c]});
      }
      words_.insert(words_.end(), {v[0], v[k], v[k + 1], kPrimListEnd});
      groups_.push_back(group);
    }
    return;
  }
  if (v.size() == 3) {
    words_.insert(words_.end(), {qv_TexTri, 3, material, 0, 256, 256, 0, 0, 256});
  } else {
    // One primitive holds all the corners, but only the first three carry texture coordinates.
    // Their dot numbers follow for a textured material, or -1 three times for a plain one.
    const bool textured = texturedMaterials().count(material) != 0;
    words_.insert(words_.end(), {qv_TexPoly, static_cast<int32_t>(v.size()), material, 0, 256, 256, 0, 0, 256,
                                 textured ? v[0] : -1, textured ? v[1] : -1, textured ? v[2] : -1});
  }
  words_.insert(words_.end(), v.begin(), v.end());
  words_.push_back(kPrimListEnd);
  groups_.push_back(group);
}

void Mesh::mappedTriangle(int32_t material, std::vector<int32_t> v, std::vector<std::pair<int32_t, int32_t>> uv,
                          Vec away) {
  const Vec a = dots_[static_cast<size_t>(v[0])], b = dots_[static_cast<size_t>(v[1])],
            c = dots_[static_cast<size_t>(v[2])];
  const Vec n = cross(c - b, a - b);
  const Vec centre = {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
  // Swapping the last two corners turns the triangle round; their texture coordinates must move
  // with them or the picture would be skewed.
  if (dot(n, centre - away) < 0) {
    std::swap(v[1], v[2]);
    std::swap(uv[1], uv[2]);
  }
  words_.insert(words_.end(), {qv_TexPoly, 3, material, uv[0].first, uv[1].first, uv[2].first, uv[0].second,
                               uv[1].second, uv[2].second, v[0], v[1], v[2]});
  words_.insert(words_.end(), {v[0], v[1], v[2], kPrimListEnd});
  groups_.push_back(-1);
}

void Mesh::twoSided(int32_t material, const std::vector<int32_t>& v) {
  const Vec a = dots_[static_cast<size_t>(v[0])], b = dots_[static_cast<size_t>(v[1])],
            c = dots_[static_cast<size_t>(v[2])];
  const Vec n = cross(c - b, a - b);
  // The first three corners lie in the face's plane, so only the n term counts: a - n keeps the
  // given order and a + n reverses it, giving one face for each side.
  face(material, v, a - n);
  face(material, v, a + n);
}

// Draws the outline once in the x-z plane and once in the y-z plane, so the two copies cross on
// the z axis. Each plane gets its own dots.
void Mesh::crossedCutOuts(int32_t material, const std::vector<std::pair<float, float>>& outline) {
  for (int plane = 0; plane < 2; ++plane) {
    std::vector<int32_t> v;
    for (const auto& [across, height] : outline) v.push_back(addDot(plane == 0 ? Vec{across, 0, height} : Vec{0, across, height}));
    twoSided(material, v);
  }
}

void Mesh::box(int32_t material, Vec low, Vec high, int faces) {
  int32_t d[8];
  for (int i = 0; i < 8; ++i) {
    // The bits of i choose the corner: 1 for high x, 2 for high y, 4 for high z, so d[5] is high
    // x, low y, high z.
    d[i] = addDot({(i & 1) ? high.x : low.x, (i & 2) ? high.y : low.y, (i & 4) ? high.z : low.z});
  }
  const Vec inside = {(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
  const std::vector<int32_t> sides[6] = {{d[0], d[2], d[6], d[4]}, {d[1], d[3], d[7], d[5]},
                                         {d[0], d[1], d[5], d[4]}, {d[2], d[3], d[7], d[6]},
                                         {d[0], d[1], d[3], d[2]}, {d[4], d[5], d[7], d[6]}};
  for (int s = 0; s < 6; ++s) {
    // Bits 0 to 5 of `faces` stand for low x, high x, low y, high y, low z and high z; 0x1F leaves
    // off the high z side. All eight dots are added whatever the mask.
    if (faces & (1 << s)) face(material, sides[s], inside);
  }
}

void Mesh::cone(int32_t material, float x, float y, float z0, float z1, float r, int sides) {
  const int32_t tip = addDot({x, y, z1});
  std::vector<int32_t> ring;
  for (int i = 0; i < sides; ++i) {
    const double a = 2 * M_PI * i / sides;
    ring.push_back(addDot({x + r * static_cast<float>(std::cos(a)), y + r * static_cast<float>(std::sin(a)), z0}));
  }
  const Vec axis = {x, y, (z0 + z1) / 2};
  for (int i = 0; i < sides; ++i) {
    face(material, {ring[static_cast<size_t>(i)], ring[static_cast<size_t>((i + 1) % sides)], tip}, axis);
  }
  // The base is a single face of `sides` corners, turned away from the tip.
  face(material, ring, {x, y, z1});
}

void Mesh::sprite(int32_t material, int32_t d, float width, float height) {
  int32_t w, h;
  // The stream holds integers, so the floats' bit patterns are copied, not their values converted.
  std::memcpy(&w, &width, 4);
  std::memcpy(&h, &height, 4);
  words_.insert(words_.end(), {qv_Sprite, 1, material, w, h, d, kPrimListEnd});
  groups_.push_back(-1);
}

// Call this after adding the sub-object's primitives: it closes the range begun by the previous
// call. Only the name's pointer is kept, so the string must last until into() has run.
void Mesh::subObject(const char* name, int32_t parent) { subs_.push_back({name, parent, primCount()}); }

void Mesh::into(qv_OldShape& shape) const {
  // Overwrites the shape without releasing what it held; the new arrays belong to the caller, who
  // frees them with qv_ReleaseOldShape.
  shape = qv_OldShape{};
  qv_InitOldShape(&shape);
  shape.group = classWord_;  // the class word
  shape.dots = static_cast<qv_Dot*>(std::calloc(dots_.size() + 1, sizeof(qv_Dot)));
  for (size_t i = 0; i < dots_.size(); ++i) shape.dots[i] = qv_Dot{dots_[i].x, dots_[i].y, dots_[i].z, 0, 0};
  shape.dots[dots_.size()].x = kDotEndMarkerX;
  shape.prims = static_cast<qv_Prim*>(std::calloc(words_.size() + 1, sizeof(qv_Prim)));
  std::memcpy(shape.prims, words_.data(), words_.size() * sizeof(qv_Prim));
  shape.prims[words_.size()] = kPrimStreamEnd;
  // The group array is made only if some face has a group other than -1.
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
      // Ends of 6 and 10 give the ranges 0 to 5 and 6 to 9, with no gap between them.
      shape.subObjs[i].firstPrim = i == 0 ? 0 : subs_[i - 1].end;
      shape.subObjs[i].lastPrim = subs_[i].end - 1;
    }
  }
}

std::vector<uint8_t> shapeData(const Mesh& mesh, const std::string& name, uint32_t flags) {
  qv_OldShape shape;
  mesh.into(shape);
  uint8_t* buffer = nullptr;
  int32_t size = 0;
  check(qv_MakeShapeData(&shape, &buffer, &size, flags), "writing shape " + name);
  std::vector<uint8_t> bytes(buffer, buffer + size);
  std::free(buffer);
  qv_ReleaseOldShape(&shape);
  return bytes;
}

WriterEngine::WriterEngine(const tools::MergedArchiveWriter& data) {
  gErrorProc = nullptr;
  qvu_InitMem(6, 16);
  // Reads the current preferences first, so that fields not set here keep their values, and stores
  // them before the engine starts.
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
  const std::vector<uint8_t>* text = nullptr;
  for (const auto& folder : data.folders()) {
    if (folder.name != "commonmaterials") continue;
    for (const auto& file : folder.files) {
      if (file.name == "materials.txt") text = &file.data;
    }
  }
  if (text == nullptr) fail("no materials.txt in commonmaterials");
  qv_MaterialRecord* records = nullptr;
  qvu_ParseMaterialsText(reinterpret_cast<const char*>(text->data()), static_cast<int32_t>(text->size()), &records);
  check(records != nullptr, "materials text");
  qvu_DefineTranslatedMaterials(records, 1);
  std::free(records);
  check(true, "materials");
}

WriterEngine::~WriterEngine() {
  // The composites are numbers of this engine's material table: the next engine starts afresh.
  texturedMaterials().clear();
  qv_ClearError();
  qv_ExitQARV();
  qv_ExitMem();
}

int32_t WriterEngine::textured(int32_t material, const char* textureName) {
  // An existing texture of this name is reused; a negative number means there is none yet, and a
  // new entry is named.
  int16_t texture = qv_GetTextureIDFromName(textureName);
  if (texture < 0) {
    texture = qv_GetNewTexture();
    check(texture >= 0 && CopyTexName(texture, textureName), std::string("texture name ") + textureName);
  }
  const int32_t composite = qv_InsertCompositeMaterial(material, texture);
  check(composite >= 0, std::string("composite material ") + textureName);
  texturedMaterials().insert(composite);
  return composite;
}

Mesh gridBox(int32_t material, Vec low, Vec high, const char* name) {
  Mesh m;
  // Must be set before box(), as face() reads it for each side; every side then becomes two
  // triangles, and the sub-object named last covers them all.
  m.gridTriangles(true);
  m.box(material, low, high);
  m.subObject(name);
  return m;
}

// Writes position, two zero angles, firstAngle and the scale three times: 10, 20, 5, 90, 1 gives
// "10.0 20.0 5.0 0.0 0.0 90.0 1.00 1.00 1.00" and a CR LF.
std::string placementLine(float x, float y, float z, float firstAngle, float scale) {
  char line[160];
  std::snprintf(line, sizeof line, "%.1f %.1f %.1f 0.0 0.0 %.1f %.2f %.2f %.2f\r\n", x, y, z, firstAngle, scale, scale,
                scale);
  return line;
}

}  // namespace samplegen::mesh

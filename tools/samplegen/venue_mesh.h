// Meshes of the sample venue and the engine started to write them as shape data.
//
// A mesh is built in world coordinates (x, y on the ground, z up) from faces whose front side is
// chosen by a point they face away from, then turned into a loaded shape and written by the engine's
// own shape data writer. The writer looks the materials up, so the common materials text is defined
// first; a textured face uses the composite of a common material and a texture slot named like the
// venue texture it shows, so that the shape data carries that name.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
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
#include "engine/scene/shape_io.h"
#include "tools/mrg/merged_archive_writer.h"

namespace samplegen::venue {

[[noreturn]] inline void fail(const std::string& what) {
  std::fprintf(stderr, "samplegen: venue: %s (engine error %d)\n", what.c_str(), gErrorCode);
  std::exit(1);
}
inline void check(bool ok, const std::string& what) {
  if (!ok || gErrorCode != 0) fail(what);
}

struct Vec {
  float x, y, z;
};
inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The composite (textured) materials made by WriterEngine::textured. Untextured polygons carry no
// reference dots (-1): only a textured polygon's are its own dots.
inline std::set<int32_t>& texturedMaterials() {
  static std::set<int32_t> materials;
  return materials;
}

class Mesh {
 public:
  int32_t addDot(Vec p) {
    dots_.push_back(p);
    return static_cast<int32_t>(dots_.size()) - 1;
  }
  // A triangle or polygon whose front faces away from `away` (turned round when it does not).
  void face(int32_t material, std::vector<int32_t> v, Vec away) {
    const Vec a = dots_[static_cast<size_t>(v[0])], b = dots_[static_cast<size_t>(v[1])],
              c = dots_[static_cast<size_t>(v[2])];
    const Vec n = cross(c - b, a - b);
    const Vec centre = {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
    if (dot(n, centre - away) < 0) std::vector<int32_t>(v.rbegin(), v.rend()).swap(v);
    if (v.size() == 3) {
      words_.insert(words_.end(), {qv_TexTri, 3, material, 0, 256, 256, 0, 0, 256});
    } else {
      const bool textured = texturedMaterials().count(material) != 0;
      words_.insert(words_.end(), {qv_TexPoly, static_cast<int32_t>(v.size()), material, 0, 256, 256, 0, 0, 256,
                                   textured ? v[0] : -1, textured ? v[1] : -1, textured ? v[2] : -1});
    }
    words_.insert(words_.end(), v.begin(), v.end());
    words_.push_back(kPrimListEnd);
    ++prims_;
  }
  // An axis-aligned box.
  void box(int32_t material, Vec low, Vec high) {
    int32_t d[8];
    for (int i = 0; i < 8; ++i) {
      d[i] = addDot({(i & 1) ? high.x : low.x, (i & 2) ? high.y : low.y, (i & 4) ? high.z : low.z});
    }
    const Vec inside = {(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
    const std::vector<int32_t> sides[6] = {{d[0], d[2], d[6], d[4]}, {d[1], d[3], d[7], d[5]},
                                           {d[0], d[1], d[5], d[4]}, {d[2], d[3], d[7], d[6]},
                                           {d[0], d[1], d[3], d[2]}, {d[4], d[5], d[7], d[6]}};
    for (const auto& side : sides) face(material, side, inside);
  }
  // A cone of `sides` faces around (x, y) from z0 (radius r) to its tip at z1.
  void cone(int32_t material, float x, float y, float z0, float z1, float r, int sides) {
    const int32_t tip = addDot({x, y, z1});
    std::vector<int32_t> ring;
    for (int i = 0; i < sides; ++i) {
      const double a = 2 * M_PI * i / sides;
      ring.push_back(addDot({x + r * static_cast<float>(std::cos(a)), y + r * static_cast<float>(std::sin(a)), z0}));
    }
    const Vec axis = {x, y, (z0 + z1) / 2};
    for (int i = 0; i < sides; ++i) face(material, {ring[static_cast<size_t>(i)], ring[static_cast<size_t>((i + 1) % sides)], tip}, axis);
    face(material, std::vector<int32_t>(ring.begin(), ring.end()), {x, y, z1});
  }
  // Ends a sub-object: it holds the primitives made since the previous one.
  void subObject(const char* name) { subs_.push_back({name, prims_}); }

  // The loaded shape to write (arrays from the C allocator; qv_ReleaseOldShape frees them).
  void into(qv_OldShape& shape) const {
    shape = qv_OldShape{};
    qv_InitOldShape(&shape);
    shape.group = 0;  // the class word: an ordinary object
    shape.dots = static_cast<qv_Dot*>(std::calloc(dots_.size() + 1, sizeof(qv_Dot)));
    for (size_t i = 0; i < dots_.size(); ++i) shape.dots[i] = qv_Dot{dots_[i].x, dots_[i].y, dots_[i].z, 0, 0};
    shape.dots[dots_.size()].x = kDotEndMarkerX;
    shape.prims = static_cast<qv_Prim*>(std::calloc(words_.size() + 1, sizeof(qv_Prim)));
    std::memcpy(shape.prims, words_.data(), words_.size() * sizeof(qv_Prim));
    shape.prims[words_.size()] = kPrimStreamEnd;
    if (!subs_.empty()) {
      shape.subObjCount = static_cast<int32_t>(subs_.size());
      shape.subObjs = qv_AllocSubObjTab(shape.subObjCount);
      check(shape.subObjs != nullptr, "sub-object table");
      for (size_t i = 0; i < subs_.size(); ++i) {
        std::strncpy(shape.subObjs[i].name, subs_[i].name, kSubObjNameSize - 1);
        shape.subObjs[i].parent = -1;
        shape.subObjs[i].firstPrim = i == 0 ? 0 : subs_[i - 1].end;
        shape.subObjs[i].lastPrim = subs_[i].end - 1;
      }
    }
  }

 private:
  struct Sub {
    const char* name;
    int32_t end;
  };
  std::vector<Vec> dots_;
  std::vector<qv_Prim> words_;
  std::vector<Sub> subs_;
  int32_t prims_ = 0;
};

inline std::vector<uint8_t> shapeData(const Mesh& mesh, const std::string& name) {
  qv_OldShape shape;
  mesh.into(shape);
  uint8_t* buffer = nullptr;
  int32_t size = 0;
  check(qv_MakeShapeData(&shape, &buffer, &size, kShapeDataCompressedDots), "writing " + name);
  std::vector<uint8_t> bytes(buffer, buffer + size);
  std::free(buffer);
  qv_ReleaseOldShape(&shape);
  return bytes;
}

// The engine, started for the writer, with the common materials of "data.mrg" defined.
class WriterEngine {
 public:
  explicit WriterEngine(const tools::MergedArchiveWriter& data) {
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
  ~WriterEngine() {
    qv_ClearError();
    qv_ExitQARV();
    qv_ExitMem();
  }
  WriterEngine(const WriterEngine&) = delete;
  WriterEngine& operator=(const WriterEngine&) = delete;

  // The composite of a common material with a texture slot of that name (claimed once).
  int32_t textured(int32_t material, const char* textureName) {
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
};

}  // namespace samplegen::venue

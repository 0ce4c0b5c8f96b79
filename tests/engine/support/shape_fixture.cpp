/*
 * Provides the engine start and stop, a plain white material, and builders for dot arrays and
 * primitive streams that shape tests and other fixtures share. StreamBuilder appends words
 * primitive by primitive, build closes the stream, and createShape hands the arrays to the engine.
 * primsOf goes the other way and splits a stream into one vector per primitive for comparison.
 */
#include "tests/engine/support/shape_fixture.h"

#include <cstring>

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/data/material_table.h"
#include "engine/base/prefs.h"
#include "engine/data/texture_table.h"
#include "engine/scene/prim.h"

namespace shape_test {

void startEngine(int16_t rendererKind, int32_t maxShapeDots, int32_t maxShapePrims) {
  qv_AppPrefsRecord prefs;
  prefs.rendererKind = rendererKind;
  prefs.maxShapeDots = maxShapeDots;
  prefs.maxShapePrims = maxShapePrims;
  prefs.collisionBufferSize = 0;
  ASSERT_TRUE(qv_SetAppPrefs(&prefs));
  qv_InitQARV();
  ASSERT_EQ(gErrorCode, 0);
  // Clears the tables so that tests can claim fixed material and texture ids themselves.
  qv_ReleaseAllMaterials();
  qv_ReleaseAllTextures();
  ASSERT_EQ(gErrorCode, 0);
}

void defineMaterial(int32_t id, int16_t texture) {
  if (texture >= 0 && !qv_IsTextureActive(texture)) {
    ASSERT_TRUE(qv_NewTexture(texture));
  }
  const uint8_t white[4] = {255, 255, 255, 255};
  ASSERT_TRUE(qv_NewMaterial(id));
  ASSERT_TRUE(qv_DefineMaterial(id, texture, white, white, white, white, "shape test"));
}

void stopEngine() {
  if (qv_IsInitialized()) qv_ExitQARV();
  qv_ResetAppPrefs();
}

void ShapeTest::SetUp() {
  qv_ClearError();
  startEngine(rendererKind());
}

void ShapeTest::TearDown() {
  qv_ClearError();
  stopEngine();
  qv_ClearError();
}

std::vector<qv_Dot> makeDots(std::initializer_list<std::initializer_list<float>> points) {
  std::vector<qv_Dot> dots;
  for (const auto& p : points) {
    auto it = p.begin();
    // Each point must have at least three values; further ones are ignored.
    qv_Dot d{it[0], it[1], it[2], 0.0f, 0.0f};
    dots.push_back(d);
  }
  dots.push_back(qv_Dot{kDotEndMarkerX, 0.0f, 0.0f, 0.0f, 0.0f});
  return dots;
}

// The count word comes from `vertices` alone, so u and v must have the same length or the words
// after them are read at the wrong place. Three vertices give 3 + 3 + 3 + 3 + 1 = 13 words.
StreamBuilder& StreamBuilder::texTri(int32_t material, std::initializer_list<int32_t> vertices,
                                     std::initializer_list<int32_t> u,
                                     std::initializer_list<int32_t> v) {
  words_.push_back(qv_TexTri);
  words_.push_back(static_cast<int32_t>(vertices.size()));
  words_.push_back(material);
  words_.insert(words_.end(), u.begin(), u.end());
  words_.insert(words_.end(), v.begin(), v.end());
  words_.insert(words_.end(), vertices.begin(), vertices.end());
  words_.push_back(kPrimListEnd);
  return *this;
}

StreamBuilder& StreamBuilder::texPoly(int32_t material, std::initializer_list<int32_t> vertices,
                                      std::initializer_list<int32_t> u,
                                      std::initializer_list<int32_t> v,
                                      std::vector<int32_t> references) {
  // Without explicit references the first three vertices serve, so {5, 6, 7, 8} gives 5, 6, 7.
  // This needs at least three vertices.
  if (references.empty()) references.assign(vertices.begin(), vertices.begin() + 3);
  words_.push_back(qv_TexPoly);
  words_.push_back(static_cast<int32_t>(vertices.size()));
  words_.push_back(material);
  words_.insert(words_.end(), u.begin(), u.end());
  words_.insert(words_.end(), v.begin(), v.end());
  words_.insert(words_.end(), references.begin(), references.end());
  words_.insert(words_.end(), vertices.begin(), vertices.end());
  words_.push_back(kPrimListEnd);
  return *this;
}

StreamBuilder& StreamBuilder::sprite(int32_t material, int32_t dot, float width, float height) {
  int32_t w, h;
  // The stream holds only integers, so the sizes are stored as the bit patterns of the floats and
  // not converted.
  std::memcpy(&w, &width, 4);
  std::memcpy(&h, &height, 4);
  words_.insert(words_.end(), {qv_Sprite, 1, material, w, h, dot, kPrimListEnd});
  return *this;
}

// Adds the words unchecked and without a list end, which lets a test write malformed primitives.
StreamBuilder& StreamBuilder::raw(std::initializer_list<int32_t> words) {
  words_.insert(words_.end(), words.begin(), words.end());
  return *this;
}

std::vector<qv_Prim> StreamBuilder::build() const {
  // Works on a copy, so the builder can be extended and built again without an end marker in the
  // middle.
  std::vector<qv_Prim> out = words_;
  out.push_back(kPrimStreamEnd);
  return out;
}

bool createShape(qv_Shape* shape, std::vector<qv_Dot>& dots, std::vector<qv_Prim>& prims,
                 uint8_t flags, qv_SmoothNormal* normals) {
  std::memset(shape, 0, sizeof(*shape));
  qv_InitShape(shape);
  // Added to the defaults from qv_InitShape, not put in their place.
  shape->flags |= flags;
  // The shape is given pointers into the caller's vectors, so they should outlive it and not be
  // resized meanwhile.
  shape->dots = dots.data();
  shape->prims = prims.data();
  shape->smoothNormals = normals;
  return qv_NewShapeExt(shape);
}

std::vector<std::vector<int32_t>> primsOf(const qv_Prim* stream) {
  std::vector<std::vector<int32_t>> out;
  const qv_Prim* p = stream;
  while (*p != kPrimStreamEnd) {
    std::vector<int32_t> prim;
    // The header is copied by length and not by searching for the end value, since a header word
    // may equal kPrimListEnd. Only the vertex list after it is scanned, so the stream must be
    // properly terminated.
    const int32_t header = primHeaderLength(p[0]);
    for (int32_t i = 0; i < header; ++i) prim.push_back(p[i]);
    const qv_Prim* list = p + header;
    while (*list != kPrimListEnd) prim.push_back(*list++);
    out.push_back(prim);
    p = list + 1;
  }
  return out;
}

}  // namespace shape_test

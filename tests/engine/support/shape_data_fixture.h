// A started engine for the shape data and split tests: the game's shape limits, the test back end in
// the place of both renderer kinds, two named textures and a few materials; builders of loaded shapes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/data/material_table.h"
#include "engine/base/prefs.h"
#include "engine/data/texture_table.h"
#include "engine/scene/renderer_dispatch.h"
#include "engine/testkit/test_back_end.h"
#include "engine/scene/loaded_shape.h"
#include "engine/scene/prim.h"
#include "engine/scene/shape_io.h"
#include "tests/doubles/game_doubles.h"
#include "tests/engine/support/texture_fixture.h"

namespace shape_data_testing {

// Materials the fixture defines.
inline constexpr int32_t kPaint = 1;   // textured form without a texture
inline constexpr int32_t kWood = 2;    // textured form with texture "Bark"
inline constexpr int32_t kColour = 3;  // a colour material

class ShapeDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_doubles::resetGameDoubles();
    qv_ResetAppPrefs();
    qv_AppPrefs.maxTextures = 16;
    qv_AppPrefs.maxMaterials = 64;
    qv_AppPrefs.maxShapeDots = 30000;
    qv_AppPrefs.maxShapePrims = 10000;
    qv_AppPrefs.collisionBufferSize = 0;
    qv_AppPrefs.rendererKind = qv_kRendererOpenGL;
    qv_UseTestBackEnd(qv_kRendererSoftware);
    qv_UseTestBackEnd(qv_kRendererOpenGL);
    qv_InitQARV();
    ASSERT_EQ(gErrorCode, 0);
    bark = newTexture("Bark");
    leaf = newTexture("Leaf");
    ASSERT_GE(bark, 0);
    ASSERT_GE(leaf, 0);
    const uint8_t white[4] = {255, 255, 255, 255}, grey[4] = {128, 128, 128, 255};
    ASSERT_TRUE(qv_NewMaterial(kPaint) && qv_DefineMaterial(kPaint, -1, white, grey, white, grey, "Paint"));
    ASSERT_TRUE(qv_NewMaterial(kWood) && qv_DefineMaterial(kWood, bark, white, white, grey, grey, "Wood"));
    ASSERT_TRUE(qv_NewMaterial(kColour) && qv_DefineColorMaterial(kColour, grey, grey, grey, grey, "Grey"));
    std::memset(&loaded, 0, sizeof loaded);
    qv_InitOldShape(&loaded);
  }
  void TearDown() override {
    qv_ClearError();
    gErrorProc = nullptr;
    qv_ReleaseOldShape(&loaded);
    if (table) qv_ReleaseSplitShapesTab(table, tableCount);
    for (uint8_t* b : buffers) std::free(b);
    qv_ClearError();
    if (qv_IsInitialized()) qv_ExitQARV();
    qv_SetBackEndProcs(qv_kRendererSoftware, nullptr);
    qv_SetBackEndProcs(qv_kRendererOpenGL, nullptr);
    qv_ResetAppPrefs();
    game_doubles::resetGameDoubles();
  }

  int16_t newTexture(const char* name) {
    const int16_t id = qv_GetNewTexture();
    texture_testing::Picture8 picture(8, 8, 4);
    if (id < 0 || !qv_DefineTexture(id, picture.pixels.data(), 8, 8, 8, 8, picture.palette.data(),
                                    picture.colourCount, name, qv_TexModeNormal))
      return -1;
    return id;
  }

  // Reads bytes into `loaded` (released first).
  const uint8_t* read(const std::vector<uint8_t>& bytes) {
    qv_ReleaseOldShape(&loaded);
    return MakeShapeFromData(&loaded, bytes.data(), static_cast<int32_t>(bytes.size()));
  }
  // Writes a loaded shape; the buffer is freed at the end of the test.
  std::vector<uint8_t> write(qv_OldShape& shape, uint32_t flags, const void* custom = nullptr, int32_t customLength = 0) {
    uint8_t* buffer = nullptr;
    int32_t size = 0;
    EXPECT_TRUE(MakeDataFromShape(&shape, &buffer, &size, flags, custom, customLength)) << gErrorCode;
    if (!buffer) return {};
    buffers.push_back(buffer);
    return std::vector<uint8_t>(buffer, buffer + size);
  }
  bool split() {
    if (table) qv_ReleaseSplitShapesTab(table, tableCount);
    table = nullptr;
    tableCount = 0;
    return qv_SplitShapeSubObjects(&loaded, &table, &tableCount);
  }

  // The base material and texture of a material.
  std::pair<int32_t, int16_t> materialOf(int32_t id) {
    qv_MaterialInfo info{};
    EXPECT_TRUE(qv_GetMaterialInfo(id, &info));
    return {info.baseMaterial, info.texture};
  }

  int16_t bark = -1;
  int16_t leaf = -1;
  qv_OldShape loaded;
  qv_SplitShape* table = nullptr;
  int32_t tableCount = 0;
  std::vector<uint8_t*> buffers;
};

// An error procedure that lets every recoverable report continue, and the codes it saw.
inline std::vector<int16_t>& seenCodes() {
  static std::vector<int16_t> codes;
  return codes;
}
inline void continueAll(qv_ErrorRecord* record) {
  seenCodes().push_back(record->code);
  record->continueAnswer = 1;
}

// A loaded shape built by hand in malloc'd arrays (so qv_ReleaseOldShape frees it).
struct ShapeBuilder {
  std::vector<qv_Dot> dots;
  std::vector<qv_Prim> prims;
  std::vector<int32_t> groups;  // one per primitive; empty for none
  struct Sub {
    std::string name;
    int32_t parent;
    int32_t firstPrim, lastPrim;
  };
  std::vector<Sub> subs;

  ShapeBuilder& dot(float x, float y, float z) {
    dots.push_back(qv_Dot{x, y, z, 0.0f, 0.0f});
    return *this;
  }
  ShapeBuilder& tri(int32_t material, int32_t a, int32_t b, int32_t c, int32_t group = -1) {
    prims.insert(prims.end(), {qv_TexTri, 3, material, 0, 256, 0, 0, 0, 256, a, b, c, kPrimListEnd});
    groups.push_back(group);
    return *this;
  }
  ShapeBuilder& quad(int32_t material, int32_t a, int32_t b, int32_t c, int32_t d) {
    prims.insert(prims.end(), {qv_TexPoly, 4, material, 0, 256, 256, 0, 0, 256, a, b, c, a, b, c, d, kPrimListEnd});
    groups.push_back(-1);
    return *this;
  }
  ShapeBuilder& sprite(int32_t material, int32_t d, float width, float height) {
    int32_t w, h;
    std::memcpy(&w, &width, 4);
    std::memcpy(&h, &height, 4);
    prims.insert(prims.end(), {qv_Sprite, 1, material, w, h, d, kPrimListEnd});
    groups.push_back(-1);
    return *this;
  }
  ShapeBuilder& sub(const std::string& name, int32_t parent, int32_t first, int32_t last) {
    subs.push_back({name, parent, first, last});
    return *this;
  }

  template <typename T>
  static T* copyOf(const std::vector<T>& v, size_t extra = 0) {
    T* out = static_cast<T*>(std::calloc(v.size() + extra + 1, sizeof(T)));
    if (!v.empty()) std::memcpy(out, v.data(), v.size() * sizeof(T));
    return out;
  }

  // Fills an initialised loaded shape (its arrays become the shape's).
  void into(qv_OldShape& shape, bool withGroups = true) const {
    std::vector<qv_Dot> d = dots;
    d.push_back(qv_Dot{kDotEndMarkerX, 0, 0, 0, 0});
    std::vector<qv_Prim> p = prims;
    p.push_back(kPrimStreamEnd);
    shape.dots = copyOf(d);
    shape.prims = copyOf(p);
    shape.dotCount = static_cast<int32_t>(dots.size());
    int32_t count = 0, words = 0;
    qv_CountPrimitives(shape.prims, &count, &words, nullptr);
    shape.primCount = count;
    shape.primWords = words;
    bool anyGroup = false;
    for (int32_t g : groups) anyGroup |= g != -1;
    if (withGroups && anyGroup) shape.primSmoothGroups = copyOf(groups);
    if (!subs.empty()) {
      shape.subObjs = qv_AllocSubObjTab(static_cast<int32_t>(subs.size()));
      shape.subObjCount = static_cast<int32_t>(subs.size());
      for (size_t i = 0; i < subs.size(); ++i) {
        qv_SubObj& s = shape.subObjs[i];
        std::strncpy(s.name, subs[i].name.c_str(), kSubObjNameSize - 1);
        s.parent = subs[i].parent;
        s.firstPrim = subs[i].firstPrim;
        s.lastPrim = subs[i].lastPrim;
      }
    }
  }
};

// A body of three sub-objects: "body" (a quad and two smoothed triangles), "ski" (parent body; a
// triangle drawn with a composite of Paint and "Bark" and a quad with a composite of Wood and
// "Leaf") and "seat" (parent ski). Key tracks on ski and seat; every placement field set.
inline void buildAnimatedBody(qv_OldShape& shape, int16_t bark, int16_t leaf) {
  const int32_t barkPaint = qv_InsertCompositeMaterial(kPaint, bark);
  const int32_t leafWood = qv_InsertCompositeMaterial(kWood, leaf);
  ASSERT_GE(barkPaint, 0);
  ASSERT_GE(leafWood, 0);
  ASSERT_NE(barkPaint, leafWood);
  ShapeBuilder b;
  b.dot(-1.25f, -2.5f, 0).dot(1.25f, -2.5f, 0).dot(1.25f, 2.5f, 0).dot(-1.25f, 2.5f, 0);
  b.dot(0, 0, 0.8f).dot(-1.5f, -3, -0.25f).dot(-1.5f, 3, -0.25f).dot(-1.2f, 3.1f, -0.1f).dot(0.3f, 0.2f, 1.1f);
  b.quad(kColour, 0, 1, 2, 3).tri(kPaint, 0, 1, 4, 0).tri(kPaint, 1, 2, 4, 1);
  b.tri(barkPaint, 5, 6, 7, 2).quad(leafWood, 5, 6, 7, 8);
  b.tri(kWood, 4, 8, 2);
  b.sub("body", -1, 0, 2).sub("ski", 0, 3, 4).sub("seat", 1, 5, 5);
  b.into(shape);
  shape.pos = qv_Pos{5.5f, -6.0f, 7.25f, {0x1000, 0x2000, 0xF000}};
  shape.group = 0x1234;
  shape.attrBit0 = 0;
  shape.attrBit1 = 1;
  shape.attrExplodable = 1;
  shape.attrCull = 0;
  const float offset[3] = {1, 2, 3}, scale[3] = {2, 2, 0.5f};
  std::memcpy(shape.offset, offset, sizeof offset);
  std::memcpy(shape.scale, scale, sizeof scale);
  qv_SubObj& ski = shape.subObjs[1];
  ASSERT_TRUE(CheckAllocKeyFrameSequence(&ski));
  ski.keyFrames->posCount = 2;
  ski.keyFrames->posKeys = static_cast<qv_PosKeyFrame*>(std::calloc(3, sizeof(qv_PosKeyFrame)));
  ski.keyFrames->posKeys[0] = {0.0f, 0, 0, 0};
  ski.keyFrames->posKeys[1] = {4.0f, 1, -2, 0.5f};
  ski.keyFrames->rotCount = 2;
  ski.keyFrames->rotKeys = static_cast<qv_RotKeyFrame*>(std::calloc(3, sizeof(qv_RotKeyFrame)));
  ski.keyFrames->rotKeys[0] = {0.0f, {0, 0, 0}};
  ski.keyFrames->rotKeys[1] = {6.0f, {0x4000, 0x100, 0xFF00}};
  qv_SubObj& seat = shape.subObjs[2];
  ASSERT_TRUE(CheckAllocKeyFrameSequence(&seat));
  seat.keyFrames->scaleCount = 1;
  seat.keyFrames->scaleKeys = static_cast<qv_PosKeyFrame*>(std::calloc(2, sizeof(qv_PosKeyFrame)));
  seat.keyFrames->scaleKeys[0] = {2.0f, 1.5f, 1.5f, 1.5f};
  shape.isAnimated = 1;
}

// The primitives of a stream, one vector of words each (header and vertex list, without the -1).
inline std::vector<std::vector<int32_t>> primsOf(const qv_Prim* stream) {
  std::vector<std::vector<int32_t>> out;
  for (const qv_Prim* p = stream; *p != kPrimStreamEnd;) {
    std::vector<int32_t> prim(p, p + primHeaderLength(p[0]));
    const qv_Prim* v = p + primHeaderLength(p[0]);
    while (*v != kPrimListEnd) prim.push_back(*v++);
    out.push_back(prim);
    p = v + 1;
  }
  return out;
}

}  // namespace shape_data_testing

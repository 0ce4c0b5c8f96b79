// A started engine for shape tests, with materials whose textures the tests choose, and builders of
// small dot arrays and primitive streams.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/scene/shape.h"

namespace shape_test {

// Starts the engine with the given renderer kind and limits; stops it again.
void startEngine(int16_t rendererKind, int32_t maxShapeDots = 30000, int32_t maxShapePrims = 10000);
void stopEngine();
// Claims material `id` drawn with `texture` (-1 for a colour material).
void defineMaterial(int32_t id, int16_t texture);

class ShapeTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  virtual int16_t rendererKind() const { return 4; }
};

// A dot array with the end marker.
std::vector<qv_Dot> makeDots(std::initializer_list<std::initializer_list<float>> points);

// Stream builder.
class StreamBuilder {
 public:
  StreamBuilder& texTri(int32_t material, std::initializer_list<int32_t> vertices,
                        std::initializer_list<int32_t> u = {0, 256, 0},
                        std::initializer_list<int32_t> v = {0, 0, 256});
  // References default to the first three vertices.
  StreamBuilder& texPoly(int32_t material, std::initializer_list<int32_t> vertices,
                         std::initializer_list<int32_t> u = {0, 256, 256},
                         std::initializer_list<int32_t> v = {0, 0, 256},
                         std::vector<int32_t> references = {});
  StreamBuilder& sprite(int32_t material, int32_t dot, float width, float height);
  StreamBuilder& raw(std::initializer_list<int32_t> words);
  std::vector<qv_Prim> build() const;

 private:
  std::vector<qv_Prim> words_;
};

// A created shape on copies of the given arrays (the caller's vectors stay the caller's).
bool createShape(qv_Shape* shape, std::vector<qv_Dot>& dots, std::vector<qv_Prim>& prims,
                 uint8_t flags = 0, qv_SmoothNormal* normals = nullptr);

// The primitives of a stream, one vector of words each (header and vertex list without -1).
std::vector<std::vector<int32_t>> primsOf(const qv_Prim* stream);

}  // namespace shape_test

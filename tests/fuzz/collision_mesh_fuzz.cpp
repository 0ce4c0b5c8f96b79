// Fuzz entry point of the collision mesh builders: the bytes are a dot count (16 bits), that many dots
// (three little-endian floats each) and a primitive stream (little-endian 32-bit words to the end).
// The level-object builder and the grid builder run over them, and a built mesh gets its box tree.
// Nothing may read or write outside the dots and the stream, whatever they hold.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/base/math_tables.h"
#include "engine/base/memory.h"
#include "engine/scene/instance.h"
#include "engine/scene/shape.h"
#include "game/world/collision_grid.h"
#include "game/world/collision_mesh.h"
#include "game/world/collision_tree.h"

namespace {

uint32_t readLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void buildTree(CollisionObject* mesh) {
  if (mesh == nullptr) return;
  CollisionObject* const objects = gCollisionObjects;
  gCollisionObjects = mesh;
  coBuildRecursiveBoundingBoxes();
  gCollisionObjects = objects;
  coRemoveRecursiveBoundingBoxes();
  coFreeObject(mesh);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The grid builder places corners through the engine's math tables.
  static const bool math = [] {
    qv_EnsureMem();
    return qv_IsMathInitialized() || qv_InitMath();
  }();
  if (size < 2 || !math) return 0;
  size_t dotCount = static_cast<size_t>(data[0]) | static_cast<size_t>(data[1]) << 8;
  size_t at = 2;
  dotCount = std::min(dotCount, (size - at) / 12);
  std::vector<qv_Dot> dots(dotCount + 1);
  for (size_t i = 0; i < dotCount; ++i, at += 12) {
    float xyz[3];
    for (int k = 0; k < 3; ++k) {
      const uint32_t bits = readLe32(data + at + 4 * k);
      std::memcpy(&xyz[k], &bits, 4);
    }
    dots[i] = qv_Dot{xyz[0], xyz[1], xyz[2], 0, 0};
  }
  dots[dotCount].x = kDotEndMarkerX;
  std::vector<int32_t> words;
  for (; at + 4 <= size; at += 4) words.push_back(static_cast<int32_t>(readLe32(data + at)));
  MeshSource source;
  source.dots = dots.data();
  source.dotCount = static_cast<int32_t>(dotCount);
  source.prims = words.empty() ? nullptr : words.data();
  source.primWords = static_cast<int32_t>(words.size());
  buildTree(coBuildMeshFromSource(nullptr, source, 1));
  qv_Instance instance{};
  instance.pos.x = 100.0f;
  instance.pos.angles[0] = 12345;
  const float box[6] = {-10, 10, -10, 10, -10, 10};
  buildTree(buildGridCollisionMeshFromSource(&instance, source, 4, box));
  return 0;
}

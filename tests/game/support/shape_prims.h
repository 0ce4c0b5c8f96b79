// Reading a shape's primitive stream in the tests: every primitive up to the end mark, in stream order.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/data/material_table.h"
#include "engine/scene/prim.h"
#include "engine/scene/shape.h"

namespace shape_prims {

// The primitives of the shape, first to last (none for a shape without a stream).
inline std::vector<qv_Prim*> primsOf(qv_Shape* shape) {
  std::vector<qv_Prim*> out;
  if (shape == nullptr || shape->prims == nullptr) return out;
  for (qv_Prim* p = shape->prims; *p != kPrimStreamEnd; qv_NextPrim(&p)) out.push_back(p);
  return out;
}

// The primitives' material words, with the transparency byte above the material.
inline std::vector<int32_t> primMaterials(qv_Shape* shape) {
  std::vector<int32_t> out;
  for (qv_Prim* p : primsOf(shape)) out.push_back(p[2]);
  return out;
}

// The texture of every primitive's material.
inline std::vector<int16_t> primTextures(qv_Shape* shape) {
  std::vector<int16_t> out;
  for (qv_Prim* p : primsOf(shape)) {
    qv_MaterialInfo info{};
    qv_GetMaterialInfo(qv_GetPrimMaterial(p) & 0x00FFFFFF, &info);
    out.push_back(info.texture);
  }
  return out;
}

}  // namespace shape_prims

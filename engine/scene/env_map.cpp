/*
 * Fills the environment texture coordinates in the vertex slots of a batch's nodes. For the
 * normal-based modes, each primitive vertex leads through the used-normal table to a light normal
 * entry, whose coordinates are computed once per material stamp and then copied to every slot
 * sharing it. Those tables must therefore be built before CalcShapeEnvMat runs. The identity path
 * needs no normals and scales the primitive's own texture coordinates.
 */
#include "engine/scene/env_map.h"

#include <algorithm>
#include <climits>

#include "engine/base/errors.h"
#include "engine/scene/poly_jump.h"
#include "engine/scene/proc_prim.h"
#include "engine/scene/shape_lighting.h"
#include "engine/scene/shape_ops.h"

namespace {
// For a unit vector, components -1, 0 and 1 give u = 0, 32768 and 65536; v runs the other way.
constexpr float kEnvHalfSpan = 32768.0f;
}  // namespace

// Any mode other than reflection and facing uses the turned normal as it is. Only r[0] and r[2]
// reach the result.
void qv_EnvMapCoords(int16_t mode, const float normal[3], const qv_Pos* pos, const qv_EnvView& view, int32_t* u,
                     int32_t* v) {
  float r[3] = {normal[0], normal[1], normal[2]};
  qv_RotateVectorByAngles(pos->angles[0], pos->angles[1], pos->angles[2], r);
  if (mode == kEnvMapReflection) {
    // The view ray reflected about the turned normal.
    const float d = 2.0f * qv_DotVect3(view.viewDir, r);
    // d is fixed before r is overwritten, and each line reads only its own component, so working
    // in place is correct.
    r[0] = view.viewDir[0] - d * r[0];
    r[1] = view.viewDir[1] - d * r[1];
    r[2] = view.viewDir[2] - d * r[2];
  } else if (mode == kEnvMapFacing) {
    qv_UnrotateVectorByAngles(view.lookAngles[0], view.lookAngles[1], 0, &r[0], &r[1], &r[2]);
  }
  *u = static_cast<int32_t>(r[0] * kEnvHalfSpan + kEnvHalfSpan);
  *v = static_cast<int32_t>(kEnvHalfSpan - r[2] * kEnvHalfSpan);
}

void CalcShapeEnvMat(qv_Shape* shape, const qv_Pos* pos, const qv_EnvView& view, int32_t material, int16_t mode,
                     int32_t first, int32_t last) {
  QV_TRACE("CalcShapeEnvMat");
  qv_LightNormal* entries = qv_LightNormals();
  for (int32_t i = first; i <= last; ++i) {
    qv_ProcUniPrim* node = qv_LocalProcPrim(i);
    if (node == nullptr) continue;
    const qv_Prim* list = gPolyJumpTab[i].vertexList;
    for (int j = 0; j < 3; ++j) {
      const int32_t v = list[j];
      // Each index is checked before it is used. A failure ends the whole batch, with the slots
      // filled so far left as they are.
      QV_REQUIRE_INT(v >= 0 && v < shape->dotCount, qv_PolyVertexDotNbrOverflow, v, );
      const int32_t index = gNormalToUsedNormalTab[v];
      QV_REQUIRE_INT(index >= 0 && index < gUsedLightNormalCount, qv_UsedLightNormalOverflow, index, );
      qv_LightNormal& e = entries[index];
      // Only the material is compared, so the same material with another position, view or mode
      // needs fresh stamps first.
      if (e.stamp != material) {
        e.stamp = material;
        qv_EnvMapCoords(mode, e.normal, pos, view, &e.scratch.env[0], &e.scratch.env[1]);
      }
      qv_EnvVertex* slot = qv_ProcPrimVertex(node, j);
      slot->envU = e.scratch.env[0];
      slot->envV = e.scratch.env[1];
    }
  }
}

void CalcShapeIdentityEnvMat(int32_t first, int32_t last) {
  QV_TRACE("CalcShapeIdentityEnvMat");
  for (int32_t i = first; i <= last; ++i) {
    qv_ProcUniPrim* node = qv_LocalProcPrim(i);
    if (node == nullptr) continue;
    const qv_Prim* prim = node->prim;
    for (int j = 0; j < 3; ++j) {
      // Saturating: a coordinate beyond +-2^23 256ths cannot be held in 65536ths.
      const int64_t u = static_cast<int64_t>(prim[3 + j]) * 256, v = static_cast<int64_t>(prim[6 + j]) * 256;
      qv_EnvVertex* slot = qv_ProcPrimVertex(node, j);
      // Half a texture is 128 and becomes 32768; 2^23 would become 2^31 and is held at INT32_MAX.
      slot->envU = static_cast<int32_t>(std::clamp<int64_t>(u, INT32_MIN, INT32_MAX));
      slot->envV = static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    }
  }
}

// The two passes of the hardware draw path over the frame's material chains.
#include "engine/base/errors.h"
#include "engine/data/material_table.h"
#include "engine/data/texture_table.h"
#include "engine/scene/pipeline_buffers.h"
#include "engine/scene/hardware_draw_path.h"
#include "engine/scene/proc_prim.h"
#include "engine/base/sort.h"
#include "engine/base/statistics.h"

namespace {

// Draws the frame's primitives in two passes. The solid pass goes through the material chains
// sorted by texture, draws opaque primitives at once and stores the translucent ones, each with
// its depth and mesh state, in a shared list. The second pass sorts that list by depth and draws
// it from the last entry to the first, so it has to follow the solid pass of the same frame.
// Drawing goes through the procedure table, and both passes overwrite the same sort buffer.
constexpr int32_t kNoMaterial = 0xFFFFFF;

// The material of a node's primitive (700 outside the table, 701 not in use).
const qv_Material* usableMaterial(int32_t m) {
  QV_REQUIRE_INT(m >= 0 && m < qv_GetMaterialCount(), qv_MaterialOverflow, m, nullptr);
  QV_REQUIRE_INT(gMaterialTab[m].inUse != 0, qv_MaterialNotActive, m, nullptr);
  return &gMaterialTab[m];
}

qv_AlphaPrimEntry* alphaEntries() { return static_cast<qv_AlphaPrimEntry*>(gAlphaPrimList->buffer); }

// A procedure left null in the table is skipped without an error. Arguments go by value, so the
// mesh state comes back through a pointer.
template <typename Proc, typename... Args>
void call(Proc proc, Args... args) {
  if (proc != nullptr) proc(args...);
}

bool isPrim(const qv_ProcNode* node) { return node != nullptr && node->tag == kProcTagPrim; }

}  // namespace

// Gives the primitive its sorting depth. Depths 10, 20, 30 and 40 give 25; with depthMode 1 the
// shape's depthValue replaces the mean, and with other non-zero modes it is added, so a value of 5
// gives 30. A count of zero gives a mean of 0.
void CalcMeanZ(qv_ProcShapeNode* shapeNode, qv_ProcUniPrim* node) {
  QV_RETURN_IF_ERROR();
  const qv_Prim* prim = node->prim;
  const int32_t n = prim[1] & kPrimCountMask;
  const qv_Prim* list = prim + primHeaderLength(prim[0]);
  const qv_ProjectedDot* dots = shapeNode->projDots;
  float sum = 0.0f;
  for (int32_t i = 0; i < n; ++i) sum += dots[list[i]].depth;
  float mean;
  if (n == 3) {
    mean = sum * 0.33333334f;
  } else if (n == 4) {
    mean = sum * 0.25f;
  } else {
    mean = n > 0 ? sum / static_cast<float>(n) : 0.0f;
  }
  const qv_Shape* shape = shapeNode->shape;
  if (shape->depthMode == 1) {
    mean = static_cast<float>(shape->depthValue);
  } else if (shape->depthMode != 0) {
    mean += static_cast<float>(shape->depthValue);
  }
  node->depth = mean;
}

// The smooth triangle has to be tested first, because the polygon branch takes triangles too.
// Sprites leave before the material lookup.
void DrawOnePrim(qv_ProcUniPrim* node) {
  const int32_t type = node->prim[0];
  const qv_HardwareDrawProcs& procs = gHardwareDrawProcs;
  // A triangle of a smooth shape carries per-vertex colours; a flat shape's triangle is a polygon.
  if (type == qv_TexTri && (node->flags & kProcPrimSmooth) != 0) {
    call(procs.smoothTexturedTriangle, node);
    return;
  }
  if (type == qv_Sprite) {
    call(procs.sprite, node);
    return;
  }
  if (type == qv_TexPoly || type == qv_TexTri) {
    const qv_Material* material = usableMaterial(node->prim[2] & kPrimMaterialMask);
    if (material == nullptr) return;
    if (material->texture == -1) {
      call(procs.flatPolygon, node);
    } else {
      call(procs.texturedPolygon, node);
    }
    return;
  }
  qv_ErrorInt(qv_illegalPrimitiveType, type);
}

void qv_DrawSolidPrimitives(int32_t translucentCount) {
  QV_TRACE("qv_DrawSolidPrimitives");
  QV_REQUIRE_PTRS(, gAlphaPrimList);
  const qv_HardwareDrawProcs& procs = gHardwareDrawProcs;
  // Reset before the early return, so a frame without chains leaves nothing for the translucent
  // pass.
  gAlphaListCount = 0;
  const int32_t chains = gMeshDiffChainCount;
  // With 9 chains M is 3: chains 0 to 3 are flat and 4 to 7 smooth, so chain 6 means material 2.
  // Chain 8 would give material 4, which the check in the drawing loop refuses.
  const int32_t highest = (chains - 1) / 2 - 1;  // M: chains 0..M flat, M + 1..2M + 1 smooth
  if (highest < 0) return;
  QV_CALL(qv_ResizeSortBuffer(2 * highest + 4), );
  int32_t used = 0;
  for (int32_t c = 0; c < chains; ++c) {
    if (qv_MeshDiffChainHead(c) == nullptr) continue;
    const int32_t m = c <= highest ? c : c - highest - 1;
    const int32_t texture = (m >= 0 && m < qv_GetMaterialCount()) ? gMaterialTab[m].texture : -1;
    // Puts chains with the same texture side by side, ordered by material within it: texture 2 and
    // material 5 give 131077. The chain number travels as the value, so the key only sets the
    // order.
    gSortEntries[used++] = qv_SortEntry{static_cast<float>((texture * 65536) | m), c};
  }
  QV_CALL(qv_qsort(used), );
  const int32_t capacity = translucentCount + 10;
  if (gAlphaPrimList->resizeCount(capacity, 1.0) == nullptr) return;

  for (int32_t k = 0; k < used; ++k) {
    const int32_t c = gSortEntries[k].value;
    const bool smooth = c > highest;
    const int32_t m = smooth ? c - highest - 1 : c;
    QV_REQUIRE_INT(m <= highest, qv_InternalMaterialOverflow, m, );
    qv_MeshDiffNode* diff = qv_MeshDiffChainHead(c);
    QV_REQUIRE_INT(diff != nullptr, qv_illegalEmptyMaterialMesh, c, );
    const qv_Material* material = usableMaterial(m);
    if (material == nullptr) return;
    const bool translucent = material->alpha != 0;
    if (!translucent) {
      QV_CALL(call(procs.material, m, false, smooth), );
      ++qv_Statistics.hwSolidMaterialsSet;
    }
    qv_ProcShapeNode* currentMesh = nullptr;
    qv_MeshState meshState{0, 0};
    for (; diff != nullptr; diff = diff->nextInChain) {
      if (diff->shapeNode != currentMesh) {
        QV_CALL(call(procs.meshStart, diff->shapeNode, &meshState), );
        currentMesh = diff->shapeNode;
        // (A translucent chain draws nothing now: its smooth triangles copy their own vertices later.)
        if (smooth && !translucent) QV_CALL(call(procs.smoothDotReset), );
      }
      for (qv_ProcNode* link = diff->link.next; isPrim(link); link = link->next) {
        auto* node = reinterpret_cast<qv_ProcUniPrim*>(link);
        QV_REQUIRE_INT(node->id >= 0 && node->id < gPrimIDCount, qv_illegalProcPrimIDInDrawSolidPrims, node->id, );
        const int32_t pm = node->prim[2] & kPrimMaterialMask;
        // The top byte counts transparency: 0 gives 255, opaque, and 0x40 gives 191. The unsigned
        // cast keeps the shift from spreading the sign bit, which would turn 0xFF into 256 instead
        // of 0.
        const int32_t alpha = 255 - static_cast<int32_t>(static_cast<uint32_t>(node->prim[2]) >> 24);
        // The id table flags only textured primitives; an untextured one is translucent by the same
        // rule (its material's flag or its own alpha), or it would be drawn opaque in a chain whose
        // material is never set.
        bool listed = gIDtoAlphaFlagTab[node->id] != 0 || alpha != 255;
        if (!listed && pm != kNoMaterial) {
          const qv_Material* own = usableMaterial(pm);
          if (own == nullptr) return;
          listed = own->alpha != 0;
        }
        if (!listed) {
          QV_CALL(DrawOnePrim(node), );
          continue;
        }
        const qv_Material* primMaterial = usableMaterial(pm);
        if (primMaterial == nullptr) return;
        if (primMaterial->emission[3] == 0 || alpha == 0 || pm == kNoMaterial) continue;
        QV_CALL(CalcMeanZ(currentMesh, node), );
        currentMesh->hasAlpha = 1;  // its mesh must survive until the translucent pass
        // Keeps the last entry free for the null node written at the end: a translucentCount of 0
        // gives capacity 10 and at most 9 listed primitives.
        QV_REQUIRE_INT(gAlphaListCount < capacity - 1, qv_illegalMaxAlphaPrimsOverflow, gAlphaListCount + 1, );
        // The mesh state is stored by value because the local one is overwritten at the next mesh.
        alphaEntries()[gAlphaListCount++] = qv_AlphaPrimEntry{node, meshState};
      }
    }
    if (!translucent) {
      QV_CALL(call(procs.burstFlush), );
      ++qv_Statistics.hwTriangleBursts;
    }
  }
  alphaEntries()[gAlphaListCount].node = nullptr;
}

void qv_DrawAlphaPrimitives() {
  QV_TRACE("qv_DrawAlphaPrimitives");
  QV_REQUIRE_PTRS(, gAlphaPrimList);
  const int32_t count = gAlphaListCount;
  if (count == 0) return;
  const qv_HardwareDrawProcs& procs = gHardwareDrawProcs;
  QV_CALL(qv_ResizeSortBuffer(count), );
  qv_AlphaPrimEntry* entries = alphaEntries();
  for (int32_t i = 0; i < count; ++i) gSortEntries[i] = qv_SortEntry{entries[i].node->depth, i};
  QV_CALL(qv_SortBuffer(), );
  int32_t previous = -1;
  for (int32_t k = count - 1; k >= 0; --k) {
    const qv_AlphaPrimEntry& entry = entries[gSortEntries[k].value];
    qv_ProcUniPrim* node = entry.node;
    // Depth order mixes the meshes, so each primitive brings its own mesh state back first.
    QV_CALL(call(procs.meshRestore, &entry.meshState), );
    const int32_t m = node->prim[2] & kPrimMaterialMask;
    if (m != previous) {
      if (usableMaterial(m) == nullptr) return;
      // A previous of -1 means that no material has been set yet, so there is nothing to flush.
      if (previous != -1) {
        QV_CALL(call(procs.burstFlush), );
        ++qv_Statistics.hwTriangleBursts;
      }
      QV_CALL(call(procs.material, m, true, (node->flags & kProcPrimSmooth) != 0), );
      ++qv_Statistics.hwAlphaMaterialsSet;
      previous = m;
    }
    QV_CALL(DrawOnePrim(node), );
  }
  QV_CALL(call(procs.burstFlush), );
  ++qv_Statistics.hwTriangleBursts;
}

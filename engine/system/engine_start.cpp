/*
 * Brings the engine's modules up in a fixed order and takes them down again, coping with a start
 * that stopped halfway. Failure travels through the global gErrorCode, which is tested between
 * stages, while gStartedParts records the stages that need a matching exit. Most pipeline tables
 * are blocks of gEngineMemBlock, so deleting that one object frees them together and their global
 * pointers are then cleared. The stop reads the flags, runs the release steps and resets the flags
 * and gQARVStarted, after which a new start is possible.
 */
#include "engine/system/engine_start.h"

#include <algorithm>
#include <cstring>

#include "engine/base/errors.h"
#include "engine/system/back_end_install.h"
#include "engine/data/material_table.h"
#include "engine/base/math_tables.h"
#include "engine/base/prefs.h"
#include "engine/data/texture_table.h"
#include "engine/scene/hardware_draw_path.h"
#include "engine/scene/renderer_dispatch.h"
#include "engine/base/driver_procs.h"
#include "engine/scene/poly_jump.h"
#include "engine/scene/color_port.h"
#include "engine/scene/instance.h"
#include "engine/scene/explosion.h"
#include "engine/scene/shape.h"
#include "engine/base/sort.h"
#include "engine/base/statistics.h"


namespace {

// What the current start got to, so that the stop releases exactly that.
struct StartedParts {
  bool math = false;
  bool instances = false;
  bool explosions = false;
  bool backEnd = false;
  bool hardwareSource = false;
};
StartedParts gStartedParts;

constexpr int32_t kAlphaFlagsCleared = 17;
// How many dots before the end of the projected-dot buffer its limit pointer is placed.
constexpr int32_t kProjDotsLimitBack = 20;

// A count from the preferences as a size: negative counts as 0.
size_t count(int64_t value) { return value > 0 ? static_cast<size_t>(value) : 0; }

// Success is read from gErrorCode, not from the pointer, so a code already pending on entry would
// make a good allocation look failed; callers must arrive with none.
template <typename T>
bool groupBuffer(T*& variable, size_t bytes, const char* name) {
  gEngineMemBlock->newBuffer(variable, bytes, name);
  return gErrorCode == 0;
}


// This buffer is allocated outside the group, so the stop has to release it by name. The tag is
// placed only once the buffer is known to exist.
bool allocateProcPrimBuffer() {
  qv_NewBuffer(gProcPrimBuffer, count(qv_AppPrefs.procPrimBufferSize), "gProcPrimBuffer");
  if (gErrorCode != 0) return false;
  placeProcPrimTag();
  return true;
}

// Allocates the global buffers in the order of the table of the engine start.
bool allocateGlobalBuffers() {
  const qv_AppPrefsRecord& p = qv_AppPrefs;
  const size_t shapeDots = count(p.maxShapeDots);
  const size_t shapePrims = count(p.maxShapePrims);
  const size_t projPrims = count(p.maxProjPrims);
  const size_t nonFlatPrims = count(p.maxNonFlatPrims);
  const size_t materials = count(p.maxMaterials);

  // calloc'ed: the first record's state byte is 0.
  if (!groupBuffer(gVisShapesTab, sizeof(qv_Instance) * count(int64_t{p.maxVisShapes} + 2), "gVisShapesTab")) {
    return false;
  }
  qv_InitInstances(p.maxInstances);
  // Set only after a start without error, so that a failed instance start is not followed by
  // qv_ExitInstances.
  gStartedParts.instances = gErrorCode == 0;
  if (gErrorCode != 0) return false;

  if (!groupBuffer(gProjDotsBuff, 4 * sizeof(uint32_t) * count(p.maxProjDots), "gProjDotsBuff")) return false;
  // With maxProjDots 1000 the limit lies 4 x 980 = 3920 elements past the start, 20 dots short of
  // the end. With 20 or fewer, count() yields 0 and the limit equals the start.
  gProjDotsLimit = gProjDotsBuff + 4 * count(int64_t{p.maxProjDots} - kProjDotsLimitBack);
  if (!groupBuffer(gShapeRotDotBuff, sizeof(qv_Dot) * (shapeDots + 1), "gShapeRotDotBuff")) return false;
  if (!groupBuffer(gTempSmoothVertexTab, 5 * sizeof(int16_t) * (shapeDots + 1), "gTempSmoothVertexTab")) return false;
  // The two limits are added before count() clamps them: 100 shape dots and 20 polygon dots give
  // 120 x 3 floats.
  if (!groupBuffer(gViewRotDotsBuff, 3 * sizeof(float) * count(int64_t{p.maxShapeDots} + p.maxPolyDots),
                   "gViewRotDotsBuff")) {
    return false;
  }
  if (!groupBuffer(gCrossHairBuff, sizeof(int16_t) * (shapeDots + 1), "gCrossHairBuff")) return false;
  if (!groupBuffer(gDotIDToClipFlagsTab, shapeDots, "gDotIDToClipFlagsTab")) return false;
  // Ten words an entry, its two address words pointer-size.
  if (!groupBuffer(gLightNormalTab, (2 * sizeof(void*) + 8 * sizeof(uint32_t)) * shapeDots, "gLightNormalTab")) {
    return false;
  }
  if (!groupBuffer(gNoBFCPolyNormalsTab, 5 * sizeof(uint32_t) * shapePrims, "gNoBFCPolyNormalsTab")) return false;
  if (!groupBuffer(gPolyJumpTab, sizeof(qv_PolyJumpEntry) * (shapePrims + 2), "gPolyJumpTab")) return false;
  if (!groupBuffer(gLocalProcPrimTab, sizeof(void*) * (shapePrims + 2), "gLocalProcPrimTab")) return false;
  // Sized by the larger of the two limits: 500 dots and 800 primitives give 802 entries.
  if (!groupBuffer(gNormalToUsedNormalTab, sizeof(int32_t) * (std::max(shapeDots, shapePrims) + 2),
                   "gNormalToUsedNormalTab")) {
    return false;
  }
  if (!groupBuffer(gIDtoComplexIDnPixelTab, sizeof(int32_t) * projPrims, "gIDtoComplexIDnPixelTab")) return false;
  if (!groupBuffer(gIDtoAlphaFlagTab, projPrims, "gIDtoAlphaFlagTab")) return false;
  if (!groupBuffer(gAlphaSpanList, sizeof(int16_t) * projPrims, "gAlphaSpanList")) return false;
  if (!groupBuffer(gNonFlatIDtoProcPrimPtr, sizeof(void*) * nonFlatPrims, "gNonFlatIDtoProcPrimPtr")) return false;
  if (!groupBuffer(gNonFlatIDtoAlphaFlagTab, nonFlatPrims, "gNonFlatIDtoAlphaFlagTab")) return false;
  // Ids 0 to 16 (the background and the view port's masks) are never alpha. Bounded by the tables' sizes.
  std::memset(gNonFlatIDtoAlphaFlagTab, 0, std::min<size_t>(kAlphaFlagsCleared, nonFlatPrims));
  std::memset(gIDtoAlphaFlagTab, 0, std::min<size_t>(kAlphaFlagsCleared, projPrims));
  if (!groupBuffer(gDotToPrimListTab, sizeof(int32_t) * (shapeDots + 2), "gDotToPrimListTab")) return false;

  // These two objects live outside the group, so the stop releases them one at a time through
  // releaseResizeable, which skips a pointer still null because the start ended earlier.
  gDotToPrimNodes = new qv_ResizeableMem;
  gDotToPrimNodes->init(8, true);
  gDotTwinTab = new qv_ResizeableMem;
  gDotTwinTab->init(4, true);

  if (!groupBuffer(gNextMatTab, 3 * sizeof(int32_t) * (shapePrims + 2), "gNextMatTab")) return false;
  // Memory first, then the module's own start, for the material table and the texture table alike.
  if (!groupBuffer(gMaterialTab, sizeof(qv_Material) * materials, "gMaterialTab")) return false;
  QV_CALL(qv_InitMaterialTab(p.maxMaterials), false);
  if (!groupBuffer(gTextureTab, sizeof(qv_TextureSlot) * count(p.maxTextures), "gTextureTab")) return false;
  QV_CALL(qv_InitTextureTab(p.maxTextures), false);
  // One address word per material chain (2 (maxMaterials + 2) of them), pointer-size.
  if (!groupBuffer(gMasterMeshDiffStart, 2 * sizeof(void*) * (materials + 2), "gMasterMeshDiffStart")) return false;
  if (!groupBuffer(gMasterMeshDiffEnd, 2 * sizeof(void*) * (materials + 2), "gMasterMeshDiffEnd")) return false;

  qv_InitExplosionBuffer(p.maxShapeDots);
  gStartedParts.explosions = gErrorCode == 0;
  if (gErrorCode != 0) return false;

  // Optional: with size 0 nothing is allocated and the pointer is left as it was.
  if (p.collisionBufferSize != 0) {
    if (!groupBuffer(gCollisionBuffer, count(p.collisionBufferSize), "gCollisionBuffer")) return false;
  }
  return true;
}

// Clears pointers without freeing anything, because deleting the group has already done that.
// gProjDotsLimit is no block of its own but points into gProjDotsBuff, so it has to be cleared
// along with it.
void forgetGlobalBuffers() {
  gVisShapesTab = nullptr;
  gProjDotsBuff = nullptr;
  gProjDotsLimit = nullptr;
  gShapeRotDotBuff = nullptr;
  gTempSmoothVertexTab = nullptr;
  gViewRotDotsBuff = nullptr;
  gCrossHairBuff = nullptr;
  gDotIDToClipFlagsTab = nullptr;
  gLightNormalTab = nullptr;
  gNoBFCPolyNormalsTab = nullptr;
  gPolyJumpTab = nullptr;
  gLocalProcPrimTab = nullptr;
  gNormalToUsedNormalTab = nullptr;
  gIDtoComplexIDnPixelTab = nullptr;
  gIDtoAlphaFlagTab = nullptr;
  gAlphaSpanList = nullptr;
  gNonFlatIDtoProcPrimPtr = nullptr;
  gNonFlatIDtoAlphaFlagTab = nullptr;
  gDotToPrimListTab = nullptr;
  gNextMatTab = nullptr;
  gMasterMeshDiffStart = nullptr;
  gMasterMeshDiffEnd = nullptr;
  gCollisionBuffer = nullptr;
}

// Takes the pointer by reference so that the global itself becomes null, which makes a second call
// harmless.
void releaseResizeable(qv_ResizeableMem*& mem) {
  if (mem == nullptr) return;
  mem->release();
  delete mem;
  mem = nullptr;
}

}  // namespace

void qv_InitQARV() {
  QV_TRACE("qv_InitQARV");
  qv_InstallBuiltInBackEnds();
  QV_REQUIRE(!qv_IsInitialized(), qv_QARVAlreadyInitialized, );

  // Raised before anything is allocated: the stop demands a started engine, so a start failing
  // further down could not be released otherwise.
  gQARVStarted = 1;
  gStartedParts = StartedParts{};
  gEngineMemBlock = new qv_MemBlock;
  qv_Statistics.lastUsedMaterial = -1;
  QV_RETURN_IF_ERROR();

  qv_InitMath();
  gStartedParts.math = gErrorCode == 0;
  QV_RETURN_IF_ERROR();

  DaColorPort = nullptr;
  gInstancePass = 0;
  if (!allocateProcPrimBuffer()) return;
  if (!allocateGlobalBuffers()) return;

  qv_ResetPrivateStatistics();
  QV_CALL(qv_ResetStatistics(), );
  gStartedParts.backEnd = true;  // the back end's stop releases what a partial start left
  QV_CALL(qv_InitIM(), );
  qv_InitHardwareSource();
  // Set before the error test, so the stop calls qv_ExitHardwareSource even when this last stage
  // reported an error.
  gStartedParts.hardwareSource = true;
  QV_RETURN_IF_ERROR();
}

void qv_ExitQARV() {
  QV_TRACE("qv_ExitQARV");
  QV_REQUIRE_STARTED();

  // Every step runs: a pending code (a failed start, an ignored report) is set aside and put back,
  // and a code raised by one release step does not stop the others.
  const int16_t pending = gErrorCode;
  int16_t raised = 0;
  // Keeps the first code raised by the release steps and clears gErrorCode, so the next step
  // begins without a pending error.
  auto step = [&raised]() {
    if (gErrorCode != 0 && raised == 0) raised = gErrorCode;
    gErrorCode = 0;
  };
  // This first call only clears the code that was pending on entry; it is already saved, so it
  // must not count as one raised by the release.
  step();
  raised = 0;

  qv_ClearDriverProcs();
  if (gStartedParts.math) qv_ExitMath();
  step();
  if (gStartedParts.backEnd) qv_ExitIM();
  step();
  if (gStartedParts.hardwareSource) qv_ExitHardwareSource();
  step();
  qv_ExitSort();
  step();
  // These exits come before the group is deleted, since the material and texture tables are blocks
  // of it.
  qv_ExitMaterials();
  qv_ExitMaterialTab();
  qv_ExitTextureTab();
  step();

  delete gEngineMemBlock;
  gEngineMemBlock = nullptr;
  forgetGlobalBuffers();
  step();

  if (gStartedParts.instances) qv_ExitInstances();
  step();
  qv_ReleaseBuffer(gProcPrimBuffer, "gProcPrimBuffer");
  gProcPrimTag = nullptr;
  releaseResizeable(gDotToPrimNodes);
  releaseResizeable(gDotTwinTab);
  if (gStartedParts.explosions) qv_ExitExplosionBuffer();
  step();

  gStartedParts = StartedParts{};
  gQARVStarted = 0;
  // The older error wins: with 153 pending, a code raised during the release is dropped; with
  // nothing pending, the first raised code is reported.
  gErrorCode = pending != 0 ? pending : raised;
}


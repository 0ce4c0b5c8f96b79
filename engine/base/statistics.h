// The engine's render counters: one global record, qv_Statistics, reset at engine start and after
// each screen swap, and filled by the visibility pass, the pipeline and the back ends.
#pragma once

#include <cstdint>

struct qv_StatisticsRecord {
  int32_t inInstances;
  int32_t projectedDots;
  int32_t inPolys;
  int32_t outPolys;
  int32_t inSprites;
  int32_t outSprites;
  int32_t alphaPrims;
  int32_t tesselatedPolys;
  int32_t lastUsedMaterial;  // kept by the reset; -1 after the engine start
  int32_t lightMatBatches;
  int32_t lightFlatNormalsBuilt;
  int32_t lightSmoothNormalsBuilt;
  int32_t sentCollisionPolys;
  int32_t testedCollisionPolys;
  int32_t radiusComputations;
  int32_t dynamicShapeVisibilityTests;
  int32_t swMaxMainWorkBuffPercentage;  // kept by the reset
  int32_t swTempMainWorkBuffSize;
  int32_t swTempMainWorkBuffPercentage;
  int32_t hwNumTMUs;  // kept by the reset
  int32_t hwSolidMaterialsSet;
  int32_t hwAlphaMaterialsSet;
  int32_t hwTriangleBursts;
  int32_t hwBurstVerticesSent;
  int32_t hwAlphaModeChanges;
  int32_t hwTexModeChanges;
  int32_t hwTexBlendModeChanges;
  int32_t hwSmoothModeChanges;
  int32_t hwTexMemUploaded[2];
};

extern qv_StatisticsRecord qv_Statistics;

// Sets every counter to 0 except lastUsedMaterial, swMaxMainWorkBuffPercentage and hwNumTMUs.
void qv_ResetStatistics();
// swTempMainWorkBuffPercentage = swTempMainWorkBuffSize × 100 / the preference mainWorkBufferSize.
void qv_ProcessStatistics();

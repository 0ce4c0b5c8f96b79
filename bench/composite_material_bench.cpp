// qv_InsertCompositeMaterial with many materials in use. The search runs linearly from the highest
// claimed id down, so the cost grows with the number of materials between the top and the match.
//
//   found_newest: the composite asked for was the last one made (found at once);
//   found_oldest: it was made first, below every other material (the whole table is searched);
//   new:          no such composite exists (the whole table is searched, then the lowest free slot
//                 is claimed, itself a linear scan; the new composite is released again).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/data/material_table.h"
#include "engine/base/prefs.h"
#include "engine/data/texture_table.h"

namespace {

constexpr int32_t kTableSize = 60000;  // the game's table

// Starts the engine with `materials` colour materials in use, each of its own colour; texture 1 is
// the texture composites are asked for.
void startWith(int32_t materials) {
  if (qv_IsInitialized()) qv_ExitQARV();
  qv_ClearError();
  qv_ResetAppPrefs();
  qv_AppPrefs.maxMaterials = kTableSize;
  qv_AppPrefs.maxTextures = 64;
  qv_InitQARV();
  qv_NewTexture(1);
  qv_NewTexture(2);
  const uint8_t black[4] = {0, 0, 0, 0};
  for (int32_t id = 0; id < materials; ++id) {
    const uint8_t colour[4] = {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8), 7, 255};
    qv_NewMaterial(id);
    qv_DefineColorMaterial(id, colour, colour, colour, black, "bench");
  }
}

void BM_InsertComposite_FoundNewest(benchmark::State& state) {
  const int32_t materials = static_cast<int32_t>(state.range(0));
  startWith(materials);
  const int32_t base = materials / 2;
  qv_InsertCompositeMaterial(base, 1);
  for (auto _ : state) benchmark::DoNotOptimize(qv_InsertCompositeMaterial(base, 1));
  if (gErrorCode != 0) state.SkipWithError("engine error");
  qv_ExitQARV();
}

void BM_InsertComposite_FoundOldest(benchmark::State& state) {
  const int32_t materials = static_cast<int32_t>(state.range(0));
  // The composite is made while only its base exists, so it sits at id 1, below all the others.
  startWith(1);
  const int32_t composite = qv_InsertCompositeMaterial(0, 1);
  const uint8_t black[4] = {0, 0, 0, 0};
  for (int32_t id = composite + 1; id < materials; ++id) {
    const uint8_t colour[4] = {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8), 9, 255};
    qv_NewMaterial(id);
    qv_DefineColorMaterial(id, colour, colour, colour, black, "bench");
  }
  for (auto _ : state) benchmark::DoNotOptimize(qv_InsertCompositeMaterial(0, 1));
  if (gErrorCode != 0) state.SkipWithError("engine error");
  qv_ExitQARV();
}

void BM_InsertComposite_New(benchmark::State& state) {
  const int32_t materials = static_cast<int32_t>(state.range(0));
  startWith(materials);
  for (auto _ : state) {
    const int32_t composite = qv_InsertCompositeMaterial(materials / 2, 2);
    benchmark::DoNotOptimize(composite);
    qv_ReleaseMaterial(composite);
  }
  if (gErrorCode != 0) state.SkipWithError("engine error");
  qv_ExitQARV();
}

}  // namespace

BENCHMARK(BM_InsertComposite_FoundNewest)->Arg(1000)->Arg(5000)->Arg(20000)->Arg(50000);
BENCHMARK(BM_InsertComposite_FoundOldest)->Arg(1000)->Arg(5000)->Arg(20000)->Arg(50000);
BENCHMARK(BM_InsertComposite_New)->Arg(1000)->Arg(5000)->Arg(20000)->Arg(50000);

// Fuzz entry point of the shape data reader: reads the input, splits what it read and releases it
// all. The engine runs once for all inputs with the game's shape limits, two named textures and
// three materials; recoverable reports are answered "continue" so that skipping paths run too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/data/material_table.h"
#include "engine/base/memory.h"
#include "engine/data/picture_decode.h"
#include "engine/base/prefs.h"
#include "engine/data/texture_table.h"
#include "engine/scene/renderer_dispatch.h"
#include "engine/testkit/test_back_end.h"
#include "engine/scene/loaded_shape.h"
#include "engine/scene/shape_io.h"

namespace {

constexpr int32_t kFixedMaterials = 4;

void continueReports(qv_ErrorRecord* record) { record->continueAnswer = 1; }

bool startEngine() {
  qv_EnsureMem();
  qv_AppPrefs.maxTextures = 16;
  qv_AppPrefs.maxMaterials = 64;
  qv_AppPrefs.maxShapeDots = 30000;
  qv_AppPrefs.maxShapePrims = 10000;
  qv_AppPrefs.collisionBufferSize = 0;
  qv_AppPrefs.rendererKind = qv_kRendererOpenGL;
  qv_UseTestBackEnd(qv_kRendererOpenGL);
  qv_InitQARV();
  static uint8_t pixels[64];
  static qvu_PaletteEntry palette[256];
  const char* names[] = {"Bark", "Leaf"};
  for (const char* name : names) {
    const int16_t id = qv_GetNewTexture();
    qv_DefineTexture(id, pixels, 8, 8, 8, 8, palette, 4, name, 0);
  }
  const uint8_t white[4] = {255, 255, 255, 255};
  for (int32_t id = 1; id < kFixedMaterials; ++id) {
    qv_NewMaterial(id);
    if (id == 3)
      qv_DefineColorMaterial(id, white, white, white, white, "Colour");
    else
      qv_DefineMaterial(id, id == 2 ? 0 : -1, white, white, white, white, "Material");
  }
  return gErrorCode == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startEngine();
  if (!started) std::abort();
  gErrorProc = continueReports;
  qv_ClearError();
  // The input in a block of its own size, so that a read past it is seen.
  std::vector<uint8_t> bytes(data, data + size);
  const int32_t length = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(size);
  static const uint8_t empty = 0;
  qv_OldShape shape;
  std::memset(&shape, 0, sizeof shape);
  const uint8_t* custom = MakeShapeFromData(&shape, size ? bytes.data() : &empty, length);
  if (custom && (custom < bytes.data() || custom + 4 > bytes.data() + bytes.size())) std::abort();
  if (gErrorCode == 0) {
    qv_SplitShape* table = nullptr;
    int32_t count = 0;
    if (qv_SplitShapeSubObjects(&shape, &table, &count) && table) qv_ReleaseSplitShapesTab(table, count);
  }
  qv_ClearError();
  qv_ReleaseOldShape(&shape);
  // Composite materials made for this input go again.
  for (int32_t id = gHighestMaterialID; id >= kFixedMaterials; --id) qv_ReleaseMaterial(id);
  qv_ClearError();
  gErrorProc = nullptr;
  return 0;
}

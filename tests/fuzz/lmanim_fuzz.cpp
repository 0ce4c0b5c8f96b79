// Fuzz entry point of the animation text loader: a load either builds a database, fails with a syntax
// error (null), or leaves through the parse-error exit (the quit exception). A database that loads is
// then instantiated and posed. The two texture pictures the seeds name are written into a scratch game
// root first.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/data/material_table.h"
#include "engine/base/prefs.h"
#include "engine/base/quit.h"
#include "engine/data/texture_table.h"
#include "engine/scene/renderer_dispatch.h"
#include "engine/testkit/test_back_end.h"
#include "engine/scene/anim_instance.h"
#include "engine/scene/lmanim_loader.h"
#include "platform/paths.h"
#include "tests/doubles/game_doubles.h"
#include "tools/pictures/picture_writers.h"

namespace {

void startOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  char folder[] = "/tmp/lmanim-fuzz-XXXXXX";
  if (mkdtemp(folder) == nullptr) std::abort();
  platform::setGameRoot(folder);
  namespace pictures = tools::pictures;
  const auto small = pictures::writeIndexedBmp(pictures::testIndexedImage(16, 16, 8, 3), 8);
  for (const char* path : {"pics\\skin.bmp", "pics\\suit.bmp", "data\\lmanim\\RiderSuit.bmp",
                           "data\\lmanim\\RiderHelmet.bmp"}) {
    const std::string name(path);
    platform::createFolder(name.substr(0, name.rfind('\\')));
    platform::writeWholeFile(path, small.data(), small.size());
  }
  qv_ResetAppPrefs();
  qv_AppPrefs.maxTextures = 64;
  qv_AppPrefs.maxMaterials = 1024;
  qv_AppPrefs.rendererKind = qv_kRendererOpenGL;
  qv_UseTestBackEnd(qv_kRendererOpenGL);
  qv_InitQARV();
  if (gErrorCode != 0) std::abort();
}

void poseFirstModel(anim_Database* database) {
  anim_Model* model = anim_DatabaseGetModel(database, 0);
  if (model == nullptr) return;
  anim_AnimatedInstance instance;
  try {
    anim_ModelInstance(&instance, model, 1);
  } catch (const QuitProgram&) {
    return;  // the instance released what it had built
  }
  if (model->skeleton != nullptr && model->skeleton->poseCount <= 16 && anim_ModelBakePoses(model, &instance)) {
    const int16_t poses[8] = {0, 1, 2, 0, 1, 2, 0, 1};
    anim_BlendPoseVertices(&instance, poses, 0.3f, 0.6f, 0.9f);
    const anim_PoseKey keys[3] = {{0.0f, 1, 0}, {0.5f, 2, 1}, {1.0f, 0, 2}};
    anim_PlayPoseTrack(&instance, keys, 3, 2.25f, 1);
  }
  anim_ReleaseModelInstance(&instance);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  startOnce();
  game_doubles::resetGameDoubles();
  qv_ReleaseAllMaterials();
  qv_ReleaseAllTextures();
  qv_ClearError();
  anim_Database* database = nullptr;
  try {
    database = anim_ParseDatabaseText(reinterpret_cast<const char*>(data), size);
  } catch (const QuitProgram&) {
    // The parse-error exit: the loader freed what it had built.
    if (game_doubles::state().riderAnimErrors.size() != 1) std::abort();
    return 0;
  }
  if (database != nullptr) {
    qv_ClearError();
    poseFirstModel(database);
    anim_DatabaseFree(database);
  }
  qv_ClearError();
  return 0;
}

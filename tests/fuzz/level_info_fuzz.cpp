// Fuzz entry point of the level info reader: any bytes are parsed into the camera paths, routes,
// emitters and glow quads. A malformed fatal record leaves through the quit point; nothing may read or
// write outside the tables, whatever the indices and counts say.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/quit.h"
#include "game/world/camera_path_tables.h"
#include "game/world/glow_quads.h"
#include "game/world/level_info.h"
#include "game/world/particles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<char> text(data, data + size);
  text.push_back('\0');
  releaseParticleEmitters();
  setLevelInfoDefaults();
  try {
    parseLevelInfoText(text.data(), size);
  } catch (const QuitProgram&) {
  }
  for (const CameraPath& path : gStartPaths) {
    if (path.count < 0 || path.count > kCameraPathPoints) __builtin_trap();
  }
  for (const CameraRoute& route : gCameraRoutes) {
    if (route.sphereCount < 0 || route.sphereCount > kCameraRouteSpheres) __builtin_trap();
  }
  if (gGlowQuadCount > kMaxGlowQuads || particleEmitterCount() > kParticleEmitterPool) __builtin_trap();
  return 0;
}

// The race teardown (releaseGameWorld) and the program-exit teardown (endGame).
#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/scene/light.h"
#include "engine/scene/world.h"
#include "game/race/game_event_queue.h"
#include "game/race/hud/direction_arrow.h"
#include "game/race/hud/hud_overlays.h"
#include "game/race/hud/hud_popups.h"
#include "game/race/hud/hud_resources.h"
#include "game/race/hud/message_lines.h"
#include "game/race/hud/racer_list.h"
#include "game/race/hud/text_port_hud.h"
#include "game/race/race_frame.h"
#include "game/race/camera/producer.h"
#include "game/race/replay_store.h"
#include "game/race/race_setup.h"
#include "game/race/race_state.h"
#include "game/race/racer_pool.h"
#include "game/race/racer_slots.h"
#include "game/race/team_setup.h"
#include "game/racer/game_object.h"
#include "game/shell/engine_setup.h"
#include "game/sim/physical_object.h"
#include "game/sim/sim_hooks.h"
#include "game/world/checkpoints.h"
#include "game/world/collision_ground.h"
#include "game/world/collision_mesh.h"
#include "game/world/collision_tree.h"
#include "game/world/level_load.h"
#include "game/world/level_resources.h"
#include "game/world/particles.h"
#include "game/world/picture_loader.h"
#include "game/world/glow_quads.h"
#include "game/world/race_world_systems.h"
#include "game/world/shape_table.h"
#include "game/world/texture_loader.h"

namespace {

// The gates and the level resources (scenery, collision grid), while the world they stand in is
// still there; nothing when none exists.
void releaseLevelContent() {
  delete gCheckPointList;
  gCheckPointList = nullptr;
  releaseLevelResources();
}

}  // namespace

void releaseGameWorld() {
  if (!gRaceWorldLoaded) return;
  releaseRaceWorldSystems();
  releaseLevelContent();
  gRacerList.releaseSprites();
  gHudPopups.release();
  destroyDirectionArrow();
  coFreeAllObjects();
  coRemoveRecursiveBoundingBoxes();
  coFreeContactBuffers();
  if (gGameLight.state == 51 && gGameWorld.state == kWorldCreated) {
    qv_DetachLightSource(&gGameWorld, &gGameLight);
    fatalOnEngineError("qv_DetachLightSource error");
  }
  if (!removeParticleSystem()) FatalClientError("removeParticleSystem error");
  if (!removeCameraSystem()) FatalClientError("removeCameraSystem error");
  EndReplayRecording();
  FreeGlowQuads();
  for (GameObject* r = gPlayerList; r != nullptr; r = r->next) {
    if (r->body != nullptr && gPhysicalObjectList != nullptr) {
      gPhysicalObjectList->remove(static_cast<PhysicalObject*>(r->body));
    }
  }
  gPlayerList = nullptr;
  gLocalPlayer = nullptr;
  gRaceOrder = nullptr;
  for (GameObject*& entry : gRacersBySlot) entry = nullptr;
  destroyRacerObjects();
  // The venue: terrain generator, backdrop, level objects, level shapes and level textures.
  releaseVenueWorld();
  releaseRaceTextPorts();
  qv_ClearError();
  if (gGameWorld.state == kWorldCreated) {
    qv_ReleaseWorld(&gGameWorld);
    fatalOnEngineError("qv_ReleaseWorld error");
  }
  freeMessageLines();
  releaseRaceHud();
  gRaceWorldLoaded = 0;
  gRace.worldLoaded = 0;
}

void endGame() {
  gReplayPlaying = 0;
  releaseGameWorld();
  releaseLevelContent();  // a race start that the fatal exit cut short
  deleteTeamManagers();
  // The shared game resources.
  releaseHudResources();
  releaseTextPortHud();
  freeGameEventPools();
  UnloadCommonPictures();
  ReleaseAllTextures();
  UnloadAllCommonPictureSlots();
  UnloadCommonShapes();
  qv_ClearError();
  // The external files stay mounted: the engine's shutdown in the fatal exit closes them, and a test
  // that passes through a fatal path keeps the archives it mounted.
}

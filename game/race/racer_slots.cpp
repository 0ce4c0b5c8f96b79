/*
 * Builds the racer records at load time, puts the ones a race needs into play, and tears them down
 * afterwards. createRacerObjects allocates one array, gRacerSlots, and fills each record with its
 * recorder, shape, sled and collision object. activateRacers then picks slots by race type and
 * hands each to activateRacer, which links the record into gPlayerList, names it by kind and
 * registers it with the standings and world. Creation must come before activation, since
 * activateRacer returns at once without the array. The lists only link these records; the array
 * owns them until destroyRacerObjects.
 */
#include "game/race/racer_slots.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/scene/world.h"
#include "game/race/hud/racer_list.h"
#include "game/race/race_hooks.h"
#include "game/race/replay_store.h"
#include "game/race/ghost_names.h"
#include "game/race/run_recorder.h"
#include "game/race/race_setup.h"
#include "game/race/race_state.h"
#include "game/race/racer_pool.h"
#include "game/race/teams.h"
#include "game/racer/game_object.h"
#include "game/settings/game_settings.h"
#include "game/settings/race_lap_count.h"
#include "game/settings/startup_flags.h"
#include "game/shell/engine_setup.h"
#include "game/sim/physical_object.h"
#include "game/sim/rider_data.h"
#include "game/world/skins.h"
#include "game/sim/sim_hooks.h"
#include "game/world/collision_mesh.h"
#include "game/world/race_world_systems.h"
#include "game/world/shape_table.h"

namespace {

constexpr int32_t kRacerShape = 39;
qv_Instance gSharedMarker = {};
bool gSharedMarkerPlaced = false;

// The field is cleared first and at most its size less one is copied, so a long name is cut and
// the text stays terminated; null gives an empty name.
void setName(GameObject* racer, const char* name) {
  std::memset(racer->name, 0, sizeof racer->name);
  if (name != nullptr) std::memcpy(racer->name, name, strnlen(name, sizeof racer->name - 1));
}

}  // namespace

void createRacerObject(int32_t slot) {
  if (gRacerSlots == nullptr || slot < 0 || slot >= kRacerSlotCount) return;
  GameObject* racer = &gRacerSlots[slot];
  initRacerObject(racer);
  // The pointer is overwritten without freeing an earlier recorder, so an existing slot goes
  // through destroyRacerObject before it is created again.
  racer->runRecorder = new RunRecorder;
  racer->slot = static_cast<uint8_t>(slot);
  racer->collisionMask = static_cast<uint16_t>(CO_LAYER_B);  // every racer starts in the surface layer
  // The shape slots this racer uses are found by difference: with the counter at 50 before and 58
  // after, they are 51 to 58. Nothing else may load shapes between here and the end of the
  // function.
  const int32_t before = gGameObjectShapeSlot;
  CreateGameObjectShape(&racer->instance, kRacerShape);
  // Hidden: the sled body and rider models are what is seen of the racer.
  racer->instance.flags = static_cast<uint8_t>(racer->instance.flags & ~kInstanceActive);
  CreatePlayerSled(racer, 0, 0, gDefaultSkinSet);
  racer->engineSoundBase = 120.0f;
  racer->net.statesReceived = 0;
  racer->sim.contactState = 0;
  coCreateRacerObject(racer);
  racer->firstShapeSlot = before + 1;
  racer->lastShapeSlot = gGameObjectShapeSlot;
}

void createRacerObjects() {
  if (gRacerSlots == nullptr) gRacerSlots = new GameObject[kRacerSlotCount];
  for (int32_t slot = 0; slot < kRacerSlotCount; ++slot) createRacerObject(slot);
}

// Releases what the record holds but not the record itself, which is part of the gRacerSlots
// array.
void destroyRacerObject(GameObject* racer) {
  if (racer == nullptr) return;
  if (racer->teamMember != nullptr) racer->teamMember->setRacer(nullptr);  // the member outlives the record
  delete racer->runRecorder;
  racer->runRecorder = nullptr;
  if (racer->instance.shape != nullptr) deallocateGameObjectShape(&racer->instance);
  qv_ClearError();
  freeRiderData(racer);
  // If creation used no shape slot, the first is one above the last (51 and 50), and nothing is
  // unloaded.
  if (racer->lastShapeSlot >= racer->firstShapeSlot && racer->firstShapeSlot > 0) {
    UnloadShapeSlots(racer->firstShapeSlot, racer->lastShapeSlot);
  }
  qv_ClearError();
}

void destroyRacerObjects() {
  if (gRacerSlots == nullptr) return;
  for (int32_t slot = 0; slot < kRacerSlotCount; ++slot) destroyRacerObject(&gRacerSlots[slot]);
  delete[] gRacerSlots;
  // The null lets the next createRacerObjects allocate afresh and makes a second destroy return at
  // once.
  gRacerSlots = nullptr;
}

void activateRacer(int32_t slot, int32_t skin, int32_t kind) {
  if (gRacerSlots == nullptr || slot < 0 || slot >= kRacerSlotCount) return;
  GameObject* racer = &gRacerSlots[slot];
  // insertRacer adds at the head, so gPlayerList runs in reverse order of activation. There is no
  // check for a slot already linked, so each slot is activated once per race.
  insertRacer(&gPlayerList, racer);
  if (gPhysicalObjectList != nullptr && racer->body != nullptr) {
    gPhysicalObjectList->add(static_cast<PhysicalObject*>(racer->body));
  }
  racer->kind = kind;
  switch (kind) {
    case kRacerLocal:
      gLocalPlayer = racer;
      setName(racer, gGameSettings.player_name);
      if (racer->runRecorder != nullptr) racer->runRecorder->restart(0.125f);
      break;
    case kRacerNetwork:
      setName(racer, raceNetPlayerName(slot));
      break;
    case kRacerComputer: {
      setName(racer, "");
      // The difficulty setting is the default; in a championship the hook may replace it through
      // the pointer, along with the rider's name.
      int32_t level = gAiDifficulty;
      if (gChampionshipRace != 0 && gRaceHooks.championshipRider != nullptr) {
        char name[sizeof racer->name] = {};
        if (gRaceHooks.championshipRider(slot, name, static_cast<int32_t>(sizeof name), &level)) {
          setName(racer, name);
        } else {
          pickGhostRiderName(racer);  // a season without standings rows
        }
        // Only the championship path is clamped, to 0 to 6, because there the level can come from
        // the hook.
        level = std::clamp<int32_t>(level, 0, 6);
      } else {
        pickGhostRiderName(racer);
      }
      if (racer->runRecorder != nullptr) {
        racer->runRecorder->loadAiLapsAndGhosts(level, gRaceLapCount, gGhostRace != 0, racer);
      }
      break;
    }
    case kRacerReplay:
      setName(racer, replayRacerName(slot));
      break;
    default: {
      char name[32];
      std::snprintf(name, sizeof name, "Player %d", slot + 1);
      setName(racer, name);
      break;
    }
  }
  racer->skin = static_cast<int16_t>(skin);
  // The skin is stored before this point so that the standings and world systems receive a
  // complete record.
  if (!raceDrawsNothing()) {
    gRacerList.addRacer(racer);
    addRacerToWorldSystems(racer);
  }
}

void activateRacers() {
  if (gReplayToPlay != 0) {
    GameObject* first = nullptr;
    for (int32_t slot = 0; slot < kRacerSlotCount; ++slot) {
      if (!replaySlotPresent(slot)) continue;
      activateRacer(slot, slot, kRacerReplay);
      if (first == nullptr) first = &gRacerSlots[slot];
    }
    // Replay racers do not set gLocalPlayer in activateRacer, so the lowest slot present in the
    // replay takes that role.
    if (first != nullptr) gLocalPlayer = first;
  } else if (gNetworkGame != 0) {
    const int32_t own = raceNetLocalSlot();
    bool ownRacer = false;
    for (int32_t slot = 0; slot < kSessionSlotCount; ++slot) {
      if (!raceNetSessionSlotInUse(slot)) continue;
      const uint8_t* team = raceNetTeamIndexOf(slot);
      // Without a team index the slot number serves as the skin.
      activateRacer(slot, team != nullptr ? *team : slot, slot == own ? kRacerLocal : kRacerNetwork);
      ownRacer = ownRacer || slot == own;
    }
    // A dedicated host with no racer of its own still gets a gLocalPlayer, but this spare record
    // is not activated and so stays out of gPlayerList.
    if (!ownRacer && gDedicatedHost != 0) {
      initRacerObject(&gHostSpareRacer);
      gHostSpareRacer.slot = static_cast<uint8_t>(own);
      gLocalPlayer = &gHostSpareRacer;
    }
  } else {
    // A colour outside 0 to 7 falls back to 0.
    const int32_t chosen = gGameSettings.player_color < 0 || gGameSettings.player_color > 7 ? 0 : gGameSettings.player_color;
    for (int32_t i = 0; i < gRace.racerCount; ++i) {
      // The chosen skin and skin 0 swap places so that no two racers share one: with 3 chosen,
      // racer 0 gets 3, racer 3 gets 0 and the others keep their own number.
      const int32_t skin = i == 0 ? chosen : i == chosen ? 0 : i;
      activateRacer(i, skin, i == 0 ? kRacerLocal : kRacerComputer);
    }
  }
}

void activateAllSlots() {
  for (int32_t slot = 0; slot < kRacerSlotCount; ++slot) activateRacer(slot, 0, kRacerUnassigned);
}

// The record comes from allocRacerObject, not from gRacerSlots, so the slot teardown does not free
// it; it has to go back through freeRacerObject.
GameObject* createMissileObject(int32_t shapeSlot) {
  GameObject* missile = allocRacerObject();
  if (missile == nullptr) FatalClientError("Could not allocate missile object.");
  initRacerObject(missile);
  missile->kind = kRacerMissile;
  CreateGameObjectShape(&missile->instance, shapeSlot);
  return missile;
}

// There is a single marker, so each call moves it. The instance is initialised on the first call
// only; later calls change just the position and the first angle.
void placeSharedMarker(float x, float y, float z, uint16_t heading) {
  if (!gSharedMarkerPlaced) {
    qv_InitInstance(&gSharedMarker);
    gSharedMarkerPlaced = true;
  }
  gSharedMarker.pos.x = x;
  gSharedMarker.pos.y = y;
  gSharedMarker.pos.z = z;
  gSharedMarker.pos.angles[0] = heading;
}

// The suit materials are the skins' (not built yet): the racer keeps its instance's materials.
void setSuitSkinBySkin(GameObject*) {}
void setSuitSkinByModel(GameObject*, int32_t) {}
void setSuitSkinByTeam(GameObject*, int32_t) {}
void resetSuitSkin(GameObject*) {}

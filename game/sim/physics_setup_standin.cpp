// TEMPORARY STAND-IN: see physics_setup_standin.h.
#include "game/sim/physics_setup_standin.h"

#include "engine/base/game_hooks.h"
#include "game/sim/physical_object.h"

void InitVehiclePhysics() {
  if (gPhysicalObjectList == nullptr) gPhysicalObjectList = new PhysicalObjectList;
}

void DeletePhysicalObjectList() {
  delete gPhysicalObjectList;
  gPhysicalObjectList = nullptr;
}
void SetHandlingProfileDefaults() {}
void LoadRiderAnimation() {}

// The animation loader's error exit: there is no rider animation to free yet.
void RiderAnimParseError(const char* message) { FatalClientError(message); }

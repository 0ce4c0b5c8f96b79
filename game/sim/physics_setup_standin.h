// TEMPORARY STAND-IN for the sled physics set-up and release that the start-up and the fatal exit
// call, the handling profiles' defaults and the rider animation's loading. The sled physics set-up,
// the handling profiles and the rider simulation replace this file; until then the set-up only creates
// the body list (gPhysicalObjectList), nothing is loaded, and every release is safe at any time.
#pragma once

// The physics set-up at start-up: the global body list (once).
void InitVehiclePhysics();
// Frees the body list (not the bodies, which their racers own); safe when none exists (the fatal exit
// calls it).
void DeletePhysicalObjectList();
// The built-in handling presets and those of the configuration.
void SetHandlingProfileDefaults();
// Loads the rider animation database.
void LoadRiderAnimation();

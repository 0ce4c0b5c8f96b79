// TEMPORARY STAND-IN for the sled physics set-up and release that the start-up and the fatal exit
// call, the handling profiles' defaults and the rider animation's loading. The sled physics set-up,
// the handling profiles and the rider simulation replace this file; until then nothing is set up or
// loaded, and every release is safe at any time.
#pragma once

// The physics set-up at start-up.
void InitVehiclePhysics();
// Frees the physical objects; safe when none exist (the fatal exit calls it).
void DeletePhysicalObjectList();
// The built-in handling presets and those of the configuration.
void SetHandlingProfileDefaults();
// Loads the rider animation database.
void LoadRiderAnimation();

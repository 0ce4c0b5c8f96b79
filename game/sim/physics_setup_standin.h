// TEMPORARY STAND-IN for the rider animation's loading that the start-up calls. The rider simulation
// replaces this file; until then nothing is loaded.
#pragma once

// Loads the rider animation database.
void LoadRiderAnimation();

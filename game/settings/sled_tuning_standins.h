// TEMPORARY STAND-IN for the sled physics set-up's base-constant backup and contact constants.
// The sled physics set-up (with SaveBaseConstants, the eight tuned physics constants and the surface
// contact table) will replace this file; until then both operations do nothing, which is all the
// sled tuning relies on: it calls RestoreBaseConstants before it rescales the constants and
// PropagateContactConstants after.
#pragma once

// Puts every tuned physics constant back to its saved base value.
void RestoreBaseConstants();
// Refills the surface contact table from the current physics constants.
void PropagateContactConstants();

/*
 * Defines the single shared debug-key record, with every key up at start.
 */
#include "game/input/debug_keys.h"

DebugKeys gDebugKeys;

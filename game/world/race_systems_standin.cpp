// TEMPORARY STAND-IN: see race_systems_standin.h.
#include "game/world/race_systems_standin.h"

void buildOccludingShapeList() {}

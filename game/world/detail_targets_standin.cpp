// TEMPORARY STAND-IN: see detail_targets_standin.h.
#include "game/world/detail_targets_standin.h"

void setSnowFallEnabled(bool) {}
void showTrackMarks(bool) {}
void hideTrackMarks(bool) {}

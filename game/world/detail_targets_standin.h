// TEMPORARY STAND-IN for what the graphics detail settings change in the race world besides the
// terrain and the physics: the snowfall and the track marks. The snowfall and the track marks replace
// this file. Until then there is nothing to switch: the calls are accepted and change nothing.
#pragma once

#include <cstdint>

// SnowFall::setEnabled of the race's snowfall (nothing outside a race).
void setSnowFallEnabled(bool enabled);
// TrackSystem::showMarks / hideMarks of the race's track marks: the other sleds' or the own ones.
void showTrackMarks(bool others);
void hideTrackMarks(bool others);

// TEMPORARY STAND-IN for the racer visuals the rider's creation and pose use that are not built yet:
// the track belt's texture switch and the snow track marks' reset. The track marks replace this file.
// Until then the belt keeps its texture and a reset is only counted.
#pragma once

#include <cstdint>

struct GameObject;
struct qv_Instance;

// The track belt's texture switch by speed: nothing here.
void animateTrackBelt(qv_Instance* belt, float speed);

// The racer's slot of the snow track marks restarts (no mark joins the old position to the new).
void resetSledTrackMarks(GameObject* racer);
extern int32_t gTrackMarkResets;

// The direction arrow: a 3D arrow of the world (common shape 1) held in front of the camera that
// points the local racer to the nearest point of its next gate line (the last gate until the racer has
// left the start gate). Shown only in a running lap race outside replays, before the local finish,
// while "show_direction_arrow" is on (2: a higher camera, the arrow lower in the view).
#pragma once

#include <cstdint>

struct qv_Instance;
struct Vector3;

// The arrow's instance (null when none) and whether the guide has left the start gate.
extern qv_Instance* gDirectionArrow;
extern uint8_t gDirectionArrowStartPassed;

void createDirectionArrow();
void resetDirectionArrowGuide();
void destroyDirectionArrow();
void updateDirectionArrow();
// The point the arrow aims at for a racer at `position` and gate `gate`: the nearest point of the gate
// line between its posts, 100 units above the ground under it.
Vector3 directionArrowAim(const Vector3& position, int32_t gate);

// What the rigid-body files share about a body's racer: whether replay playback freezes the body,
// whether its collisions are on and its contact mode.
#pragma once

#include <cstdint>

struct GameObject;
class PhysicalObject;

// In replay playback a racer neither held at its start nor present in the replay is not moved by
// integration or impulses (a body without racer neither).
bool bodyFrozenByReplay(const GameObject* racer);
// The racer's collision switch (off for a body without racer).
bool racerCollisionsOn(const GameObject* racer);
// The racer's contact mode (the body's own copy for a body without racer).
int32_t racerContactMode(const PhysicalObject* body);
// The racer's rigid body; none for no racer or a racer without body.
PhysicalObject* racerBody(GameObject* racer);

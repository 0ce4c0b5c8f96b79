// The game's hook in the engine's visible-shape scan (VisibleInstanceCallback, declared in
// engine/base/game_hooks.h) and the level-of-detail switch of the level objects.
//
// For every visible copy that carries an object-registry reference: the cube of its shape's radius
// around its position is tested against gViewFrustum; outside, nothing happens. Otherwise the
// level-of-detail chain is settled (HandleShapeLOD) and a racer's game object is marked as seen.
//
// Levels by distance from the camera (gViewFrustum's camera position): level = distance / 17500,
// truncated, 0 to 4. A chain member whose level differs walks the level-object list to the member of
// the wanted level, hides itself and shows that one; a walk that leaves the chain or reaches either
// end of the list keeps the drawing unchanged.
#pragma once

#include <cstdint>

struct qv_Instance;

inline constexpr float kLodDistanceStep = 17500.0f;

// Calls of VisibleInstanceCallback since program start (or the last reset).
extern int32_t gVisibleInstanceCalls;

// The level a chain member at that distance wants (0 to 4).
int16_t lodLevelForDistance(float distance);

// The switch for one visible instance (a copy from the visible list or the object's own instance).
void HandleShapeLOD(qv_Instance* instance);

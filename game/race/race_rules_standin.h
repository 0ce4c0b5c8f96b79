// TEMPORARY STAND-IN for the race session's own later parts that the race start and the race frame
// call: the HUD's sound step and view size. Each later issue removes its part. Until then each keeps
// what the race relies on.
#pragma once

#include <cstdint>

#include "engine/base/oriented_object.h"
#include "engine/base/vector3.h"

struct GameEvent;
struct GameObject;

// HUD.
void hudSoundStep();
void setHudViewSize(int32_t width, int32_t height);

// The checkpoint gates' event calls (gWorldHooks): a record from the event queue's pool, and its posting
// through the queue.
GameEvent* allocRaceGameEvent();
void postRaceGameEvent(GameEvent* event);

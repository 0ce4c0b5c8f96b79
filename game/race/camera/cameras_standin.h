// TEMPORARY STAND-IN for what the cameras call of later parts: the chat input line's open state (the
// HUD's message lines), the standings' leader (the HUD's standings) and the replay's look-ahead sample
// (replays). Each does the least the cameras rely on: the chat line is closed, the leader is the head
// of the race order, and the look-ahead sample is the racer's current pose.
#pragma once

#include "engine/base/oriented_object.h"
#include "engine/base/vector3.h"

struct GameObject;

// The in-race chat input line is open.
bool chatInputOpen();
// The first racer of the standings (RacerList::racerAt(1)): the head of the race order.
GameObject* standingsLeader();
// The racer's recorded pose `offset` seconds from now: its current pose (false without a body).
bool InterpolateReplaySample(GameObject* racer, float offset, Vector3* position, OrientedObject* orientation);

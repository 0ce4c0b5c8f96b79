// TEMPORARY STAND-IN: see race_rules_standin.h.
#include "game/race/race_rules_standin.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/game_clock.h"
#include "game/race/hud/hud_popups.h"
#include "game/race/hud/racer_list.h"
#include "game/race/race_parts_standin.h"
#include "game/race/race_state.h"
#include "game/race/game_event_queue.h"
#include "game/racer/game_object.h"
#include "game/settings/race_lap_count.h"
#include "game/sim/sim_hooks.h"
#include "game/world/checkpoints.h"
#include "game/world/collision_hooks.h"
#include "game/settings/startup_flags.h"
#include "game/shell/engine_setup.h"
#include "game/shell/frame_clock.h"

void hudSoundStep() {}
void setHudViewSize(int32_t, int32_t) {}

// Hands out the event without its queue node. The result is null when no node was to be had, so a
// caller must test it before filling it in.
GameEvent* allocRaceGameEvent() {
  GameEventNode* node = allocGameEvent();
  return node != nullptr ? node->event : nullptr;
}
// The node is found again from the event, so the event must be one that belongs to a queue node.
// Null is ignored.
void postRaceGameEvent(GameEvent* event) {
  if (event != nullptr) postGameEvent(gameEventNodeOf(event));
}

// The HUD's hooks: see hud_hooks.h.
#include "game/race/hud/hud_hooks.h"

#include "game/audio/sound_hooks.h"
#include "game/input/input_hooks.h"
#include "game/race/hud/hud_popups.h"
#include "game/race/hud/hud_resources.h"
#include "game/race/hud/message_lines.h"
#include "game/race/hud/racer_list.h"
#include "game/sim/sim_hooks.h"
#include "game/world/world_hooks.h"

void installHudHooks() {
  gSoundHooks.spawnCountdownPopup = spawnCountdownPopup;
  // While the race's chat line is open the keyboard is read every frame and typing keys steer nothing.
  gInputHooks.chatLineOpen = chatLineOpen;
  // 0 for the first place, and for a racer when the list is empty.
  gSimHooks.standingsPlace = [](GameObject* racer) { return gRacerList.indexOf(racer) - 1; };
  gWorldHooks.loadHudResources = loadHudResources;
}

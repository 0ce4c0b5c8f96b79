// What the HUD answers to the rooms below the race session: the start countdown's pop-ups (sound), the
// chat line's open flag (input), the local racer's place in the standings (rider) and the HUD's
// resources loaded with the menu texts (race world).
#pragma once

void installHudHooks();

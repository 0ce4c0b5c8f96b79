// Fills the replay entries of gSimHooks, gInputHooks and gSoundHooks (program start).
#pragma once

// During playback no sound starts while gFrameTime is below it: a replay played again from another
// clock (ResetPlayersForRun) is silent while its racers take their poses.
extern float gReplaySoundResumeTime;

void installReplayHooks();

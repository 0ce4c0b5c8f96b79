// TEMPORARY STAND-IN for what the race HUD calls of replays, until they exist: the played replay's
// length in seconds (0: the replay progress bar stays at width 0).
#pragma once

float replayLengthSeconds();

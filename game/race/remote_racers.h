// The smoothing of racers driven on other machines: every race frame the last three racer states of
// each network racer become the pose the simulation pulls its body toward (the racer's target position,
// velocity and angles). Extrapolated from the newest state on every link (the jump a new state brings
// blended out over 0.125 s, never past where a braking sled stops), so a racer is shown where its owner
// was a link's delay ago; a crashed rider's sled stays at the newest state's place; racers gone silent
// are laid on the ground, results are bounded and guarded against values that are not numbers, and
// during the start remote racers are kept from lagging behind.
#pragma once

struct GameObject;

// For every racer of gPlayerList but the local one that is of kind 1 and whose rider is not in a stunt
// (states 2 to 5): extrapolateRemoteRacer.
void extrapolateRemoteRacers();

// The racer's smoothed pose for this frame, which its body follows (followsTarget) while it is off its
// start run; nothing before its fifth racer state.
void extrapolateRemoteRacer(GameObject* racer);

// The speed limit of a smoothed racer, units per second.
inline constexpr float kRemoteSpeedLimit = 5277.78f;

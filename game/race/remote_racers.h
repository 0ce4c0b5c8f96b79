// The smoothing of racers driven on other machines: every race frame the last three racer states of
// each network racer become the pose the simulation pulls its body toward (the racer's target position,
// velocity and angles). Extrapolated from the newest state (the jump a new state brings blended out
// over 0.125 s), or on slow links played back a little in the past between states; racers gone silent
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

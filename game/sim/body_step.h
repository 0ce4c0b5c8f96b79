// The per-frame body step's helpers that the race session and the detail settings reach: the table of
// squared distances between the racers' bodies, the test of another racer being near, and the near
// distance of the viewed racer that the graphics detail sets.
#pragma once

#include <cstdint>

struct GameObject;

// Squared distances between the bodies of the racers in slots i and j (symmetric).
inline constexpr int kRacerSlots = 8;
extern float gRacerDistanceSq[kRacerSlots][kRacerSlots];

// The detail level's squared distance within which the viewed racer counts as near (0: never).
extern float gNearRacerDistanceSq;
void setNearRacerDistanceSquared(float distanceSquared);

// Writes the squared distance from this racer's body to every other racer's body of gPlayerList into
// both cells of each pair. Racers without a body or with a slot outside 0-7 are left out.
void updateRacerDistances(GameObject* racer);
// True when another racer of gPlayerList is near enough for full simulation: the viewed racer within
// the detail level's distance, any other within 1000 units (by the table's squared distances).
bool isOtherRacerNear(GameObject* racer);

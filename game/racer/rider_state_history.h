// The history of rider states received for a racer driven on another machine: the last few positions
// and angles with their time stamps (the host's clock), and the velocities, angular rates and
// accelerations derived from them, each with a copy of its previous newest entry; the newest raw sample;
// and the estimate of how late states arrive. The network session writes it for every state it applies
// (game/net/rider_state_wire.h) and mirrors the three newest entries into the racer's snapshots, which
// the remote-racer smoothing reads. Every history is kept oldest first.
#pragma once

#include <cstdint>

#include "engine/base/vector3.h"

inline constexpr int32_t kControlSourceNetwork = 4;  // the racer is driven by received states

struct RiderStateHistory {
  int16_t controlSource = 0;
  Vector3 positions[4];
  Vector3 previousNewestPosition;
  Vector3 angles[4];  // yaw, pitch, roll in radians
  Vector3 previousNewestAngles;
  Vector3 velocities[3];
  Vector3 previousNewestVelocity;
  Vector3 angularRates[3];  // over the oldest interval, over the middle one, the newest (a mean)
  Vector3 previousNewestAngularRate;
  Vector3 accelerations[3];
  Vector3 previousNewestAcceleration;
  Vector3 angularAccelerations[3];  // the newest is always zero
  Vector3 previousNewestAngularAcceleration;
  // The newest received position and its stamp, the one before, and whether it is new.
  Vector3 rawPosition;
  float rawStamp = 0.0f;
  Vector3 previousRawPosition;
  float previousRawStamp = 0.0f;
  uint8_t newSample = 0;
  // Time stamps of the four positions, and when the two newest arrived (the host's clock).
  float stamps[4] = {};
  float previousNewestStamp = 0.0f;
  float arrivals[2] = {};  // [0] the previous newest, [1] the newest
  uint8_t tooClose = 0;    // the newest stamp came less than 1 ms after the one before
  // Lag: the average over ten samples (-1 until the first ten are in), the running count and sum.
  float averageLag = -1.0f;
  int32_t lagCount = 0;
  float lagSum = 0.0f;
};

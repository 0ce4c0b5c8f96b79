// The followed sled's sounds: suspension impacts, the engine (idle, cruise, acceleration, high revs,
// its stop after the finish), the belt, the snow under the track, bumps, studs on hard ground, the
// brake and the revving before the start. PhysicalKVShipObject::playSledSounds plays them once per
// race frame for the racer the camera follows; these are the values all sleds share.
#pragma once

#include <cstdint>

// The cruise loop's pitch reference (km/h; 200 at start-up), the brake sound's latch, the earliest
// next bump sound (gFrameTime seconds), and whether the engine-stop sound has played since the sled
// was last placed on the ground (set at start-up).
extern float gCruisePitchReference;
extern uint8_t gBrakeSoundOn;
extern float gNextBumpTime;
extern uint8_t gEngineStopPlayed;

// The sound numbers of the sled.
enum SledSound : int32_t {
  kSledSnowHard = 1,
  kSledImpactLeft = 2,
  kSledImpactRight = 3,
  kSledImpactTrack = 4,
  kSledStuds = 32,  // 32 to 35
  kSledSnowSoft = 37,
  kSledSnowDeep = 38,
  kSledCruise = 63,
  kSledCruiseOld = 64,
  kSledAccelerate = 65,
  kSledIdle = 66,
  kSledRev = 67,
  kSledHighRevs = 68,
  kSledBelt = 69,
  kSledTrackImpact = 70,
  kSledDeepImpact = 71,
  kSledBrake = 72,
  kSledBump = 73,      // 73 to 77
  kSledHardBump = 78,  // 78 to 81
  kSledEngineStop = 84,
};

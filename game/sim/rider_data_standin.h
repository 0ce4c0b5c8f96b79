// TEMPORARY STAND-IN for the rider's sled-and-rider record, of which the sled set-up reads only the
// two suspension half-travels. The rider issue's record replaces this file; until then a racer without
// rider data gets the travels the sled creation gives every rider (7.0 front, 6.0 rear).
#pragma once

struct RiderData {
  float frontHalfTravel = 7.0f;  // the ski springs hang twice this
  float skiAngleFactor = 0.17453f;
  float rearHalfTravel = 6.0f;   // the track springs hang twice this
};

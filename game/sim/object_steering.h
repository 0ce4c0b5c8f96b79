// Steering and control helpers of free-moving game objects that nothing in the race calls: aiming a
// position record at a point, yaw differences, steering toward the map centre, centring the controls,
// the per-frame callback switches, ducking away from the terrain (with the damage it does), and
// turning a record's heading step by step.
#pragma once

#include <cstdint>

#include "game/racer/game_object.h"

struct qv_Pos;

// Turns `pos` toward the whole-number point: yaw from the plan direction (the two plan differences
// each divided by 100, the angle with its quadrant), pitch from the height difference over the plan
// distance; both as 16-bit angles (degrees x 65536 / 360). Nothing when the plan distance is 0.
void aimAtPoint(qv_Pos* pos, int32_t x, int32_t y, int32_t z);

// The yaws of a and b as whole degrees, (yaw x 360 + 91) / 65536 modulo 360, and a - b brought into
// -180..180.
int32_t yawDifferenceDegrees(const qv_Pos& a, const qv_Pos& b);
// a's yaw - b's yaw as 16-bit angles, -32768..32767.
int32_t yawDifference16(const qv_Pos& a, const qv_Pos& b);

// Steers the object toward the map centre (131072, 131072): with b the yaw difference in degrees
// between its record and that record aimed at the centre at its own height, the lean axis 127 and
// the steering axis 127 within 10 degrees, otherwise toward the centre (hard over when the object
// rolls the wrong way); throttle 1.0 and the brake 0. Inside the map (x and y strictly between 0 and
// 262144) the object's update callback is cleared.
void steerTowardsMapCentre(GameObject* object);

// The three axes 127, throttle 0, brake and fire 0.
void centreControls(GameObject* object);
// The same, then the default update callback (racerFrameHookNoop) unless `keepCallback`.
void centreControlsAndArm(GameObject* object, bool keepCallback);
// The same as centreControls, then throttle 1.0 and brake 0; the update callback is cleared unless
// `keepCallback`.
void centreControlsFullThrottle(GameObject* object, bool keepCallback);
// Clears the update callback.
void clearObjectCallback(GameObject* object);

// Probes the terrain around the object and ducks away: a copy of its record moves by (0, 250, 0),
// (0, -500, 0), (-250, 25, 0), (500, 0, 0) in turn along its own axes; at the first probe whose terrain
// height (terrainBilinearHeight) is above the probe's height - 30 the object's pitch turns by +1820 or
// -364, or its roll by +1820 or -1820 (first to fourth probe), and its height becomes that terrain
// height + 40. Without a probe hit its own point is tested the same way (only the height changes).
// After a hit its energy falls by |speed| x 0.001; at 0 or less (unless a network game runs and the
// object is not the local racer) a kind-1 event is posted (sequence -1, stamp -1, race time gFrameTime,
// source the local racer's slot, target the object's); dropped when the event pool is exhausted.
// True when something was hit.
bool avoidTerrainAndDamage(GameObject* object);

// Turns the object's yaw by 1456 (8 degrees) toward `targetYaw` in the positive direction (or the
// negative one); once it is reached the yaw is set exactly and `next` becomes the update callback.
// True on arrival.
bool turnTowardsTargetYaw(GameObject* object, uint16_t targetYaw, bool positive, GameObjectCallback next);
// Adds 364 (2 degrees) and 910 (5 degrees) to the yaw.
void turnBy2Degrees(GameObject* object);
void turnBy5Degrees(GameObject* object);

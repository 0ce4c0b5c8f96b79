/*
 * Keeps a camera behind a racer and writes its pose to the game view port each frame. Settings
 * flow from the fixed table into the preset arrays; the camera keys change those arrays and push
 * each change into the camera of the same index. A frame handles the keys first, then the follow
 * step turns the stored orientation part of the way toward the wanted one and derives the position
 * from it. Attaching reads the offset and distance, so they must be set before it. The crash view
 * saves part of the presets, holds the heading, and restores the saved values when it ends.
 */
#include "game/race/camera/chase_camera.h"

#include <cmath>

#include "engine/base/clamped_ratio.h"
#include "game/input/racer_controls.h"
#include "game/race/camera/camera_view.h"
#include "game/race/camera/producer.h"
#include "game/race/camera/producer_scenes.h"
#include "game/race/camera/scene_camera.h"
#include "game/racer/game_object.h"
#include "game/shell/engine_setup.h"
#include "game/shell/frame_clock.h"
#include "game/sim/angles.h"
#include "game/sim/racer_frame_routines.h"
#include "game/sim/sim_hooks.h"
#include "game/world/camera_path_tables.h"
#include "game/world/pose_transform.h"
#include "game/world/terrain.h"

ChaseCamera gChaseCameras[kChaseCameraCount];
ChaseCamera gProducerChaseCamera;
// These arrays start at zero, so applyChasePreset must have filled an index before
// initChaseCameras builds a camera from it. Key adjustments are kept here and therefore survive a
// new initChaseCameras.
float gChasePresetTilt[kChaseCameraCount];
float gChasePresetDistance[kChaseCameraCount];
float gChasePresetHeadingOffset[kChaseCameraCount];
float gChasePresetHeadingLag[kChaseCameraCount];
uint8_t gChasePresetPitchFollows[kChaseCameraCount];
float gChaseSavedHeadingOffset[kChaseCameraCount];
uint8_t gChaseSavedPitchFollows[kChaseCameraCount];
float gCrashViewFlag = 0.0f;
SceneCamera gChaseSceneCamera;
float gCameraKeyTime = 0.0f;

namespace {

struct ChasePreset {
  float tilt, distance, headingOffset, headingLag;
  uint8_t pitchFollows;
};
// Tilts are in radians: 0.19635 is 11.25 degrees and 0.54978 is 31.5 degrees. The row order is the
// chase index.
constexpr ChasePreset kPresets[kChaseCameraCount] = {
    {0.19635f, 200.0f, 0.0f, 0.4f, 0},   // very close
    {0.54978f, 400.0f, 0.0f, 0.4f, 1},   // close
    {0.54978f, 1000.0f, 0.0f, 0.5f, 1},  // medium
    {0.54978f, 2000.0f, 0.0f, 0.6f, 0},  // far
};
constexpr float kPitchLag = 0.4f;
constexpr float kRollLag = 0.5f;
constexpr float kTargetLift = 100.0f;
constexpr float kTerrainClearance = 100.0f;
constexpr float kLookBackDistance = 1500.0f;
constexpr float kTwoPi = 6.28318f;

// The slots of gCameraKeys.
enum CameraKey {
  kZoomOut = 0, kZoomIn = 1, kLift = 2, kLower = 3, kRotateRight = 4, kRotateLeft = 5, kReset = 6,
  kResponsivenessDecrease = 7, kResponsivenessIncrease = 8, kSwitchPitchLinkage = 9,
};

bool validIndex(int32_t i) { return i >= 0 && i < kChaseCameraCount; }


// The followed sled's position and angles (the racer's instance without a body).
void sledPose(const GameObject* racer, Vector3* position, float* heading, float* pitch) {
  if (racer->body != nullptr) {
    *position = racer->body->position;
    *heading = racer->body->yaw;
    *pitch = racer->body->pitch;
    return;
  }
  *position = Vector3{racer->instance.pos.x, racer->instance.pos.y, racer->instance.pos.z};
  *heading = angle16ToRadians(racer->instance.pos.angles[0]);
  *pitch = angle16ToRadians(static_cast<int16_t>(racer->instance.pos.angles[1]));
}

// Moves an angle by a share of its difference from the wanted one. A set snap flag or a lag of
// zero or less takes the whole difference in one frame.
float turnToward(float angle, float wanted, uint8_t snap, float lag) {
  if (snap != 0) return wanted;
  const float share = lag > 0.0f ? ClampedRatio(&lag, gFrameStep) : 1.0f;
  return angle + angleDiffRadians(wanted, angle) * share;
}

// Only ever raises the point: over terrain at 250 the floor is 350, so a height of 300 becomes 350
// and one of 400 stays.
void raiseAboveTerrain(Vector3& p) {
  const float floor = terrainHeightUnder(p) + kTerrainClearance;
  if (p.z < floor) p.z = floor;
}

float clampTo(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

// A null racer just clears the target, after which follow does nothing. Otherwise no lag applies:
// with the medium preset behind a level sled, the distance of 1000 at a tilt of 0.54978 puts the
// camera about 853 back and 523 up, plus the target lift.
void ChaseCamera::attach(GameObject* racer) {
  target = racer;
  if (racer == nullptr) return;
  Vector3 sled;
  float heading = 0.0f, pitch = 0.0f;
  sledPose(racer, &sled, &heading, &pitch);
  orientation.yaw = heading + offset.yaw;
  orientation.pitch = pitchFollowsSled != 0 ? pitch - offset.pitch : -offset.pitch;
  orientation.roll = offset.roll;
  orientation.dirty = 1;
  orientation.wrap();
  Vector3 back{0.0f, -distance, 0.0f};
  orientation.toWorld(back);
  position = Vector3{sled.x + back.x, sled.y + back.y, sled.z + back.z + kTargetLift};
  raiseAboveTerrain(position);
}

void ChaseCamera::follow() {
  if (target == nullptr) return;
  Vector3 sled;
  float heading = 0.0f, pitch = 0.0f;
  sledPose(target, &sled, &heading, &pitch);
  const Vector3 aim{sled.x, sled.y, sled.z + kTargetLift};
  // The turn starts from the direction between last frame's position and the sled's new place, not
  // from last frame's angles, so the sled's own movement already swings the camera before any lag
  // is applied.
  orientation.setFromPoints(position.x, position.y, position.z, aim.x, aim.y, aim.z);

  OrientedObject wanted;
  wanted.yaw = offset.yaw + (headingFollowsSled != 0 ? heading : 0.0f);
  // The limit of 1.4 radians, about 80 degrees, keeps a steep sled pitch plus the tilt from
  // carrying the view to the vertical or past it.
  wanted.pitch = pitchFollowsSled != 0 ? clampTo(pitch - offset.pitch, -1.4f, 1.4f) : -offset.pitch;
  wanted.roll = offset.roll;
  wanted.dirty = 1;
  wanted.wrap();
  orientation.yaw = turnToward(orientation.yaw, wanted.yaw, snapHeading, headingLag);
  orientation.pitch = turnToward(orientation.pitch, wanted.pitch, snapPitch, pitchLag);
  // The roll lag matters only while snapRoll is clear; the set-up functions below set it, so there
  // the roll follows its offset at once.
  orientation.roll = turnToward(orientation.roll, wanted.roll, snapRoll, rollLag);
  orientation.dirty = 1;
  orientation.wrap();

  Vector3 back{0.0f, -distance, 0.0f};
  orientation.toWorld(back);
  position = Vector3{aim.x + back.x, aim.y + back.y, aim.z + back.z};
  raiseAboveTerrain(position);

  // Only the shown copy is held inside the level bounds, stored as low x, high x, low y, high y.
  // The camera's own position may stay outside them.
  Vector3 shown = position;
  shown.x = clampTo(shown.x, gCameraBounds[0], gCameraBounds[1]);
  shown.y = clampTo(shown.y, gCameraBounds[2], gCameraBounds[3]);
  const bool clamped = shown.x != position.x || shown.y != position.y;
  gGameViewPort.camera.x = shown.x;
  gGameViewPort.camera.y = shown.y;
  gGameViewPort.camera.z = shown.z;
  // Moving the shown point sideways would leave the old angles pointing past the sled, so the view
  // is aimed again from where it really stands.
  if (clamped) {
    orientation.setFromPoints(shown.x, shown.y, shown.z, aim.x, aim.y, aim.z);
    orientation.wrap();
  }
  // This runs after the view port position is written, so the picture does not move back. It only
  // lengthens the line that the next frame's setFromPoints starts from: at distance 400 the stored
  // point lies about 1900 behind, and a sideways step of the sled turns the camera less.
  if (lookBack != 0) {
    Vector3 further{0.0f, -kLookBackDistance, 0.0f};
    orientation.toWorld(further);
    position = Vector3{position.x + further.x, position.y + further.y, position.z + further.z};
  }
  gGameViewPort.camera.angles[0] = static_cast<uint16_t>(radiansToAngle16(orientation.yaw));
  gGameViewPort.camera.angles[1] = static_cast<uint16_t>(radiansToAngle16(orientation.pitch));
  gGameViewPort.camera.angles[2] = static_cast<uint16_t>(radiansToAngle16(orientation.roll));
}

// The stored value is a world heading, so it holds the view still only while headingFollowsSled is
// 0; otherwise follow adds the sled's heading to it again.
void ChaseCamera::keepHeading() { setHeadingOffset(orientation.yaw); }

// After a follow with lookBack set, this includes the extra look-back distance and is not the
// point shown on screen.
Vector3 ChaseCamera::offsetFromTarget() const {
  if (target == nullptr || target->body == nullptr) return Vector3{};
  Vector3 p = position;
  target->body->worldToLocal(p);
  return p;
}

// Does not move the camera itself; the new values take effect at the next attach or follow.
void applyChasePreset(int32_t index) {
  if (!validIndex(index)) return;
  const ChasePreset& p = kPresets[index];
  gChasePresetTilt[index] = p.tilt;
  gChasePresetDistance[index] = p.distance;
  gChasePresetHeadingOffset[index] = p.headingOffset;
  gChasePresetHeadingLag[index] = p.headingLag;
  gChasePresetPitchFollows[index] = p.pitchFollows;
  // The saved flag is written as well, so an endCrashCameras that comes later restores the table's
  // value rather than an older one.
  gChaseSavedPitchFollows[index] = p.pitchFollows;
  ChaseCamera& c = gChaseCameras[index];
  c.setHeadingLag(p.headingLag);
  c.setPitchLag(kPitchLag);
  c.setHeadingOffset(p.headingOffset);
  c.setTilt(p.tilt);
  c.setDistance(p.distance);
  c.setPitchFollowsSled(p.pitchFollows);
}

// Tilt, distance, heading offset and heading lag stay as they are, and attach comes last because
// it places the camera from them.
void resetChaseCamera(int32_t index) {
  if (!validIndex(index)) return;
  ChaseCamera& c = gChaseCameras[index];
  c.setSnapHeading(0);
  c.setSnapPitch(0);
  c.setSnapRoll(1);
  c.setRoll(0.0f);
  c.setRollLag(kRollLag);
  c.attach(spectatedRacer());
}

void initChaseCameras() {
  resetSceneCamera(&gChaseSceneCamera);
  gChaseSceneCamera.subjectRacer = gLocalPlayer;
  // The address of the instance pose may only be taken when there is a local racer.
  gChaseSceneCamera.subject = gLocalPlayer != nullptr ? &gLocalPlayer->instance.pos : nullptr;
  gChaseSceneCamera.offset = Vector3{0.0f, -800.0f, 400.0f};
  SetUpOneCamera(&gChaseSceneCamera, gFrameTime + 10000.0f);
  // Only the camera in use is rebuilt, from the preset arrays and not from the table, so earlier
  // key adjustments remain.
  const int32_t i = gChaseIndex;
  if (!validIndex(i)) return;
  ChaseCamera& c = gChaseCameras[i];
  c.setSnapHeading(0);
  c.setSnapPitch(0);
  c.setSnapRoll(1);
  c.setRoll(0.0f);
  c.setRollLag(kRollLag);
  c.setPitchLag(kPitchLag);
  c.setHeadingLag(gChasePresetHeadingLag[i]);
  c.setHeadingOffset(gChasePresetHeadingOffset[i]);
  c.setTilt(gChasePresetTilt[i]);
  c.setDistance(gChasePresetDistance[i]);
  c.setPitchFollowsSled(gChasePresetPitchFollows[i]);
  c.attach(spectatedRacer());
}

void applyCameraKeys(SceneCamera* scene) {
  // Both sides carry the same 0.3 s, so a held key acts again as soon as time advances: a press at
  // 10.00 stamps 10.30, and at 10.02 the test is 10.32 > 10.30.
  if (!(gFrameTime + 0.3f > gCameraKeyTime)) return;
  const int32_t i = gChaseIndex;
  if (!validIndex(i)) return;
  ChaseCamera& c = gChaseCameras[i];
  const float dt = gFrameStep;
  const float keyTime = gFrameTime + 0.3f;
  // The limit is applied before the cast so that the sum always fits 16 bits: 32600 + 500 stops at
  // 32767.
  auto adjust = [](int16_t& v, float by, float lo, float hi) {
    v = static_cast<int16_t>(clampTo(static_cast<float>(v) + by, lo, hi));
  };
  if (gCameraKeys[kZoomOut] != 0) {
    gCameraKeyTime = keyTime;
    // Rates are per second and scaled by the frame step, so zooming from 400 to the limit of 2500
    // takes about 2.3 s at any frame rate.
    gChasePresetDistance[i] = std::fmin(gChasePresetDistance[i] + 900.0f * dt, 2500.0f);
    c.setDistance(gChasePresetDistance[i]);
    if (scene != nullptr) scene->zoomFactor = std::fmin(scene->zoomFactor + 3.0f * dt, 10.0f);
  }
  if (gCameraKeys[kZoomIn] != 0) {
    gCameraKeyTime = keyTime;
    gChasePresetDistance[i] = std::fmax(gChasePresetDistance[i] - 900.0f * dt, 200.0f);
    c.setDistance(gChasePresetDistance[i]);
    if (scene != nullptr) scene->zoomFactor = std::fmax(scene->zoomFactor - 3.0f * dt, 0.5f);
  }
  if (gCameraKeys[kRotateRight] != 0) {
    gCameraKeyTime = keyTime;
    float& h = gChasePresetHeadingOffset[i];
    h += 1.5708f * dt;
    // The preset heading wraps so that turning can go on without end: 3.15 becomes about -3.133.
    // The scene camera's adjustment stops at its limits instead.
    if (h > 3.14159f) h -= kTwoPi;
    c.setHeadingOffset(h);
    if (scene != nullptr) adjust(scene->headingAdjust, 25000.0f * dt, -32768.0f, 32767.0f);
  }
  if (gCameraKeys[kRotateLeft] != 0) {
    gCameraKeyTime = keyTime;
    float& h = gChasePresetHeadingOffset[i];
    h -= 1.5708f * dt;
    if (h < -3.14159f) h += kTwoPi;
    c.setHeadingOffset(h);
    if (scene != nullptr) adjust(scene->headingAdjust, -25000.0f * dt, -32768.0f, 32767.0f);
  }
  if (gCameraKeys[kLower] != 0) {
    gCameraKeyTime = keyTime;
    gChasePresetTilt[i] = std::fmax(gChasePresetTilt[i] - 0.47124f * dt, 0.0f);
    c.setTilt(gChasePresetTilt[i]);
    if (scene != nullptr) adjust(scene->pitchAdjust, 25000.0f * dt, -16384.0f, 16384.0f);
  }
  if (gCameraKeys[kLift] != 0) {
    gCameraKeyTime = keyTime;
    // The upper limit lies just short of a quarter turn (1.5708), so the camera never looks
    // straight down.
    gChasePresetTilt[i] = std::fmin(gChasePresetTilt[i] + 0.47124f * dt, 1.5608f);
    c.setTilt(gChasePresetTilt[i]);
    if (scene != nullptr) adjust(scene->pitchAdjust, -25000.0f * dt, -16384.0f, 16384.0f);
  }
  // Zoom, rotation and tilt still work in the crash view. The keys below do not, since the linkage
  // and reset keys could switch pitch following back on and reset would replace the held heading.
  if (gCrashViewFlag != 0.0f) return;
  if (gCameraKeys[kResponsivenessDecrease] != 0) {
    gCameraKeyTime = keyTime;
    gChasePresetHeadingLag[i] = std::fmin(gChasePresetHeadingLag[i] + 0.1f * dt, 0.5f);
    c.setHeadingLag(gChasePresetHeadingLag[i]);
    c.setPitchLag(kPitchLag);
  }
  if (gCameraKeys[kResponsivenessIncrease] != 0) {
    gCameraKeyTime = keyTime;
    gChasePresetHeadingLag[i] = std::fmax(gChasePresetHeadingLag[i] - 0.1f * dt, 0.1f);
    c.setHeadingLag(gChasePresetHeadingLag[i]);
    c.setPitchLag(kPitchLag);
  }
  if (gCameraKeys[kSwitchPitchLinkage] != 0) {
    // The longer stamp makes the toggle act once per press: pressed at 10.0 it stamps 10.6, and
    // the keys wait until frame time passes 10.3. Without it a held key would flip the flag every
    // frame.
    gCameraKeyTime = gFrameTime + 0.6f;
    gChasePresetPitchFollows[i] = gChasePresetPitchFollows[i] != 0 ? 0 : 1;
    c.setPitchFollowsSled(gChasePresetPitchFollows[i]);
  }
  if (gCameraKeys[kReset] != 0) {
    gCameraKeyTime = keyTime;
    if (scene != nullptr) {
      scene->headingAdjust = 0;
      scene->pitchAdjust = 0;
      scene->zoomFactor = 1.0f;
    }
    applyChasePreset(i);
  }
}

// Keys come first so that a change is already visible in this frame's view.
void updateChaseView() {
  applyCameraKeys(&gChaseSceneCamera);
  if (validIndex(gChaseIndex)) gChaseCameras[gChaseIndex].follow();
}

void startCrashCameras(GameObject*) {
  gCrashViewFlag = 1.0f;
  if (gReplayPlaying == 0) {
    gCameraProc = updateChaseView;
    gCameraState = kCameraStateChase;
    // This must run before the loop below: it loads the preset offset and pitch flag into the
    // current camera and would overwrite the held heading. Its attach also sets the orientation
    // that keepHeading then reads.
    initChaseCameras();
  }
  for (int i = 0; i < 3; ++i) {
    gChaseSavedHeadingOffset[i] = gChasePresetHeadingOffset[i];
    gChaseSavedPitchFollows[i] = gChasePresetPitchFollows[i];
    gChasePresetPitchFollows[i] = 0;
    ChaseCamera& c = gChaseCameras[i];
    c.keepHeading();
    c.setHeadingFollowsSled(0);
    c.setPitchFollowsSled(0);
  }
}

void endCrashCameras(GameObject*) {
  // With no crash view running, the saved arrays hold nothing to restore and must not be copied
  // over the presets.
  if (gCrashViewFlag == 0.0f) return;
  if (gReplayPlaying == 0) selectDefaultView();
  gCrashViewFlag = 0.0f;
  // The restore follows the view change so that the saved values are the last ones written.
  // Heading offset changes made with the keys during the crash view are dropped here.
  for (int i = 0; i < 3; ++i) {
    gChasePresetPitchFollows[i] = gChaseSavedPitchFollows[i];
    gChasePresetHeadingOffset[i] = gChaseSavedHeadingOffset[i];
    ChaseCamera& c = gChaseCameras[i];
    c.setPitchFollowsSled(gChasePresetPitchFollows[i]);
    c.setHeadingOffset(gChasePresetHeadingOffset[i]);
    c.setHeadingFollowsSled(1);
  }
}

// The key-frame step of instance processing.
#include "engine/base/errors.h"
#include "engine/base/matrix.h"
#include "engine/scene/instance_internal.h"
#include "engine/scene/keyframe.h"

namespace qv_scene {

// Position, scale and rotation are all read into local arrays before anything is stored, so a
// failed read leaves the previous local placement whole.
void localFromKeyFrames(qv_Instance* instance, float frame) {
  const qv_KeyFrameSequence* sequence = instance->keyFrames;
  float position[3];
  float scale[3];
  float rotation[9];
  if (!qv_GetFramePosVect(sequence, frame, position)) return;
  if (!qv_GetFrameScaleVect(sequence, frame, scale)) return;
  if (!qv_GetFrameRotMat(sequence, frame, rotation)) return;
  instance->localPos.x = position[0];
  instance->localPos.y = position[1];
  instance->localPos.z = position[2];
  // The sequence yields a rotation matrix while a placement holds three angles, so the matrix is
  // converted back.
  qv_Mat3x3Toqv_Angles(rotation, &instance->localPos);
  for (int k = 0; k < 3; ++k) instance->localScale[k] = scale[k];
}

// Without a sequence the result is -1, the same value qv_GetInstanceHighestFrame gives when it
// finds no later key time.
float keyFramesLastTime(const qv_Instance* instance) {
  return instance->keyFrames != nullptr ? instance->keyFrames->lastTime : -1.0f;
}

}  // namespace qv_scene

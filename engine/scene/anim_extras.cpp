// Operations of animated instances that the game offers and does not use: texture swapping, copying
// primitive texture coordinates into dots, and aiming bones at a target.
#include <cmath>

#include "engine/base/errors.h"
#include "engine/data/material_table.h"
#include "engine/scene/anim_instance.h"
#include "engine/scene/anim_orient.h"
#include "engine/scene/prim.h"
#include "engine/base/vector3.h"

namespace {

// The bone's dot number indexes a list laid out like instance->vertices, where the joints follow
// the model's own vertices. The shape's dots have an order of their own, which dotMap translates,
// so they cannot be passed here.
void jointOf(const anim_BoneInstance* bone, const qv_Dot* vertices, float out[3]) {
  const qv_Dot& dot = vertices[bone->dot];
  out[0] = dot.x;
  out[1] = dot.y;
  out[2] = dot.z;
}

float lengthOf(const float v[3]) {
  Vector3 vector;
  vector.set(v[0], v[1], v[2]);
  return vector.length();
}

}  // namespace

// Walks the primitives to find the materials in use, but edits the material table and not the
// stream. Whatever else uses the same material number changes with it, and a later primitive
// sharing the material already finds the new texture and is left alone.
void anim_ModelInstanceSwapTexture(anim_AnimatedInstance* instance, int16_t oldTexture, int16_t newTexture) {
  if (instance == nullptr) {
    qv_Error(qv_NILPointerInParameter);
    return;
  }
  if (instance->primCopy == nullptr && !qv_ErrorRecoverable(qv_MissingPrimsPtr)) return;
  qv_Prim* prim = instance->shape.prims;
  if (prim == nullptr) return;
  while (*prim != kPrimStreamEnd) {
    const int32_t material = qv_GetPrimMaterial(prim);
    qv_MaterialInfo info;
    if (qv_GetMaterialInfo(material, &info) && info.texture == oldTexture) {
      info.texture = newTexture;
      qv_SetMaterialInfo(material, &info);
    }
    // Checked after every primitive, so an error code already set before the call ends the walk
    // after the first one.
    if (gErrorCode != 0) return;
    qv_NextPrim(&prim);
  }
}

void anim_ShapeCopyPrimUVs(qv_Shape* shape) {
  if (shape == nullptr) {
    qv_Error(qv_NILPointerInParameter);
    return;
  }
  if (shape->prims == nullptr) {
    qv_ErrorRecoverable(qv_MissingPrimsPtr);
    return;
  }
  if (shape->dots == nullptr) return;
  const int32_t dotCount = qv_CountDots_LL(shape->dots);
  qv_Prim* prim = shape->prims;
  while (*prim != kPrimStreamEnd) {
    int first = -1;
    if (prim[0] == qv_TexTri) first = 9;
    if (prim[0] == qv_TexPoly) first = 12;
    if (first > 0) {
      for (int k = 0; k < 3; ++k) {
        // In a qv_TexTri the dot numbers sit at 9 to 11, with u at 3 to 5 and v at 6 to 8, so
        // corner 1 reads elements 10, 4 and 7. A dot shared by several primitives keeps the
        // coordinates of the last one.
        const int32_t dot = prim[first + k];
        if (dot < 0 || dot >= dotCount) continue;
        shape->dots[dot].u = static_cast<float>(prim[3 + k]);
        shape->dots[dot].v = static_cast<float>(prim[6 + k]);
      }
    }
    qv_NextPrim(&prim);
  }
}

void anim_BoneAimLimb(anim_BoneInstance* bone, const qv_Dot* vertices, float x, float y, float z) {
  if (bone == nullptr || vertices == nullptr) return;
  float joint[3];
  jointOf(bone, vertices, joint);
  const float toTarget[3] = {x - joint[0], y - joint[1], z - joint[2]};
  anim_BoneInstance* middle = bone->firstChild;
  anim_BoneInstance* end = middle != nullptr ? middle->firstChild : nullptr;
  if (middle == nullptr || end == nullptr) {
    anim_LookAtAngles(toTarget, bone->offset, &bone->pose);
    return;
  }
  const float l1 = lengthOf(middle->offset);
  const float l2 = lengthOf(end->offset);
  const float squared = toTarget[0] * toTarget[0] + toTarget[1] * toTarget[1] + toTarget[2] * toTarget[2];
  // Compares squares to avoid a root. With lengths 3 and 4 the limit is 25, so a target more than
  // 5 away gets the straight limb and a nearer one a bent middle joint.
  if (squared > l1 * l1 + l2 * l2) {
    // Out of comfortable reach: the limb points straight at the target.
    anim_LookAtAngles(toTarget, bone->offset, &bone->pose);
    middle->pose.setAngles(0.0f, 0.0f, 0.0f);
    return;
  }
  const float target[3] = {x, y, z};
  float first[3], second[3];
  anim_TwoBoneSolve(joint, target, bone->offset, l1, l2, first, second);
  anim_LookAtAngles(first, bone->offset, &bone->pose);
  // The mode changes only when angles were really produced; otherwise the middle bone keeps its
  // earlier mode.
  if (anim_LookAtAngles(second, first, &middle->pose)) middle->rotationMode = anim_kRotateAbsolute;
}

void anim_BoneAimFrame(anim_BoneInstance* bone, const qv_Dot* vertices, float x, float y, float z, float f1, float f2,
                       float f3) {
  if (bone == nullptr || vertices == nullptr) return;
  float joint[3];
  jointOf(bone, vertices, joint);
  float forward[3] = {x - joint[0], y - joint[1], z - joint[2]};
  const float length = lengthOf(forward);
  // Written as a negated test so that a NaN length is turned away together with zero, before the
  // division.
  if (!(length > 0.0f)) return;
  for (float& c : forward) c /= length;
  // The reference direction is the z axis unless the first child has an offset of non-zero length,
  // which then replaces it in unit form.
  float up[3] = {0.0f, 0.0f, 1.0f};
  if (bone->firstChild != nullptr) {
    const float childLength = lengthOf(bone->firstChild->offset);
    if (childLength > 0.0f) {
      for (int k = 0; k < 3; ++k) up[k] = bone->firstChild->offset[k] / childLength;
    }
  }
  if (!anim_LookAtAngles(forward, up, &bone->pose)) return;
  anim_ScaleAngles(&bone->pose, f1, f2, f3);
  bone->rotationMode = anim_kRotateAbsolute;
}

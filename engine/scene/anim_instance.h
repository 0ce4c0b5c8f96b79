// Animated model instances: an engine shape and instance made from an animation model, a tree of bone
// instances mirroring the model's skeleton, key poses baked once into vertex arrays, and the per-frame
// vertex blends (eight key poses trilinearly, or two neighbouring keys of a pose track).
//
// The caller provides and owns the anim_AnimatedInstance record: anim_ModelInstance builds it,
// anim_ReleaseModelInstance releases what it holds. Main thread only.
#pragma once

#include <cstdint>

#include "engine/scene/anim_database.h"
#include "engine/scene/instance.h"
#include "engine/scene/shape.h"
#include "engine/base/oriented_object.h"

// Rotation modes of a bone instance.
enum : int32_t {
  anim_kRotateRelative = 0,    // relative to the parent, set by pose blending
  anim_kRotateHalfParent = 1,  // minus half of the parent's pose angles, relative to the parent, not blended
  anim_kRotateAbsolute = 2,    // the parent's rotation is not applied, not blended
};

struct anim_BoneInstance {
  anim_SkeletonBone* skeletonBone;
  float offset[3];                 // a root: its position (the blended pose translation once posed);
                                   // a child: its position minus its parent bone's position
  int16_t dot;                     // the bone's own vertex-table entry (model vertex count + bone number)
  OrientedObject rest;             // looking along the offset (roots: angles 0)
  OrientedObject pose;             // rotation relative to the parent
  anim_BoneInstance* parent;
  int16_t attachedCount;
  int16_t* attached;               // vertex-table indices moved by this bone
  int16_t reserved;                // 0
  int32_t rotationMode;            // anim_kRotate*; any other value rotates relative to the parent
  anim_BoneInstance* firstChild;   // newest first
  anim_BoneInstance* nextSibling;
  int16_t index;                   // the bone number
  int32_t word;                    // -1
  int32_t lock;                    // not 0: blending stops at this bone and its later siblings
};

struct anim_AnimatedInstance {
  anim_Model* model;
  qv_Shape shape;                  // made from the instance's vertices and primitive copy
  qv_Instance instance;            // of that shape; the owner attaches it to a world
  qv_Dot* vertices;                // vertex-table count + 2 dots, the one after the last x = 1.8e38
  qv_Prim* primCopy;
  int16_t* dotMap;                 // per shape dot: the instance vertex it shows
  uint8_t ownsPrimCopy;            // 1
  anim_BoneInstance* bones;        // one per skeleton bone
  int32_t boneCount;
};

// One key of a pose track (a track is an array of keys in ascending time).
struct anim_PoseKey {
  float time;                      // seconds of the track
  int32_t kind;                    // 0 step, 1 linear, 2 cosine
  int16_t pose;                    // the key pose's number (its baked array)
};

// Builds the animated instance from the model (`flag` is not used; callers pass 1). Returns the
// instance. A failure (no model, no memory, a bone whose parent is not found among the bones before
// it, an engine error while making the shape or the instance) releases what was built and ends
// through anim_Fatal with its message.
anim_AnimatedInstance* anim_ModelInstance(anim_AnimatedInstance* instance, anim_Model* model, int32_t flag);
// Releases the engine instance and shape and frees what the instance holds. The record can then be freed.
void anim_ReleaseModelInstance(anim_AnimatedInstance* instance);

// Bakes every key pose of the model's skeleton (a new baked-pose table owned by the model); false as
// soon as one fails.
bool anim_ModelBakePoses(anim_Model* model, anim_AnimatedInstance* instance);
// Bakes key pose i: false when i is not below the baked-pose count, the pose does not exist or the
// array cannot be allocated. Poses the instance with pose i alone and keeps a copy of its vertices.
bool anim_ModelBakePose(anim_Model* model, int32_t i, anim_AnimatedInstance* instance);

// Corner weights of the eight-pose blend: w_k = (bit 0 of k ? e : 1 - e) (bit 1 ? f : 1 - f) (bit 2 ? g : 1 - g).
void anim_CornerWeights(float e, float f, float g, float weights[8]);
// Blends the bone instances' root offsets and (rotation mode 0) pose angles from eight key poses,
// walking the bone-instance tree in step with the pose-bone trees. With `stop` not 0 nothing changes.
// Nothing changes when a pose does not exist.
void anim_ModelInstanceBlendPoses(anim_AnimatedInstance* instance, int32_t stop, const int16_t poses[8], float e,
                                  float f, float g);
// Forward kinematics: places every attached vertex from the bone tree, then copies the instance
// vertices into the shape's dots through the dot map.
void anim_ModelInstanceApplySkeleton(anim_AnimatedInstance* instance);
// Sets every model vertex to the weighted sum of eight baked poses, then the shape's dots. Nothing
// changes when a bake is missing.
void anim_BlendPoseVertices(anim_AnimatedInstance* instance, const int16_t poses[8], float e, float f, float g);
// Sets the vertices from a pose track at time t (loop start L: -1 holds the last key, k >= 0 loops the
// section from key k to the last key). 1 when a track that does not loop has ended, else 0; 0 and no
// change when a needed bake is missing or the track is empty.
int32_t anim_PlayPoseTrack(anim_AnimatedInstance* instance, const anim_PoseKey* keys, int32_t count, float t,
                           int32_t loopStart);
// Builds the dot map: per shape dot, the last instance vertex at exactly its position (a dot that
// matches none takes the nearest vertex).
bool CalculateDotIndexes(anim_AnimatedInstance* instance);
// Copies the instance vertices into the shape's dots through the dot map.
void anim_UpdateShapeDots(anim_AnimatedInstance* instance);

// ---- Offered, not used by the game ---------------------------------------------------------------------

// The blend of two key poses with weights 1 - t and t (A's angles exactly at t = 0, B's at t = 1).
void anim_ModelInstanceLerpPoses(anim_AnimatedInstance* instance, int32_t stop, int16_t poseA, int16_t poseB, float t);
// Every primitive of the shape whose material uses texture `oldTexture` is given `newTexture` in that
// material. 211 (recoverable) without a primitive copy.
void anim_ModelInstanceSwapTexture(anim_AnimatedInstance* instance, int16_t oldTexture, int16_t newTexture);
// Copies each textured triangle's and textured polygon's corner U and V into the u, v of the dots they
// name. 106 for a null shape, 211 (recoverable) without primitives.
void anim_ShapeCopyPrimUVs(qv_Shape* shape);
// Aims a bone and its first child at a target point (two-segment solve, or straight when out of reach).
void anim_BoneAimLimb(anim_BoneInstance* bone, const qv_Dot* vertices, float x, float y, float z);
// Orients a bone towards a target point in the frame of its first child's offset, scales the angles by
// the three factors and makes the bone's rotation absolute.
void anim_BoneAimFrame(anim_BoneInstance* bone, const qv_Dot* vertices, float x, float y, float z, float f1, float f2,
                       float f3);

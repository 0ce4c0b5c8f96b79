// Pose blending, forward kinematics, baking and pose tracks of animated model instances.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "engine/scene/anim_instance.h"
#include "engine/scene/anim_log.h"

namespace {

// Eight poses sit at the corners of a unit cube, one per sign combination of the three blend
// factors. Each pose array, root array and weight array here has this length and the same corner
// numbering, so entry k of one belongs to entry k of the others.
constexpr int kCorners = 8;
// Slightly under half of pi, so the cosine that uses it stays above zero for fractions from 0 to
// 1.
constexpr float kQuarterTurn = 1.570795f;

// The pose-bone nodes that walk in step with one bone instance (null where a pose's tree has no node).
struct BlendFrame {
  anim_BoneInstance* bone;
  const anim_PoseBone* nodes[kCorners];
};

const anim_PoseBone* firstChildOf(const anim_PoseBone* node) { return node != nullptr ? node->firstChild : nullptr; }
const anim_PoseBone* nextSiblingOf(const anim_PoseBone* node) { return node != nullptr ? node->nextSibling : nullptr; }

// Walks the bone-instance tree from the first bone instance with the pose trees in step (first child
// with first child, next sibling with next sibling) and blends each bone from its nodes.
void blendTree(anim_AnimatedInstance* instance, int32_t stop, const anim_PoseBone* const roots[kCorners],
               const float weights[kCorners]) {
  // An instance without bones has nothing to pose, and bones[0] below would not exist.
  if (instance->bones == nullptr || instance->boneCount <= 0) return;
  std::vector<BlendFrame> pending;
  BlendFrame first{&instance->bones[0], {}};
  for (int k = 0; k < kCorners; ++k) first.nodes[k] = roots[k];
  pending.push_back(first);
  while (!pending.empty()) {
    // The frame is copied out before the pop because the pushes below may move the vector's
    // storage.
    BlendFrame frame = pending.back();
    pending.pop_back();
    anim_BoneInstance* bone = frame.bone;
    // A locked bone ends its sibling list here: neither it nor the siblings after it are blended.
    if (bone->lock != 0) continue;
    // With a non-zero stop the tree is still walked, but no bone is written.
    if (stop == 0) {
      // Only bones without a parent take a translation from the poses; the place of the others
      // comes from their parent in anim_ModelInstanceApplySkeleton.
      if (bone->parent == nullptr) {
        float offset[3] = {0.0f, 0.0f, 0.0f};
        for (int k = 0; k < kCorners; ++k) {
          // A missing node adds nothing and its weight is not shared out among the rest, so a bone
          // found in only half the weight gets half the value.
          if (frame.nodes[k] == nullptr) continue;
          for (int c = 0; c < 3; ++c) offset[c] += weights[k] * frame.nodes[k]->position[c];
        }
        for (int c = 0; c < 3; ++c) bone->offset[c] = offset[c];
      }
      // Bones in the other rotation modes keep the angles they already have.
      if (bone->rotationMode == anim_kRotateRelative) {
        float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
        for (int k = 0; k < kCorners; ++k) {
          const anim_PoseBone* node = frame.nodes[k];
          if (node == nullptr) continue;
          // The angles are summed one by one without wrapping: yaw 0.2 with weight 0.75 and yaw
          // 0.6 with weight 0.25 give 0.3.
          a1 += weights[k] * node->orientation.yaw;
          a2 += weights[k] * node->orientation.pitch;
          a3 += weights[k] * node->orientation.roll;
        }
        bone->pose.setAngles(a1, a2, a3);
      }
    }
    // The step through the pose trees goes by position and not by bone index, so each pose tree
    // must hold its children in the same order as the instance's tree.
    if (bone->nextSibling != nullptr) {
      BlendFrame sibling{bone->nextSibling, {}};
      for (int k = 0; k < kCorners; ++k) sibling.nodes[k] = nextSiblingOf(frame.nodes[k]);
      pending.push_back(sibling);
    }
    if (bone->firstChild != nullptr) {
      BlendFrame child{bone->firstChild, {}};
      for (int k = 0; k < kCorners; ++k) child.nodes[k] = firstChildOf(frame.nodes[k]);
      pending.push_back(child);
    }
  }
}

// Fills roots with the eight pose trees, or fails as soon as one is missing. A pose with weight 0
// is required as well, so the blends are all or nothing.
bool lookUpPoses(const anim_AnimatedInstance* instance, const int16_t poses[kCorners],
                 const anim_PoseBone* roots[kCorners]) {
  if (instance == nullptr || instance->model == nullptr || poses == nullptr) return false;
  for (int k = 0; k < kCorners; ++k) {
    roots[k] = anim_SkeletonGetPose(instance->model->skeleton, poses[k]);
    if (roots[k] == nullptr) return false;
  }
  return true;
}

// The bake of pose p, or null.
const float (*bakeOf(const anim_Model* model, int32_t p))[3] {
  if (model->bakedPoses == nullptr || p < 0 || p >= model->bakedPoseCount) return nullptr;
  return model->bakedPoses[p];
}

// A bone waiting to be posed, with the accumulated rotation of its parent. Siblings share that
// matrix, so it travels with the frame.
struct ApplyFrame {
  anim_BoneInstance* bone;
  float parentRotation[9];
};

}  // namespace

// Bit 0 of k chooses between e and 1 - e, bit 1 does so for f and bit 2 for g. With e = 0.25, f =
// 0.5 and g = 0, weights 0 to 3 are 0.375, 0.125, 0.375 and 0.125 and the other four are 0. The
// sum is 1 up to rounding, and factors outside 0 to 1 are not clamped.
void anim_CornerWeights(float e, float f, float g, float weights[8]) {
  for (int k = 0; k < kCorners; ++k) {
    weights[k] = ((k & 1) ? e : 1.0f - e) * ((k & 2) ? f : 1.0f - f) * ((k & 4) ? g : 1.0f - g);
  }
}

// Sets only the bones' angles and root offsets. The vertices move when
// anim_ModelInstanceApplySkeleton is called afterwards.
void anim_ModelInstanceBlendPoses(anim_AnimatedInstance* instance, int32_t stop, const int16_t poses[8], float e,
                                  float f, float g) {
  const anim_PoseBone* roots[kCorners];
  if (!lookUpPoses(instance, poses, roots)) return;
  float weights[kCorners];
  anim_CornerWeights(e, f, g, weights);
  blendTree(instance, stop, roots, weights);
}

void anim_ModelInstanceLerpPoses(anim_AnimatedInstance* instance, int32_t stop, int16_t poseA, int16_t poseB,
                                 float t) {
  // lookUpPoses wants all eight entries, so the two poses are repeated; entries 2 to 7 get weight
  // 0 below.
  const int16_t poses[kCorners] = {poseA, poseB, poseA, poseB, poseA, poseB, poseA, poseB};
  const anim_PoseBone* roots[kCorners];
  if (!lookUpPoses(instance, poses, roots)) return;
  // A's angles exactly at t = 0 and B's at t = 1: the other pose has weight 0 there.
  float weights[kCorners] = {1.0f - t, t, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  blendTree(instance, stop, roots, weights);
}

// Turns the bones' angles into vertex positions, parents before children. A child is pushed only
// after its parent has been handled, which the half-parent mode and the joint positions below
// depend on.
void anim_ModelInstanceApplySkeleton(anim_AnimatedInstance* instance) {
  if (instance == nullptr || instance->model == nullptr || instance->vertices == nullptr) return;
  if (instance->bones == nullptr || instance->boneCount <= 0) return;
  const anim_VertexTable& table = instance->model->vertexTable;
  std::vector<ApplyFrame> pending;
  // The zero matrix is a placeholder: a bone without a parent does not read it.
  ApplyFrame first{&instance->bones[0], {}};
  pending.push_back(first);
  while (!pending.empty()) {
    ApplyFrame frame = pending.back();
    pending.pop_back();
    anim_BoneInstance* bone = frame.bone;
    anim_BoneInstance* parent = bone->parent;
    if (bone->rotationMode == anim_kRotateHalfParent && parent != nullptr) {
      // The bone's stored angles are overwritten here, so a value set earlier is lost. A parent
      // yaw of 0.8 gives -0.4, and the parent's rotation is still applied on top below.
      bone->pose.setAngles(-0.5f * parent->pose.yaw, -0.5f * parent->pose.pitch, -0.5f * parent->pose.roll);
    }
    float rotation[9];
    bone->pose.getMatrix(rotation);
    // Mode 2 is absolute; modes 0 and 1 (and any unknown mode) turn with the parent.
    if (parent != nullptr && bone->rotationMode != anim_kRotateAbsolute) {
      matrixProduct3(frame.parentRotation, rotation, rotation);
    }
    float joint[3];
    // A bone whose dot lies outside the table has no joint, and the walk does not go on to its
    // children or later siblings.
    if (bone->dot < 0 || bone->dot >= table.count) continue;
    if (parent == nullptr) {
      // A root's joint is its rest position in the model plus the offset blended from the poses.
      for (int c = 0; c < 3; ++c) joint[c] = table.positions[bone->dot][c] + bone->offset[c];
    } else {
      // A child's joint is read from the instance's current vertices. It follows the parent only
      // when the child's dot is among the vertices attached to a bone handled earlier, normally
      // the parent.
      const qv_Dot& own = instance->vertices[bone->dot];
      joint[0] = own.x;
      joint[1] = own.y;
      joint[2] = own.z;
    }
    // Table positions of attached vertices are relative to the joint: they are turned about the
    // origin and then moved. Without rotation, (0, 5, 0) at joint (10, 0, 0) lands on (10, 5, 0).
    // The attached indices are used unchecked, so they must be valid in both arrays.
    for (int16_t a = 0; a < bone->attachedCount; ++a) {
      const int16_t v = bone->attached[a];
      qv_Dot& out = instance->vertices[v];
      float x, y, z;
      matrix3TimesVector(rotation, table.positions[v][0], table.positions[v][1], table.positions[v][2], &x, &y, &z);
      out.x = x + joint[0];
      out.y = y + joint[1];
      out.z = z + joint[2];
    }
    if (bone->nextSibling != nullptr) {
      ApplyFrame sibling{bone->nextSibling, {}};
      // A sibling turns with the same parent, while the child below receives this bone's own
      // accumulated rotation.
      std::memcpy(sibling.parentRotation, frame.parentRotation, sizeof rotation);
      pending.push_back(sibling);
    }
    if (bone->firstChild != nullptr) {
      ApplyFrame child{bone->firstChild, {}};
      std::memcpy(child.parentRotation, rotation, sizeof rotation);
      pending.push_back(child);
    }
  }
  // Runs once, after the last vertex is written.
  anim_UpdateShapeDots(instance);
}

// Blends baked vertices directly and leaves the bones alone, so anim_ModelBakePoses has to come
// first. If one of the eight bakes is missing, the vertices stay as they are.
void anim_BlendPoseVertices(anim_AnimatedInstance* instance, const int16_t poses[8], float e, float f, float g) {
  if (instance == nullptr || instance->model == nullptr || instance->vertices == nullptr || poses == nullptr) return;
  const anim_Model* model = instance->model;
  const float (*bakes[kCorners])[3];
  for (int k = 0; k < kCorners; ++k) {
    bakes[k] = bakeOf(model, poses[k]);
    if (bakes[k] == nullptr) return;
  }
  float w[kCorners];
  anim_CornerWeights(e, f, g, w);
  // The count leaves out the bone dots, which therefore keep their old values in the instance.
  const int32_t count = anim_ModelVertexCount(model);
  qv_Dot* vertices = instance->vertices;
  for (int32_t v = 0; v < count; ++v) {
    float sum[3];
    for (int c = 0; c < 3; ++c) {
      sum[c] = w[0] * bakes[0][v][c] + w[1] * bakes[1][v][c] + w[2] * bakes[2][v][c] + w[3] * bakes[3][v][c] +
               w[4] * bakes[4][v][c] + w[5] * bakes[5][v][c] + w[6] * bakes[6][v][c] + w[7] * bakes[7][v][c];
    }
    vertices[v].x = sum[0];
    vertices[v].y = sum[1];
    vertices[v].z = sum[2];
  }
  anim_UpdateShapeDots(instance);
}

// Shows the track at time t from baked poses. Keys must be in ascending time order; a negative
// loopStart means no loop. Returns 1 only when an unlooped track has reached its last key.
int32_t anim_PlayPoseTrack(anim_AnimatedInstance* instance, const anim_PoseKey* keys, int32_t n, float t,
                           int32_t loopStart) {
  if (instance == nullptr || instance->model == nullptr || instance->vertices == nullptr || keys == nullptr || n <= 0) {
    return 0;
  }
  const int32_t last = n - 1;
  if (loopStart >= 0) {
    if (loopStart > last) loopStart = last;
    if (t > keys[last].time) {
      const float d = t - keys[last].time;
      // With keys at 0, 2 and 5, loopStart 1 and t = 9, d is 4 and the period 3, so t becomes 2 +
      // (4 - 3) = 3.
      const float period = keys[last].time - keys[loopStart].time;
      // A loop of no length cannot wrap: the time stays past the last key.
      if (period != 0.0f) t = keys[loopStart].time + (d - std::floor(d / period) * period);
    }
  }
  int32_t k = 0;
  for (int32_t i = 0; i < n; ++i) {
    // The last key at or before t wins, so of several keys with equal times the later one is used.
    // Before the first key, k stays 0.
    if (keys[i].time <= t) k = i;
  }
  const int32_t next = k < last ? k + 1 : k;
  // Clamped so that the fraction cannot become negative before the first key.
  if (t < keys[0].time) t = keys[0].time;
  float fraction = 0.0f;
  if (next != k) {
    const float span = keys[next].time - keys[k].time;
    // At the last key, or between keys of equal time, the fraction stays 0 and nothing is divided
    // by zero.
    if (span > 0.0f) fraction = (t - keys[k].time) / span;
  }
  float weightA = 1.0f;
  float weightB = fraction;
  switch (keys[k].kind) {
    case 0:
      weightA = 1.0f;
      weightB = 0.0f;
      break;
    case 1:
      weightA = 1.0f - fraction;
      weightB = fraction;
      break;
    case 2: {
      // Leaves the first pose slowly and speeds up towards the second: a fraction of 0.5 gives
      // about 0.707 and 0.293. The weights still add up to 1.
      const float c = std::cos(fraction * kQuarterTurn);
      weightA = c;
      weightB = 1.0f - c;
      break;
    }
    default:
      break;
  }
  const anim_Model* model = instance->model;
  const float (*a)[3] = bakeOf(model, keys[k].pose);
  const float (*b)[3] = bakeOf(model, keys[next].pose);
  if (a == nullptr || b == nullptr) return 0;
  const int32_t count = anim_ModelVertexCount(model);
  qv_Dot* vertices = instance->vertices;
  for (int32_t v = 0; v < count; ++v) {
    vertices[v].x = weightA * a[v][0] + weightB * b[v][0];
    vertices[v].y = weightA * a[v][1] + weightB * b[v][1];
    vertices[v].z = weightA * a[v][2] + weightB * b[v][2];
  }
  anim_UpdateShapeDots(instance);
  return (loopStart < 0 && k == last && weightA > 0.99f) ? 1 : 0;
}

bool anim_ModelBakePoses(anim_Model* model, anim_AnimatedInstance* instance) {
  if (model == nullptr || model->skeleton == nullptr) return false;
  // Old bakes go first, while the old count and ownership flag still describe them.
  anim_ModelFreeBakes(model);
  const int32_t count = model->skeleton->poseCount;
  // The zeroed entries let bakeOf report a pose not yet baked, and let anim_ModelFreeBakes run on
  // a table only partly filled after a failure.
  model->bakedPoses = static_cast<float (**)[3]>(std::calloc(static_cast<size_t>(count) + 1, sizeof(float (*)[3])));
  if (model->bakedPoses == nullptr) return false;
  model->bakedPoseCount = count;
  model->ownsBakedPoses = 1;
  for (int32_t i = 0; i < count; ++i) {
    if (!anim_ModelBakePose(model, i, instance)) return false;
  }
  return true;
}

// Bakes by posing the given instance, whose angles, root offsets and vertices are left in pose i.
// Locked bones and bones in other rotation modes keep their state, so that state goes into the
// bake.
bool anim_ModelBakePose(anim_Model* model, int32_t i, anim_AnimatedInstance* instance) {
  if (model == nullptr || instance == nullptr || instance->model != model || instance->vertices == nullptr) return false;
  if (model->bakedPoses == nullptr || i < 0 || i >= model->bakedPoseCount) return false;
  if (anim_SkeletonGetPose(model->skeleton, i) == nullptr) return false;
  const int32_t count = anim_ModelVertexCount(model);
  // Allocated before the old bake is released, so a failed allocation leaves the old one in place.
  auto* bake = new (std::nothrow) float[static_cast<size_t>(count) + 1][3];
  if (bake == nullptr) return false;
  if (model->ownsBakedPoses) delete[] model->bakedPoses[i];
  model->bakedPoses[i] = nullptr;
  const int16_t poses[kCorners] = {static_cast<int16_t>(i), static_cast<int16_t>(i), static_cast<int16_t>(i),
                                   static_cast<int16_t>(i), static_cast<int16_t>(i), static_cast<int16_t>(i),
                                   static_cast<int16_t>(i), static_cast<int16_t>(i)};
  // Factors of 0 put the full weight on corner 0; the other corners name the same pose because the
  // lookup needs all eight.
  anim_ModelInstanceBlendPoses(instance, 0, poses, 0.0f, 0.0f, 0.0f);
  anim_ModelInstanceApplySkeleton(instance);
  for (int32_t v = 0; v < count; ++v) {
    bake[v][0] = instance->vertices[v].x;
    bake[v][1] = instance->vertices[v].y;
    bake[v][2] = instance->vertices[v].z;
  }
  model->bakedPoses[i] = bake;
  return true;
}

// Animated model instances: building and releasing them, and the dot map.
#include "engine/scene/anim_instance.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>

#include "engine/base/errors.h"
#include "engine/scene/anim_log.h"
#include "engine/scene/anim_orient.h"

namespace {

// Frees what the instance holds (the engine shape and instance released when they were made), so a
// failed build leaves nothing behind. Engine releases run with no code pending; a pending code is put back.
void releaseParts(anim_AnimatedInstance* instance) {
  // The pending code is set aside so that the engine releases start from zero, then restored. If
  // nothing was pending, a code raised by the releases themselves stays set.
  const int16_t pending = gErrorCode;
  gErrorCode = 0;
  if (instance->instance.state == kInstanceCreated) qv_ReleaseInstance(&instance->instance);
  if (instance->shape.state == kShapeCreated) qv_ReleaseShape(&instance->shape);
  gErrorCode = pending != 0 ? pending : gErrorCode;
  if (instance->bones != nullptr) {
    // The attached lists hang off the bones, so they must go before the bone array. Bones that
    // move no vertex hold null here, which delete[] accepts.
    for (int32_t i = 0; i < instance->boneCount; ++i) delete[] instance->bones[i].attached;
  }
  delete[] instance->bones;
  instance->bones = nullptr;
  instance->boneCount = 0;
  delete[] instance->vertices;
  instance->vertices = nullptr;
  if (instance->ownsPrimCopy) delete[] instance->primCopy;
  instance->primCopy = nullptr;
  instance->ownsPrimCopy = 0;
  delete[] instance->dotMap;
  instance->dotMap = nullptr;
}

// Frees the parts before reporting, because anim_Fatal does not come back and no caller could
// clean up afterwards.
[[noreturn]] void buildFailed(anim_AnimatedInstance* instance, const char* message) {
  releaseParts(instance);
  anim_Fatal(message);
}

void initBoneInstance(anim_BoneInstance& bone) {
  bone.skeletonBone = nullptr;
  bone.offset[0] = bone.offset[1] = bone.offset[2] = 0.0f;
  bone.dot = 0;
  bone.rest.setAngles(0.0f, 0.0f, 0.0f);
  bone.pose.setAngles(0.0f, 0.0f, 0.0f);
  bone.parent = nullptr;
  bone.attachedCount = 0;
  bone.attached = nullptr;
  bone.reserved = 0;
  bone.rotationMode = anim_kRotateRelative;
  bone.firstChild = nullptr;
  bone.nextSibling = nullptr;
  bone.index = 0;
  bone.word = -1;
  bone.lock = 0;
}

// Builds one bone instance per skeleton bone and also writes each joint into the model's vertex
// table, after the model's own vertices. It must therefore run before makeVertices, which copies
// that table. The table belongs to the model, so each new instance writes the same entries again.
void makeBones(anim_AnimatedInstance* instance) {
  anim_Model* model = instance->model;
  const anim_Skeleton* skeleton = model->skeleton;
  const int32_t count = skeleton != nullptr && skeleton->bones != nullptr ? skeleton->boneCount : 0;
  // A model without bones still gets one initialised element, while boneCount stays 0 so that no
  // loop treats it as a bone.
  instance->bones = new (std::nothrow) anim_BoneInstance[static_cast<size_t>(count > 0 ? count : 1)];
  if (instance->bones == nullptr) buildFailed(instance, "anim_ModelInstance error, Could allocate bones.");
  instance->boneCount = count;
  for (int32_t i = 0; i < (count > 0 ? count : 1); ++i) initBoneInstance(instance->bones[i]);
  const int32_t vertexCount = anim_ModelVertexCount(model);
  for (int32_t i = 0; i < count; ++i) {
    anim_BoneInstance& bone = instance->bones[i];
    anim_SkeletonBone& source = skeleton->bones[i];
    anim_Log("Bone #%d\n", i);
    bone.skeletonBone = &source;
    bone.index = static_cast<int16_t>(i);
    bone.pose.copy(source.orientation);
    bone.lock = 0;
    // With 100 model vertices, bone 2 gets dot 102. The sum fits 16 bits because a vertex table
    // holds at most 32767 entries.
    bone.dot = static_cast<int16_t>(vertexCount + i);
    if (source.parent != nullptr) {
      int32_t parent = -1;
      // Only earlier bones are searched: the parent's offset, rest angles and child list are used
      // below and must already be set up. anim_SkeletonDefineBone keeps the same order by refusing
      // a parent that is not defined before its child.
      for (int32_t p = 0; p < i; ++p) {
        if (&skeleton->bones[p] == source.parent) parent = p;
      }
      if (parent < 0) buildFailed(instance, "anim_ModelInstance error, Could not find bone parent.");
      anim_BoneInstance& up = instance->bones[parent];
      // Skeleton positions are all in the model's frame, so the difference gives the offset from
      // the parent joint: a parent at x = 2 and a child at x = 5 give 3.
      for (int k = 0; k < 3; ++k) bone.offset[k] = source.position[k] - source.parent->position[k];
      // The joint is entered as a vertex of its parent, so it lands in the parent's attached list
      // and not in the bone's own. Roots are entered with -1 and belong to no list.
      anim_VertexTableSet(&model->vertexTable, bone.dot, bone.offset[0], bone.offset[1], bone.offset[2],
                          static_cast<int16_t>(parent));
      // When no angles can be derived from the two offsets, the bone takes over its parent's rest
      // angles, which are final by now.
      if (!anim_LookAtAngles(bone.offset, up.offset, &bone.rest)) bone.rest.copy(up.rest);
      bone.parent = &up;
      bone.nextSibling = up.firstChild;
      up.firstChild = &bone;
    } else {
      for (int k = 0; k < 3; ++k) bone.offset[k] = source.position[k];
      anim_VertexTableSet(&model->vertexTable, bone.dot, source.position[0], source.position[1], source.position[2],
                          -1);
      bone.rest.setAngles(0.0f, 0.0f, 0.0f);
      bone.rotationMode = anim_kRotateRelative;
    }
    anim_Log("BoneInstance %d %s: %f %f %f\n", i, source.name, bone.offset[0], bone.offset[1], bone.offset[2]);
    anim_Log("BoneDef %d %s: %f %f %f\n", i, source.name, source.position[0], source.position[1], source.position[2]);
  }
}

void copyPrims(anim_AnimatedInstance* instance) {
  const anim_Model* model = instance->model;
  const int32_t length = model->primStream != nullptr && model->primStreamLength > 0 ? model->primStreamLength : 0;
  // The extra element leaves room for the end mark even when the model has no stream. A recorded
  // length of 10 fills elements 0 to 9 and puts the mark in element 10.
  instance->primCopy = new (std::nothrow) qv_Prim[static_cast<size_t>(length) + 1];
  if (instance->primCopy == nullptr) buildFailed(instance, "anim_ModelInstance error, Could allocate prims.");
  instance->ownsPrimCopy = 1;
  if (length > 0) std::memcpy(instance->primCopy, model->primStream, sizeof(qv_Prim) * static_cast<size_t>(length));
  instance->primCopy[length] = kPrimStreamEnd;  // a stream always ends, also one the model recorded short
}

// Copies the vertex table, joints included, into the instance's own dots and gives each bone the
// list of vertices it moves. This takes two passes over the table: one to size the lists, one to
// fill them. Bone numbers out of range, such as -1, join no list.
void makeVertices(anim_AnimatedInstance* instance) {
  const anim_Model* model = instance->model;
  const anim_VertexTable& table = model->vertexTable;
  const int32_t count = table.positions != nullptr ? table.count : 0;
  instance->vertices = new (std::nothrow) qv_Dot[static_cast<size_t>(count) + 2];
  if (instance->vertices == nullptr) buildFailed(instance, "anim_ModelInstance error, Could allocate dots.");
  // How many vertices each bone moves, then the lists.
  for (int32_t k = 0; k < count; ++k) {
    const int16_t b = table.bones[k];
    if (b >= 0 && b < instance->boneCount) ++instance->bones[b].attachedCount;
  }
  for (int32_t b = 0; b < instance->boneCount; ++b) {
    anim_BoneInstance& bone = instance->bones[b];
    if (bone.attachedCount == 0) continue;
    bone.attached = new (std::nothrow) int16_t[static_cast<size_t>(bone.attachedCount)];
    if (bone.attached == nullptr) buildFailed(instance, "anim_ModelInstance error, Could allocate dots.");
    // The count goes back to 0 because the next loop uses it as the write position and so builds
    // it up again. For table bones 0, 1, 0 the counts are 2 and 1, and the lists become {0, 2} and
    // {1}.
    bone.attachedCount = 0;
  }
  for (int32_t k = 0; k < count; ++k) {
    anim_Log("Vertice #%d\n", k);
    qv_Dot& dot = instance->vertices[k];
    dot.x = table.positions[k][0];
    dot.y = table.positions[k][1];
    dot.z = table.positions[k][2];
    dot.u = 0.0f;
    dot.v = 0.0f;
    const int16_t b = table.bones[k];
    if (b >= 0 && b < instance->boneCount) {
      anim_Log("Vertice bone #%d\n", b);
      anim_BoneInstance& bone = instance->bones[b];
      bone.attached[bone.attachedCount++] = static_cast<int16_t>(k);
    }
  }
  // Two further dots are cleared and the first becomes the end marker. CalculateDotIndexes finds
  // the end of the list by that marker and not by a count.
  std::memset(&instance->vertices[count], 0, 2 * sizeof(qv_Dot));
  instance->vertices[count].x = kDotEndMarkerX;
  anim_Log("After: after vertices\n");
}

// One smooth normal per dot: the model's normals, then zero normals (the bone dots and any vertex the
// model has no normal for).
qv_SmoothNormal* makeSmoothNormals(const anim_AnimatedInstance* instance) {
  const anim_Model* model = instance->model;
  const int32_t count = model->vertexTable.positions != nullptr ? model->vertexTable.count : 0;
  // Cleared memory supplies the zero normals, and the extra element keeps the size above zero, so
  // a null result means that memory ran out.
  auto* normals = static_cast<qv_SmoothNormal*>(std::calloc(static_cast<size_t>(count) + 1, sizeof(qv_SmoothNormal)));
  if (normals == nullptr) return nullptr;
  const int32_t modelNormals = model->normals != nullptr ? model->normalCount : 0;
  const int32_t vertexCount = anim_ModelVertexCount(model);
  // Stops at the model's own vertices, so surplus normals never spill into the entries of the
  // joints.
  for (int32_t i = 0; i < modelNormals && i < vertexCount; ++i) {
    normals[i].x = model->normals[i][0];
    normals[i].y = model->normals[i][1];
    normals[i].z = model->normals[i][2];
    anim_Log("Normal %d: %f %f %f\n", i, normals[i].x, normals[i].y, normals[i].z);
  }
  return normals;
}

// Coordinates are compared by their bits, so only exactly equal positions match; there is no
// tolerance.
struct PositionKey {
  uint32_t x, y, z;
  bool operator==(const PositionKey&) const = default;
};
struct PositionHash {
  size_t operator()(const PositionKey& k) const {
    return (static_cast<size_t>(k.x) * 0x9E3779B1u) ^ (static_cast<size_t>(k.y) * 0x85EBCA77u) ^
           (static_cast<size_t>(k.z) * 0xC2B2AE3Du);
  }
};

// Bits of a coordinate for exact comparison (-0 and +0 compare equal, so they share a key).
uint32_t coordinateBits(float value) {
  // This does change something: -0 passes the comparison and is replaced by +0, whose bits differ
  // in the sign.
  if (value == 0.0f) value = 0.0f;
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace

// Builds the instance in a fixed order: bones, primitives, vertices, engine shape, dot map, engine
// instance. Each step reads what earlier ones left, and any failure goes through buildFailed, so a
// return means a complete instance.
anim_AnimatedInstance* anim_ModelInstance(anim_AnimatedInstance* instance, anim_Model* model, int32_t /*flag*/) {
  anim_Log("anim_ModelInstance: at call\n");
  if (instance == nullptr) anim_Fatal("anim_ModelInstance error, No instance.");
  // Clearing first lets releaseParts run after a failure at any later step, since pointers not yet
  // set are null. It also drops whatever the record held, so an instance in use must be released
  // before it is built again.
  std::memset(instance, 0, sizeof *instance);
  if (model == nullptr) anim_Fatal("anim_ModelInstance error, No model.");
  instance->model = model;
  anim_Log("anim_ModelInstance: skeleton\n");
  qv_InitShape(&instance->shape);
  if (gErrorCode != 0) buildFailed(instance, "anim_ModelInstance error, NewShapeInstance");
  anim_Log("After: qv_InitShape\n");

  makeBones(instance);
  anim_Log("After: Allocate bones\n");
  copyPrims(instance);
  anim_Log("After: after qv_PrimElm\n");
  makeVertices(instance);

  qv_SmoothNormal* normals = makeSmoothNormals(instance);
  if (normals == nullptr) buildFailed(instance, "anim_ModelInstance error, Could allocate dots.");
  instance->shape.dots = instance->vertices;
  instance->shape.prims = instance->primCopy;
  instance->shape.smoothNormals = normals;
  instance->shape.flags |= kShapeSmooth;
  anim_Log("Before: qv_NewShape\n");
  const bool made = qv_NewShapeExt(&instance->shape);
  // The shape keeps copies of what it was given; the per-dot normals were only lent.
  std::free(normals);
  // The array has just been freed, so the shape must not keep pointing at it.
  if (instance->shape.smoothNormals == normals) instance->shape.smoothNormals = nullptr;
  if (!made || gErrorCode != 0) buildFailed(instance, "anim_ModelInstance error, qv_NewShape");
  anim_Log("After: qv_NewShape\n");

  // Has to follow qv_NewShapeExt, whose dots it reads, and to run while the vertices still hold
  // the positions the shape was made from, because the match is exact.
  if (!CalculateDotIndexes(instance)) buildFailed(instance, "anim_ModelInstance error, CalculateDotIndexes");
  anim_Log("After: CalculateDotIndexes\n");

  qv_InitInstance(&instance->instance);
  instance->instance.shape = &instance->shape;
  instance->instance.pos.x = instance->instance.pos.y = instance->instance.pos.z = 0.0f;
  instance->instance.pos.angles[0] = instance->instance.pos.angles[1] = instance->instance.pos.angles[2] = 0;
  if (!qv_NewInstance(&instance->instance) || gErrorCode != 0) {
    buildFailed(instance, "anim_ModelInstance error, qv_NewInstance");
  }
  anim_Log("After: qv_NewInstance\n");
  return instance;
}

// Releases in the reverse order of building: engine instance, shape, then the memory. On the early
// return everything is still intact, so the call can be repeated once the instance has left its
// world.
void anim_ReleaseModelInstance(anim_AnimatedInstance* instance) {
  if (instance == nullptr) return;
  if (instance->instance.state != kInstanceReleased) {
    qv_ReleaseInstance(&instance->instance);
    // Still attached to a world (215 reported): nothing is freed under the world's feet.
    if (instance->instance.state != kInstanceReleased) return;
  }
  if (instance->shape.state == kShapeCreated) qv_ReleaseShape(&instance->shape);
  releaseParts(instance);
}

// Fills dotMap with the vertex number for each dot of the shape. An earlier map is replaced, so
// the call may be repeated.
bool CalculateDotIndexes(anim_AnimatedInstance* instance) {
  if (instance == nullptr || instance->vertices == nullptr || instance->shape.dots == nullptr) return false;
  const int32_t dotCount = instance->shape.dotCount;
  delete[] instance->dotMap;
  instance->dotMap = new (std::nothrow) int16_t[static_cast<size_t>(dotCount) + 1];
  if (instance->dotMap == nullptr) return false;
  // The last vertex at each exact position.
  std::unordered_map<PositionKey, int16_t, PositionHash> lastAt;
  int32_t vertexCount = 0;
  for (const qv_Dot* v = instance->vertices; v->x != kDotEndMarkerX; ++v, ++vertexCount) {
    if (std::isnan(v->x) || std::isnan(v->y) || std::isnan(v->z)) continue;
    // Later vertices overwrite earlier ones: if vertices 4 and 9 coincide, every dot at that
    // position follows 9. NaN positions are left out, since they equal nothing.
    lastAt[{coordinateBits(v->x), coordinateBits(v->y), coordinateBits(v->z)}] = static_cast<int16_t>(vertexCount);
  }
  for (int32_t i = 0; i < dotCount; ++i) {
    const qv_Dot& dot = instance->shape.dots[i];
    const auto found = lastAt.find({coordinateBits(dot.x), coordinateBits(dot.y), coordinateBits(dot.z)});
    if (found != lastAt.end()) {
      instance->dotMap[i] = found->second;
      continue;
    }
    // No vertex at the dot's position: the nearest one, so the map never holds an invalid entry.
    int16_t nearest = 0;
    float best = INFINITY;
    for (int32_t k = 0; k < vertexCount; ++k) {
      const qv_Dot& v = instance->vertices[k];
      const float dx = v.x - dot.x, dy = v.y - dot.y, dz = v.z - dot.z;
      const float d = dx * dx + dy * dy + dz * dz;
      // A NaN distance never passes this test, so such vertices are not chosen; among equal
      // distances the lowest number wins.
      if (d < best) {
        best = d;
        nearest = static_cast<int16_t>(k);
      }
    }
    instance->dotMap[i] = nearest;
  }
  return true;
}

// Carries moved vertices over to the shape, so it belongs after the vertices have been posed.
// Several dots may read the same vertex. Only positions are copied, which leaves the texture
// coordinates of the shape's dots as they were.
void anim_UpdateShapeDots(anim_AnimatedInstance* instance) {
  if (instance == nullptr || instance->dotMap == nullptr || instance->shape.dots == nullptr) return;
  const int32_t dotCount = instance->shape.dotCount;
  for (int32_t i = 0; i < dotCount; ++i) {
    const qv_Dot& source = instance->vertices[instance->dotMap[i]];
    qv_Dot& dot = instance->shape.dots[i];
    dot.x = source.x;
    dot.y = source.y;
    dot.z = source.z;
  }
}

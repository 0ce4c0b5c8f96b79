// The animation database, skeletons, key poses, models and vertex tables.
#include "engine/scene/anim_database.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// All entries start null. The table comes from calloc, so it must be released with std::free and
// not with delete.
template <typename T>
T** newPointerTable(int32_t n) {
  // calloc(0) may give null; keep one spare entry so a table of 0 entries is a real table.
  return static_cast<T**>(std::calloc(static_cast<size_t>(n) + 1, sizeof(T*)));
}

// A null text is copied as an empty string, so a null result means only that memory ran out. The
// copy is released with delete[].
char* copyText(const char* text) {
  if (text == nullptr) text = "";
  const size_t length = std::strlen(text);
  char* copy = new (std::nothrow) char[length + 1];
  if (copy != nullptr) std::memcpy(copy, text, length + 1);
  return copy;
}

// A null name matches nothing, not even another null, so unnamed entries are never found by name.
bool sameName(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

// The slot is cleared whether or not the database owns its skeletons; only an owned one is freed.
// Callers check the index. In an owning table a skeleton may stand in one slot only, or it would
// be freed twice.
void freeSkeletonEntry(anim_Database* database, int32_t i) {
  if (database->ownsSkeletons) anim_SkeletonFree(database->skeletons[i]);
  database->skeletons[i] = nullptr;
}

void freeModelEntry(anim_Database* database, int32_t i) {
  if (database->ownsModels) {
    // anim_ModelDestroy releases what the model holds but not the model itself, so the delete has
    // to follow it.
    anim_ModelDestroy(database->models[i]);
    delete database->models[i];
  }
  database->models[i] = nullptr;
}

void resetOrientation(OrientedObject& orientation) { orientation.setAngles(0.0f, 0.0f, 0.0f); }

}  // namespace

// ---- Database ---------------------------------------------------------------------------------------

anim_Database* anim_DatabaseNew() {
  anim_Database* database = new (std::nothrow) anim_Database;
  // Zero means no tables, no entries and no ownership, so a new database can be passed to
  // anim_DatabaseFree at once.
  if (database != nullptr) std::memset(database, 0, sizeof *database);
  return database;
}

// Skeletons go before the models that may point to them. This order works because
// anim_ModelDestroy does not read the model's skeleton.
void anim_DatabaseFree(anim_Database* database) {
  if (database == nullptr) return;
  if (database->skeletonCount != 0) anim_DatabaseFreeSkeletons(database);
  if (database->modelCount != 0) anim_DatabaseFreeModels(database);
  // A table of 0 entries is freed here too (the counts say nothing is in it).
  std::free(database->skeletons);
  std::free(database->models);
  delete database;
}

// Refused while a table exists, so free the old one before allocating again. The ownership flag
// holds for the whole table, not for single entries.
bool anim_DatabaseAllocSkeletons(anim_Database* database, int32_t n, bool owned) {
  if (database == nullptr || database->skeletons != nullptr || n < 0) return false;
  database->skeletons = newPointerTable<anim_Skeleton>(n);
  if (database->skeletons == nullptr) return false;
  database->skeletonCount = n;
  database->ownsSkeletons = owned ? 1 : 0;
  return true;
}

// Follows the same rules as the skeleton table, with its own ownership flag.
bool anim_DatabaseAllocModels(anim_Database* database, int32_t n, bool owned) {
  if (database == nullptr || database->models != nullptr || n < 0) return false;
  database->models = newPointerTable<anim_Model>(n);
  if (database->models == nullptr) return false;
  database->modelCount = n;
  database->ownsModels = owned ? 1 : 0;
  return true;
}

// Replaces the pointer without freeing the one before it. In an owning table, delete the old entry
// first. An index out of range is ignored, and the skeleton then still belongs to the caller.
void anim_DatabaseSetSkeleton(anim_Database* database, int32_t i, anim_Skeleton* skeleton) {
  if (database == nullptr || database->skeletons == nullptr || i < 0 || i >= database->skeletonCount) return;
  database->skeletons[i] = skeleton;
}

// As with skeletons, the previous model in the slot is not freed.
void anim_DatabaseSetModel(anim_Database* database, int32_t i, anim_Model* model) {
  if (database == nullptr || database->models == nullptr || i < 0 || i >= database->modelCount) return;
  database->models[i] = model;
}

// Null stands both for a bad index and for an empty slot.
anim_Skeleton* anim_DatabaseGetSkeleton(const anim_Database* database, int32_t i) {
  if (database == nullptr || database->skeletons == nullptr || i < 0 || i >= database->skeletonCount) return nullptr;
  return database->skeletons[i];
}

anim_Model* anim_DatabaseGetModel(const anim_Database* database, int32_t i) {
  if (database == nullptr || database->models == nullptr || i < 0 || i >= database->modelCount) return nullptr;
  return database->models[i];
}

// The count keeps its value; it is the null table pointer that makes later lookups fail and lets
// anim_DatabaseAllocSkeletons succeed again.
void anim_DatabaseFreeSkeletons(anim_Database* database) {
  if (database == nullptr) return;
  if (database->skeletons != nullptr) {
    for (int32_t i = 0; i < database->skeletonCount; ++i) freeSkeletonEntry(database, i);
  }
  std::free(database->skeletons);
  database->skeletons = nullptr;
}

// The model count likewise stays, and the null table marks the models as gone.
void anim_DatabaseFreeModels(anim_Database* database) {
  if (database == nullptr) return;
  if (database->models != nullptr) {
    for (int32_t i = 0; i < database->modelCount; ++i) freeModelEntry(database, i);
  }
  std::free(database->models);
  database->models = nullptr;
}

// Empty slots are skipped, and of several skeletons with the same name the one with the lowest
// index is returned.
anim_Skeleton* anim_DatabaseFindSkeleton(const anim_Database* database, const char* name) {
  if (database == nullptr || name == nullptr || database->skeletons == nullptr) return nullptr;
  for (int32_t i = 0; i < database->skeletonCount; ++i) {
    anim_Skeleton* skeleton = database->skeletons[i];
    if (skeleton != nullptr && sameName(skeleton->name, name)) return skeleton;
  }
  return nullptr;
}

anim_Model* anim_DatabaseFindModel(const anim_Database* database, const char* name) {
  if (database == nullptr || name == nullptr || database->models == nullptr) return nullptr;
  for (int32_t i = 0; i < database->modelCount; ++i) {
    anim_Model* model = database->models[i];
    if (model != nullptr && sameName(model->name, name)) return model;
  }
  return nullptr;
}

// A name takes precedence over the index. When no skeleton has that name, entry i is deleted
// instead, so pass -1 as i to delete by name only. Other entries keep their indices, since the
// table is not closed up.
void anim_DatabaseDeleteSkeleton(anim_Database* database, int32_t i, const char* name) {
  if (database == nullptr || database->skeletons == nullptr) return;
  if (name != nullptr) {
    for (int32_t k = 0; k < database->skeletonCount; ++k) {
      anim_Skeleton* skeleton = database->skeletons[k];
      if (skeleton != nullptr && sameName(skeleton->name, name)) {
        freeSkeletonEntry(database, k);
        return;
      }
    }
  }
  if (i >= 0 && i < database->skeletonCount) freeSkeletonEntry(database, i);
}

// The name is tried first here too, with index i as the fallback when it is null or not found.
void anim_DatabaseDeleteModel(anim_Database* database, int32_t i, const char* name) {
  if (database == nullptr || database->models == nullptr) return;
  if (name != nullptr) {
    for (int32_t k = 0; k < database->modelCount; ++k) {
      anim_Model* model = database->models[k];
      if (model != nullptr && sameName(model->name, name)) {
        freeModelEntry(database, k);
        return;
      }
    }
  }
  if (i >= 0 && i < database->modelCount) freeModelEntry(database, i);
}

// ---- Skeletons ----------------------------------------------------------------------------------------

anim_Skeleton* anim_SkeletonNew() {
  anim_Skeleton* skeleton = new (std::nothrow) anim_Skeleton;
  // The zeroed skeleton has null tables, which the two allocation functions require before they
  // will fill it.
  if (skeleton != nullptr) std::memset(skeleton, 0, sizeof *skeleton);
  return skeleton;
}

void anim_SkeletonFree(anim_Skeleton* skeleton) {
  if (skeleton == nullptr) return;
  // A skeleton of no bones still holds the one-entry array its allocation made.
  if (skeleton->bones != nullptr) anim_SkeletonFreeBones(skeleton);
  // The pose tables exist whatever the count (a table of 0 entries is still allocated).
  anim_SkeletonFreePoses(skeleton);
  // The name is released with delete[], so it has to come from new[].
  delete[] skeleton->name;
  delete skeleton;
}

// The bones link to each other by pointers into this one array, so it must not be moved or copied
// while the links are in use. The entry past the end is initialised but cannot be reached through
// anim_SkeletonGetBone.
bool anim_SkeletonAllocBones(anim_Skeleton* skeleton, int32_t n, bool owned) {
  if (skeleton == nullptr || skeleton->bones != nullptr || n < 0 || n > anim_kMaxTableEntries) return false;
  anim_SkeletonBone* bones = new (std::nothrow) anim_SkeletonBone[static_cast<size_t>(n) + 1];
  if (bones == nullptr) return false;
  for (int32_t i = 0; i <= n; ++i) {
    anim_SkeletonBone& bone = bones[i];
    bone.position[0] = bone.position[1] = bone.position[2] = 0.0f;
    resetOrientation(bone.orientation);
    bone.parent = nullptr;
    bone.reserved = 0;
    bone.interpolate = 0;
    bone.firstChild = nullptr;
    bone.nextSibling = nullptr;
    bone.index = 0;
    std::memset(bone.name, 0, sizeof bone.name);
    // The only field whose start value is not zero or empty.
    bone.word = -1;
  }
  skeleton->bones = bones;
  skeleton->boneCount = n;
  skeleton->ownsBones = owned ? 1 : 0;
  return true;
}

// Bones that are not owned are only let go, and their owner must free them. The bone count is
// kept, and anim_ModelVertexCount still subtracts it.
void anim_SkeletonFreeBones(anim_Skeleton* skeleton) {
  if (skeleton == nullptr) return;
  if (skeleton->ownsBones) delete[] skeleton->bones;
  skeleton->bones = nullptr;
  skeleton->ownsBones = 0;
}

namespace {

// Takes the bone out of its parent's child list (a bone defined a second time must not be linked twice).
void unlinkFromParent(anim_SkeletonBone* bone) {
  anim_SkeletonBone* parent = bone->parent;
  if (parent == nullptr) return;
  // The link points at the pointer that leads to the bone, so the head of the list needs no
  // special case. Removing 2 from the list 3, 2, 1 makes 3's nextSibling point to 1.
  anim_SkeletonBone** link = &parent->firstChild;
  while (*link != nullptr) {
    if (*link == bone) {
      *link = bone->nextSibling;
      break;
    }
    link = &(*link)->nextSibling;
  }
  // Cleared only after the walk, because the list has to be joined through the bone's nextSibling
  // first.
  bone->parent = nullptr;
  bone->nextSibling = nullptr;
}

}  // namespace

// Returns i, or -1 when nothing was changed. The three scale arguments are ignored.
int32_t anim_SkeletonDefineBone(anim_Skeleton* skeleton, int32_t i, const char* name, int32_t parent, float x,
                                float y, float z, float rx, float ry, float rz, float /*sx*/, float /*sy*/,
                                float /*sz*/, float interpolate) {
  if (skeleton == nullptr || skeleton->bones == nullptr || i < 0 || i >= skeleton->boneCount) return -1;
  // Parents come first: a parent numbered at or above the bone (the bone itself included) is refused.
  if (parent >= i || parent < -1) return -1;
  anim_SkeletonBone& bone = skeleton->bones[i];
  // Must run before the links are cleared below: it needs the old parent and nextSibling to close
  // the old list behind the bone.
  unlinkFromParent(&bone);
  bone.position[0] = x;
  bone.position[1] = y;
  bone.position[2] = z;
  // Defining a bone again empties its child list, so its children have to be defined again after
  // it. Defining bones in ascending order does this naturally.
  bone.firstChild = nullptr;
  bone.nextSibling = nullptr;
  if (parent == -1) {
    resetOrientation(bone.orientation);
    bone.parent = nullptr;
  } else {
    // Parent numbers are always below the bone's own: bone 3 can hang under 0, 1 or 2, or under
    // none with -1. The tree therefore cannot contain a cycle.
    anim_BoneAddChild(&skeleton->bones[parent], &bone);
  }
  std::memset(bone.name, 0, sizeof bone.name);
  // At most anim_kBoneNameMax characters are kept. anim_SkeletonFindBone compares whole strings,
  // so a longer name is not found by its full text.
  if (name != nullptr) std::strncpy(bone.name, name, anim_kBoneNameMax);
  // Stored as a flag: a value of 0.25 becomes 1, just as 1.0 does.
  bone.interpolate = interpolate != 0.0f ? 1 : 0;
  bone.orientation.setAngles(rx, ry, rz);
  bone.index = static_cast<int16_t>(i);
  return i;
}

anim_SkeletonBone* anim_SkeletonGetBone(const anim_Skeleton* skeleton, int32_t i) {
  if (skeleton == nullptr || skeleton->bones == nullptr || i < 0 || i >= skeleton->boneCount) return nullptr;
  return &skeleton->bones[i];
}

// Compares the names in index order and returns the first match. Bones not yet defined have an
// empty name.
anim_SkeletonBone* anim_SkeletonFindBone(const anim_Skeleton* skeleton, const char* name) {
  if (skeleton == nullptr || name == nullptr || skeleton->bones == nullptr) return nullptr;
  for (int32_t i = 0; i < skeleton->boneCount; ++i) {
    if (std::strcmp(skeleton->bones[i].name, name) == 0) return &skeleton->bones[i];
  }
  return nullptr;
}

// The pose table and the name table are made together or not at all. If one allocation fails, both
// pointers are freed, which does nothing for the null one.
bool anim_SkeletonAllocPoses(anim_Skeleton* skeleton, int32_t n, bool owned) {
  if (skeleton == nullptr || skeleton->poses != nullptr || n < 0 || n > anim_kMaxTableEntries) return false;
  anim_PoseBone** poses = newPointerTable<anim_PoseBone>(n);
  char** names = newPointerTable<char>(n);
  if (poses == nullptr || names == nullptr) {
    std::free(poses);
    std::free(names);
    return false;
  }
  skeleton->poses = poses;
  skeleton->poseNames = names;
  skeleton->poseCount = n;
  skeleton->ownsPoses = owned ? 1 : 0;
  return true;
}

// The old pose in the slot is not freed, and the name table is left alone.
void anim_SkeletonSetPose(anim_Skeleton* skeleton, int32_t i, anim_PoseBone* pose) {
  if (skeleton == nullptr || skeleton->poses == nullptr || i < 0 || i >= skeleton->poseCount) return;
  skeleton->poses[i] = pose;
}

// Null covers a missing skeleton, a bad index and an empty slot alike. The pose lookups for
// blending and baking rely on this to refuse a pose that is not there.
anim_PoseBone* anim_SkeletonGetPose(const anim_Skeleton* skeleton, int32_t i) {
  if (skeleton == nullptr || skeleton->poses == nullptr || i < 0 || i >= skeleton->poseCount) return nullptr;
  return skeleton->poses[i];
}

// The ownership flag covers only the poses. The names are freed in either case, and with
// std::free, so they must come from malloc or a function that uses it.
void anim_SkeletonFreePoses(anim_Skeleton* skeleton) {
  if (skeleton == nullptr) return;
  if (skeleton->poses != nullptr && skeleton->ownsPoses) {
    for (int32_t i = 0; i < skeleton->poseCount; ++i) anim_PoseFree(skeleton->poses[i]);
  }
  if (skeleton->poseNames != nullptr) {
    for (int32_t i = 0; i < skeleton->poseCount; ++i) std::free(skeleton->poseNames[i]);
  }
  std::free(skeleton->poses);
  std::free(skeleton->poseNames);
  skeleton->poses = nullptr;
  skeleton->poseNames = nullptr;
}

// The result is null both when the name is unknown and when its slot holds no pose.
anim_PoseBone* anim_SkeletonFindPose(const anim_Skeleton* skeleton, const char* name) {
  if (skeleton == nullptr || name == nullptr || skeleton->poses == nullptr || skeleton->poseNames == nullptr) {
    return nullptr;
  }
  for (int32_t i = 0; i < skeleton->poseCount; ++i) {
    if (sameName(skeleton->poseNames[i], name)) return skeleton->poses[i];
  }
  return nullptr;
}

void anim_SkeletonDeletePose(anim_Skeleton* skeleton, int32_t i, const char* name) {
  if (skeleton == nullptr || skeleton->poses == nullptr) return;
  // The index is used when the name is null or unknown; a matching name replaces it.
  int32_t target = i;
  if (name != nullptr && skeleton->poseNames != nullptr) {
    for (int32_t k = 0; k < skeleton->poseCount; ++k) {
      if (sameName(skeleton->poseNames[k], name)) {
        target = k;
        break;
      }
    }
  }
  // Checked after the name search, so i may be out of range when the name is found.
  if (target < 0 || target >= skeleton->poseCount) return;
  if (skeleton->ownsPoses) anim_PoseFree(skeleton->poses[target]);
  skeleton->poses[target] = nullptr;
}

anim_PoseBone* anim_PoseNew(int32_t n) {
  if (n < 0 || n > anim_kMaxTableEntries) return nullptr;
  // A pose of 0 nodes still gets one, so null from this function means a bad count or no memory.
  const int32_t allocated = n > 0 ? n : 1;
  anim_PoseBone* pose = new (std::nothrow) anim_PoseBone[static_cast<size_t>(allocated)];
  if (pose == nullptr) return nullptr;
  // The nodes start without links. The caller builds the tree, and the blend walk starts at the
  // node whose pointer is stored in the skeleton's pose table.
  for (int32_t i = 0; i < allocated; ++i) {
    anim_PoseBone& bone = pose[i];
    resetOrientation(bone.orientation);
    bone.position[0] = bone.position[1] = bone.position[2] = 0.0f;
    bone.skeletonBone = nullptr;
    bone.parent = nullptr;
    bone.firstChild = nullptr;
    bone.nextSibling = nullptr;
    bone.index = 0;
  }
  return pose;
}

// Frees a whole pose as one array. Pass the pointer that anim_PoseNew returned, not a node from
// inside it.
void anim_PoseFree(anim_PoseBone* pose) { delete[] pose; }

// ---- Tree helpers -------------------------------------------------------------------------------------

void anim_BoneAddChild(anim_SkeletonBone* parent, anim_SkeletonBone* child) {
  if (parent == nullptr || child == nullptr) return;
  // The child goes to the front of the list, so children added as 1, 2, 3 are met as 3, 2, 1. It
  // must not be in another list at this point, because its old nextSibling is overwritten.
  child->parent = parent;
  child->nextSibling = parent->firstChild;
  parent->firstChild = child;
}

// Inserts at the front just as anim_BoneAddChild does. Adding pose nodes in the order used for the
// bones keeps both trees in step, which blending by position depends on.
void anim_PoseBoneAddChild(anim_PoseBone* parent, anim_PoseBone* child) {
  if (parent == nullptr || child == nullptr) return;
  child->parent = parent;
  child->nextSibling = parent->firstChild;
  parent->firstChild = child;
}

// Adds at the end of the list and leaves the parent pointer alone, so it suits bones that have no
// parent.
void anim_BoneAppendSibling(anim_SkeletonBone* first, anim_SkeletonBone* sibling) {
  if (first == nullptr || sibling == nullptr || first == sibling) return;
  anim_SkeletonBone* last = first;
  while (last->nextSibling != nullptr) {
    if (last->nextSibling == sibling) return;  // already in the list
    last = last->nextSibling;
  }
  last->nextSibling = sibling;
  // The sibling becomes the end of the list, so any bones that followed it before are cut off.
  sibling->nextSibling = nullptr;
}

// The counterpart for pose nodes, with the same rules: no parent is set and whatever followed the
// sibling is dropped.
void anim_PoseBoneAppendSibling(anim_PoseBone* first, anim_PoseBone* sibling) {
  if (first == nullptr || sibling == nullptr || first == sibling) return;
  anim_PoseBone* last = first;
  while (last->nextSibling != nullptr) {
    if (last->nextSibling == sibling) return;
    last = last->nextSibling;
  }
  last->nextSibling = sibling;
  sibling->nextSibling = nullptr;
}

int32_t anim_PoseBoneCountTree(const anim_PoseBone* node) {
  // 1 + next sibling's tree + first child's tree, counted without recursion (trees can be deep).
  int32_t count = 0;
  std::vector<const anim_PoseBone*> pending;
  // Siblings that follow the start node are counted too. A node with two children and one next
  // sibling gives 4, while null gives 0.
  if (node != nullptr) pending.push_back(node);
  while (!pending.empty()) {
    const anim_PoseBone* current = pending.back();
    pending.pop_back();
    ++count;
    if (current->nextSibling != nullptr) pending.push_back(current->nextSibling);
    if (current->firstChild != nullptr) pending.push_back(current->firstChild);
  }
  return count;
}

// ---- Models -------------------------------------------------------------------------------------------

anim_Model* anim_ModelNew() {
  anim_Model* model = new (std::nothrow) anim_Model;
  // Zeroing leaves the model ready for anim_ModelInit, and also for anim_ModelDestroy if it is
  // never initialised.
  if (model != nullptr) std::memset(model, 0, sizeof *model);
  return model;
}

// Expects a new or destroyed model, since existing pointers are overwritten without being freed.
// The skeleton is only referred to, not owned, and its bones must be allocated beforehand because
// their count goes into the table size.
bool anim_ModelInit(anim_Model* model, const char* name, int32_t vertexCount, int32_t /*primitiveCount*/,
                    anim_Skeleton* skeleton) {
  if (model == nullptr || vertexCount < 0) return false;
  model->skeleton = skeleton;
  // The table holds one entry per vertex and one per bone: 100 vertices and 20 bones make 120. The
  // sum is taken in 64 bits so that a large vertex count cannot overflow before the check.
  const int64_t count = static_cast<int64_t>(vertexCount) + (skeleton != nullptr ? skeleton->boneCount : 0);
  if (count > anim_kMaxTableEntries - 2) return false;  // the instance adds two dots to the table
  if (!anim_VertexTableInit(&model->vertexTable, static_cast<int32_t>(count))) return false;
  model->name = copyText(name);
  if (model->name == nullptr) {
    // Without a name the model counts as not initialised, so the table made just above is given
    // back.
    anim_VertexTableFree(&model->vertexTable);
    return false;
  }
  model->normalCount = 0;
  model->normals = nullptr;
  model->primStream = nullptr;
  model->primStreamLength = 0;
  model->bakedPoseCount = 0;
  model->bakedPoses = nullptr;
  model->ownsBakedPoses = 0;
  return true;
}

// Empties the model but leaves the object, which can be initialised again. The skeleton is not
// freed, as other models may use it.
void anim_ModelDestroy(anim_Model* model) {
  if (model == nullptr) return;
  anim_VertexTableFree(&model->vertexTable);
  delete[] model->name;
  model->name = nullptr;
  delete[] model->primStream;
  model->primStream = nullptr;
  model->primStreamLength = 0;
  delete[] model->normals;
  model->normals = nullptr;
  model->normalCount = 0;
  anim_ModelFreeBakes(model);
}

// Single bakes are freed only when the model owns them; the pointer table is freed in both cases,
// so it must come from calloc or malloc even for bakes owned elsewhere.
void anim_ModelFreeBakes(anim_Model* model) {
  if (model == nullptr) return;
  if (model->bakedPoses != nullptr && model->ownsBakedPoses) {
    for (int32_t i = 0; i < model->bakedPoseCount; ++i) delete[] model->bakedPoses[i];
  }
  std::free(model->bakedPoses);
  model->bakedPoses = nullptr;
  model->bakedPoseCount = 0;
}

// Takes the bones back out of the table size that anim_ModelInit made: 120 entries with 20 bones
// give 100 vertices. Vertex loops over baked poses use this count, and the result is never
// negative.
int32_t anim_ModelVertexCount(const anim_Model* model) {
  if (model == nullptr) return 0;
  const int32_t bones = model->skeleton != nullptr ? model->skeleton->boneCount : 0;
  const int32_t count = model->vertexTable.count - bones;
  return count > 0 ? count : 0;
}

// ---- Vertex tables ----------------------------------------------------------------------------------

bool anim_VertexTableInit(anim_VertexTable* table, int32_t count) {
  if (table == nullptr) return false;
  // The table is emptied before the checks, so after a failure it can still be passed to
  // anim_VertexTableFree. A table already in use must be freed first, as its pointers are dropped
  // here.
  table->count = 0;
  table->positions = nullptr;
  table->bones = nullptr;
  // A count of -1 asks for a table without arrays and counts as success, unlike 0, which still
  // allocates one spare entry.
  if (count == -1) return true;
  if (count < -1 || count > anim_kMaxTableEntries) return false;
  auto* positions = new (std::nothrow) float[static_cast<size_t>(count) + 1][3];
  auto* bones = new (std::nothrow) int16_t[static_cast<size_t>(count) + 1];
  // One of the two may have been allocated; delete[] accepts the null one.
  if (positions == nullptr || bones == nullptr) {
    delete[] positions;
    delete[] bones;
    return false;
  }
  for (int32_t i = 0; i <= count; ++i) {
    positions[i][0] = positions[i][1] = positions[i][2] = 0.0f;
    // -1 marks an entry that has not been given a bone.
    bones[i] = -1;
  }
  // Narrowed to 16 bits only after the check against anim_kMaxTableEntries.
  table->count = static_cast<int16_t>(count);
  table->positions = positions;
  table->bones = bones;
  return true;
}

// Leaves an empty table, so a second call does nothing and anim_VertexTableSet ignores every
// index.
void anim_VertexTableFree(anim_VertexTable* table) {
  if (table == nullptr) return;
  delete[] table->positions;
  delete[] table->bones;
  table->positions = nullptr;
  table->bones = nullptr;
  table->count = 0;
}

// Stores a rest position and its bone number. For a vertex attached to a bone,
// anim_ModelInstanceApplySkeleton takes the position as relative to that bone's joint. The bone
// number is stored unchecked, and the spare last entry cannot be set.
void anim_VertexTableSet(anim_VertexTable* table, int32_t i, float x, float y, float z, int16_t bone) {
  if (table == nullptr || table->positions == nullptr || i < 0 || i >= table->count) return;
  table->positions[i][0] = x;
  table->positions[i][1] = y;
  table->positions[i][2] = z;
  table->bones[i] = bone;
}

// Skeletal animation data: the animation database (skeletons and skinned models), skeletons with their
// bones and key poses, models with their vertex tables, normals and primitive streams.
//
// Angles are radians, kept in the game's OrientedObject layout (cached sines, cosines and matrix, a
// dirty flag and the three angles a1, a2, a3 = yaw, pitch, roll); writing the angles and setting the
// dirty flag makes the matrix be rebuilt when it is next read.
//
// Ownership: the database owns its skeletons and models when its owns flags are set; a skeleton owns
// its bones and poses, a model its name, vertex table, normals, primitive stream and baked poses.
// Tables of pointers come from the C heap (calloc / free), records and arrays of records from the
// ordinary allocator (new / delete). A database is made with anim_DatabaseNew and freed with
// anim_DatabaseFree (the game frees its tables itself and then the record, in the same way).
#pragma once

#include <cstdint>

#include "engine/base/oriented_object.h"

// Longest bone name; longer names are cut to this many characters.
inline constexpr int anim_kBoneNameMax = 81;
// Table sizes the 16-bit counts and indices of the format can address.
inline constexpr int32_t anim_kMaxTableEntries = 32767;

struct anim_SkeletonBone {
  float position[3];               // in the model's frame (file position times the global scale)
  OrientedObject orientation;      // the bone's rotation
  anim_SkeletonBone* parent;       // null for a root
  int16_t reserved;                // 0
  int32_t interpolate;             // 1 or 0
  anim_SkeletonBone* firstChild;   // children newest first
  anim_SkeletonBone* nextSibling;
  int16_t index;                   // the bone's number
  char name[anim_kBoneNameMax + 1];
  int32_t word;                    // -1
};

// One entry of a key pose (a pose is an array of them, in file order; the first is the root).
struct anim_PoseBone {
  OrientedObject orientation;      // the pose's angles minus the skeleton bone's angles
  float position[3];               // roots only (file position times the global scale)
  anim_SkeletonBone* skeletonBone; // the bone this entry animates (null while unset)
  anim_PoseBone* parent;
  anim_PoseBone* firstChild;       // newest first
  anim_PoseBone* nextSibling;
  int16_t index;                   // the entry's position in its pose
};

struct anim_Skeleton {
  char* name;                      // null (the loader names no skeleton)
  int32_t boneCount;
  anim_SkeletonBone* bones;
  uint8_t ownsBones;
  int32_t poseCount;
  anim_PoseBone** poses;           // C heap table; entries null until set
  char** poseNames;                // C heap table, all null (nothing names poses)
  uint8_t ownsPoses;
};

// Model vertices relative to their bones, then one entry per skeleton bone (filled when the first
// animated instance is made).
struct anim_VertexTable {
  int16_t count;
  float (*positions)[3];
  int16_t* bones;                  // -1 for none
};

struct anim_Model {
  char* name;                      // owned copy
  anim_Skeleton* skeleton;
  anim_VertexTable vertexTable;
  int16_t normalCount;
  float (*normals)[3];
  int16_t primStreamLength;        // integers, the final -2 included
  int32_t* primStream;
  int32_t bakedPoseCount;
  float (**bakedPoses)[3];         // one per key pose of the skeleton, each vertex-count triples
  uint8_t ownsBakedPoses;
};

struct anim_Database {
  int32_t skeletonCount;
  anim_Skeleton** skeletons;       // C heap table
  uint8_t ownsSkeletons;
  int32_t modelCount;
  anim_Model** models;             // C heap table
  uint8_t ownsModels;
};

// ---- Database ---------------------------------------------------------------------------------------

// A new empty database (no tables); null when there is no memory.
anim_Database* anim_DatabaseNew();
// Frees the skeletons and the models (each when its count is not 0), then the record. Null: nothing.
void anim_DatabaseFree(anim_Database* database);

// False when the database already has that table, n is negative or the table cannot be allocated;
// else a table of n null entries, its count and owns flag.
bool anim_DatabaseAllocSkeletons(anim_Database* database, int32_t n, bool owned);
bool anim_DatabaseAllocModels(anim_Database* database, int32_t n, bool owned);
// Store the pointer at i (0 <= i < count; other i are ignored).
void anim_DatabaseSetSkeleton(anim_Database* database, int32_t i, anim_Skeleton* skeleton);
void anim_DatabaseSetModel(anim_Database* database, int32_t i, anim_Model* model);
// The entry at i for 0 <= i < count, null for any other i (and for a null database).
anim_Skeleton* anim_DatabaseGetSkeleton(const anim_Database* database, int32_t i);
anim_Model* anim_DatabaseGetModel(const anim_Database* database, int32_t i);
// When owned, frees every non-null entry; then frees the table in any case. Counts are kept.
void anim_DatabaseFreeSkeletons(anim_Database* database);
void anim_DatabaseFreeModels(anim_Database* database);
// The first entry whose name equals `name` exactly; null for a null name.
anim_Skeleton* anim_DatabaseFindSkeleton(const anim_Database* database, const char* name);
anim_Model* anim_DatabaseFindModel(const anim_Database* database, const char* name);
// With a name, the first entry of that name is deleted (freed when owned) and its slot cleared; when
// no entry matches, or the name is null, entry i is deleted the same way.
void anim_DatabaseDeleteSkeleton(anim_Database* database, int32_t i, const char* name);
void anim_DatabaseDeleteModel(anim_Database* database, int32_t i, const char* name);

// ---- Skeletons ----------------------------------------------------------------------------------------

// A new skeleton record with no bones and no poses; null when there is no memory.
anim_Skeleton* anim_SkeletonNew();
// Frees the bones (also the one-entry array of a skeleton of no bones), the poses, the name and the record.
void anim_SkeletonFree(anim_Skeleton* skeleton);

// False if the skeleton already has bones, n is negative or above anim_kMaxTableEntries, or the
// allocation fails; else n bones (angles 0, dirty, word -1), the count and the owns flag.
bool anim_SkeletonAllocBones(anim_Skeleton* skeleton, int32_t n, bool owned);
// Frees the bone array when owned and clears the owns flag (the array is forgotten either way).
void anim_SkeletonFreeBones(anim_Skeleton* skeleton);
// Defines bone i: -1 (nothing changed) when i is not a bone of the skeleton, or the parent is not a
// bone defined before it (parent >= i, which includes the bone itself, or parent < -1). Otherwise the
// bone becomes a root (parent -1) or the newest child of its parent, at (x, y, z) with no children;
// its name is copied (cut to anim_kBoneNameMax), interpolate becomes 1 when not 0.0, the angles
// (rx, ry, rz) with the dirty flag, index i. The scale values are not stored. Returns i.
int32_t anim_SkeletonDefineBone(anim_Skeleton* skeleton, int32_t i, const char* name, int32_t parent, float x,
                                float y, float z, float rx, float ry, float rz, float sx, float sy, float sz,
                                float interpolate);
anim_SkeletonBone* anim_SkeletonGetBone(const anim_Skeleton* skeleton, int32_t i);
anim_SkeletonBone* anim_SkeletonFindBone(const anim_Skeleton* skeleton, const char* name);

// False if the skeleton already has poses, n is negative or above anim_kMaxTableEntries, or the
// allocation fails; else a table of n null poses (and n null names), the count and the owns flag.
bool anim_SkeletonAllocPoses(anim_Skeleton* skeleton, int32_t n, bool owned);
void anim_SkeletonSetPose(anim_Skeleton* skeleton, int32_t i, anim_PoseBone* pose);
anim_PoseBone* anim_SkeletonGetPose(const anim_Skeleton* skeleton, int32_t i);
// When owned frees each non-null pose; then frees the tables.
void anim_SkeletonFreePoses(anim_Skeleton* skeleton);
// By-name lookup and deletion through the pose-name table (falling back to index i for deletion).
anim_PoseBone* anim_SkeletonFindPose(const anim_Skeleton* skeleton, const char* name);
void anim_SkeletonDeletePose(anim_Skeleton* skeleton, int32_t i, const char* name);

// A pose of n pose bones (at least one is allocated, so a pose always has its root entry): angles 0
// and dirty, no links, index 0, no skeleton bone. Null when n is negative or there is no memory.
anim_PoseBone* anim_PoseNew(int32_t n);
void anim_PoseFree(anim_PoseBone* pose);

// ---- Tree helpers -------------------------------------------------------------------------------------

// Puts the child at the head of the parent's child list and sets its parent.
void anim_BoneAddChild(anim_SkeletonBone* parent, anim_SkeletonBone* child);
void anim_PoseBoneAddChild(anim_PoseBone* parent, anim_PoseBone* child);
// Links the node at the end of the sibling list that starts at `first` and clears its own next pointer.
void anim_BoneAppendSibling(anim_SkeletonBone* first, anim_SkeletonBone* sibling);
void anim_PoseBoneAppendSibling(anim_PoseBone* first, anim_PoseBone* sibling);
// 1 + the count of the next sibling's tree + the count of the first child's tree; 0 for null.
int32_t anim_PoseBoneCountTree(const anim_PoseBone* node);

// ---- Models -------------------------------------------------------------------------------------------

// A new model record, all fields clear; null when there is no memory.
anim_Model* anim_ModelNew();
// Stores the skeleton, makes a vertex table of vertexCount + the skeleton's bone count entries
// (vertexCount alone without skeleton), copies the name and clears normals, primitives and bakes.
// False when the table or the name cannot be allocated (or the count does not fit the table).
bool anim_ModelInit(anim_Model* model, const char* name, int32_t vertexCount, int32_t primitiveCount,
                    anim_Skeleton* skeleton);
// Frees the vertex table, the name, the primitive stream, the normals and the baked poses.
void anim_ModelDestroy(anim_Model* model);
// Frees each non-null bake when owned, then the table; the count becomes 0.
void anim_ModelFreeBakes(anim_Model* model);
// The model's own vertices: the table's count minus the skeleton's bone count.
int32_t anim_ModelVertexCount(const anim_Model* model);

// ---- Vertex tables ----------------------------------------------------------------------------------

// A table of `count` entries at (0, 0, 0) with bone -1; -1 gives an empty table with no arrays.
// False (and an empty table) when the count is below -1, above anim_kMaxTableEntries, or there is no memory.
bool anim_VertexTableInit(anim_VertexTable* table, int32_t count);
void anim_VertexTableFree(anim_VertexTable* table);
// Sets entry i when 0 <= i < count; ignores any other i.
void anim_VertexTableSet(anim_VertexTable* table, int32_t i, float x, float y, float z, int16_t bone);

// The scenery objects of a venue (MDSSystem): named object shapes ("ORG shapes"), each in up to seven
// variants loaded from the venue archive's folders, placed as objects and sprites from the placement
// files of its "GPS" folder, and shown, hidden, switched in level of detail and turned toward the
// camera once per race frame.
//
// Variants and their folders: 0 to 3 "L0" to "L3" (levels of detail, nearest first; 3 is turned toward
// the camera), 4 "Sprites" (an ORG shape with a sprite form is only ever placed as a sprite), 5
// "CoAbove" (entered into the collision grid with class 4) and 6 "CoSound" (class 8192, a soft object
// that only HullTouchesSoftObject sees).
//
// Placement files are named after an ORG shape (the name up to its first '.', letter case ignored).
// Each line holds nine numbers: ground x, ground y, a height that is ignored (objects stand on the
// terrain), the second, third and first rotation angles in degrees, and the scale along x, y and z.
// '#' begins a comment line; the first line that does not hold nine finite numbers ends the file.
// File names are only compared with the registered ORG names, never made into paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/scene/instance.h"
#include "engine/scene/loaded_shape.h"

inline constexpr int kSceneryVariants = 7;
inline constexpr int kSceneryLodVariants = 4;
inline constexpr int kScenerySpriteVariant = 4;
inline constexpr int kSceneryCoAboveVariant = 5;
inline constexpr int kSceneryCoSoundVariant = 6;
inline constexpr int kMaxScenerySprites = 1000;
inline constexpr int kSceneryOrgNameSize = 256;

// Squared camera distances from which each level of detail is used.
inline constexpr float kSceneryLodDistance2[kSceneryLodVariants] = {0.0f, 1500000.0f, 28000000.0f, 190000000.0f};

struct SceneryOrgShape {
  int32_t loaded[kSceneryVariants];
  qv_OldShape shapes[kSceneryVariants];
  char name[kSceneryOrgNameSize];
  qv_SplitShape* split[kSceneryVariants];
  int32_t splitCount[kSceneryVariants];
  float radius[kSceneryVariants];
};

struct SceneryObject {
  int32_t variant;     // chosen at placement (0 to 3)
  int32_t orgIndex;
  uint16_t keptAngle;  // the first rotation angle, restored at each level-of-detail change
  qv_Instance instance;
};

// One placement line.
struct SceneryPlacement {
  float x, y;
  uint16_t angles[3];  // first, second, third, 65536 a turn
  float scale[3];
};

// Reads placement lines from the text until its end or the first malformed line; calls fn(placement)
// for each. Angles are reduced to one turn before the 16-bit conversion (degrees x 65536 / 360,
// truncated toward zero). Returns the number of placements read.
int32_t readSceneryPlacements(const char* text, size_t length, void (*fn)(void* context, const SceneryPlacement&),
                              void* context);

class MDSSystem {
 public:
  // Arrays for that many ORG shapes and objects (and 1000 sprites); loaded flags cleared. The LOD
  // count is not kept: nothing reads it.
  MDSSystem(int32_t lodCount, int32_t maxOrgShapes, int32_t maxObjects);
  ~MDSSystem();
  MDSSystem(const MDSSystem&) = delete;
  MDSSystem& operator=(const MDSSystem&) = delete;

  // The ORG index of the name (cut at its first '.', letter case ignored); with `add`, an unknown name
  // is registered while there is room. -1 otherwise.
  int32_t findShape(const char* name, bool add);
  // Loads every variant of every ORG shape from the venue's variant folders (the folder argument is
  // not used). Fatal "MDSSystem::load() Not enough ORG shapes" past the ORG capacity and
  // "qv_LoadExtFileData for shape error" for a file that cannot be loaded; a shape that cannot be
  // built or split stops loading silently.
  void load(const char* folder);
  // Places objects and sprites from every placement file of the folder. Fatal "MDSSystem::loadGPS()
  // found map for non-existing LOD" for a file of no registered ORG shape.
  void loadGPS(const char* folder);
  // Places the lines of one placement text for ORG shape `org`.
  void placeFromText(int32_t org, const char* text, size_t length);
  // The per-frame pass: objects by halves on alternate frames, sprites every frame.
  void update();
  // Releases every loaded variant and the records (the placed instances stay in the world, which the
  // race teardown releases).
  void destroy();

  int32_t orgCount() const { return orgCount_; }
  int32_t objectCount() const { return objectCount_; }
  int32_t spriteCount() const { return spriteCount_; }
  SceneryOrgShape& org(int32_t i) { return orgs_[static_cast<size_t>(i)]; }
  SceneryObject& object(int32_t i) { return objects_[static_cast<size_t>(i)]; }
  qv_Instance* sprite(int32_t i) { return sprites_[i]; }

 private:
  void place(int32_t org, const SceneryPlacement& p);
  void placeSprite(SceneryOrgShape& shape, const SceneryPlacement& p);
  void placeObject(int32_t org, const SceneryPlacement& p);
  void updateObject(SceneryObject& object, float cx, float cy, float cz, uint16_t cameraAngle, float far2);

  int32_t maxOrg_;
  int32_t maxObjects_;
  std::unique_ptr<SceneryOrgShape[]> orgs_;
  std::unique_ptr<SceneryObject[]> objects_;
  std::unique_ptr<qv_Instance[]> spritePool_;
  int32_t spritePoolSize_;
  qv_Instance* sprites_[kMaxScenerySprites] = {};
  int32_t orgCount_ = 0;
  int32_t objectCount_ = 0;
  int32_t spriteCount_ = 0;
  int32_t spritePoolTaken_ = 0;
  bool secondHalf_ = false;
  bool destroyed_ = false;
};

// The racers' multi-view models: the sled body (SledBodyModel, ordinary engine instances of the common
// sled part shapes) and the rider (RiderModel, animated instances of the rider animation's models).
// Each model keeps all its views attached to the world and shows the parts of one: every frame the
// owner hands it the viewer's and its own pose, and the view table picks the view from the viewer's
// distance and direction. A model whose 300-unit cube leaves the view frustum hides until its owner
// makes it visible again.
//
// A sled body model holds three part lists, one per sled model number (1 to 3, common shapes 100 to
// 176, 200 to 276 and 300 to 376 with the sled table's base 3); everything that shows, hides or
// re-skins parts works on the list of gSledModelNumber.
//
// Also here: the game-object instances (an external shape slot split and attached as one instance),
// the sled skin sets and the rider skin.
#pragma once

#include <cstdint>

#include "engine/scene/anim_database.h"
#include "engine/scene/anim_instance.h"
#include "engine/scene/instance.h"
#include "engine/scene/loaded_shape.h"
#include "engine/scene/world.h"
#include "game/world/model_view_table.h"

inline constexpr int32_t kSledModelLists = 3;

class SledModel {
 public:
  void setVisible(bool flag) { visible = flag ? 1 : 0; }
  bool isVisible() const { return visible != 0; }
  // Detaches and frees the three part lists with their split shapes.
  void releaseLists();
  int32_t slotCount() const { return table != nullptr ? table->viewCount() * table->partCount() : 0; }
  // The update's choice between hiding the old view and showing the new one: keeps both poses, picks
  // the view for the viewer, and clears the visible flag when the model's cube is out of the frustum.
  void chooseView(const ModelPose& viewer, const ModelPose& model);

  ModelViewTable* table = nullptr;
  qv_Instance* lists[kSledModelLists] = {};
  // Per list, per view and part: the split shapes CreateGameObjectInstance handed back.
  qv_SplitShape** splitShapes[kSledModelLists] = {};
  int32_t* splitCounts[kSledModelLists] = {};
  int16_t currentView = 0;
  ModelPose viewerPose;
  ModelPose modelPose;
  uint8_t visible = 1;
  qv_World* world = nullptr;
  float zoom = 1.0f;
  float offset = 0.0f;
};

class SledBodyModel : public SledModel {
 public:
  SledBodyModel() = default;
  ~SledBodyModel() { destroyInstances(); }
  SledBodyModel(const SledBodyModel&) = delete;
  SledBodyModel& operator=(const SledBodyModel&) = delete;

  void createInstances(qv_World* target);
  void destroyInstances() { releaseLists(); }
  // Chooses the view from the viewer and shows its parts (see the source).
  void update(const ModelPose& viewer, const ModelPose& model);
  // Forces a view (views out of range are ignored).
  void setView(int32_t view);
  void setViewer(float newZoom, float newOffset) {
    zoom = newZoom;
    offset = newOffset;
  }
  // The owner's registry reference in every part instance.
  void setOwnerTag(intptr_t tag);
  // The part list of sled model number 1 to 3 (views x parts, by view), null for others.
  qv_Instance* partList(int32_t modelNumber) const;
  qv_Instance* partInstance(int32_t modelNumber, int32_t view, int32_t part) const;

 protected:
  // Sets the shown bit of every part of the view in the active list.
  void showView(int32_t view, bool shown);
};

class RiderModel : public SledBodyModel {
 public:
  RiderModel() = default;
  ~RiderModel() { destroyInstances(); }

  void createInstances(qv_World* target);
  void destroyInstances();
  void update(const ModelPose& viewer, const ModelPose& model);
  void setView(int32_t view);
  void setOwnerTag(intptr_t tag);
  anim_AnimatedInstance* instanceAt(int32_t view, int32_t part) const;
  // The animated instance of the current view.
  anim_AnimatedInstance* currentInstance() const { return instanceAt(currentView, 0); }

  anim_Database* database = nullptr;
  anim_AnimatedInstance* animated = nullptr;  // views x parts

 private:
  void showView(int32_t view, bool shown);
};

// Builds a model and its instances in the world. The sled body starts with the skin of its sled model
// number (choice 0, 3 or 2 for the numbers 1, 2, 3); the rider's near views cull back faces.
SledBodyModel* createSledBodyModel(ModelViewTable* table, int32_t ignored, qv_World* world);
RiderModel* createRiderModel(ModelViewTable* table, anim_Database* database, int32_t ignored, qv_World* world);

// The rider models' key poses have been baked (once per program; the rider animation's loading and
// release clear it).
extern uint8_t gRiderPosesBaked;

// External shape slot `shape` split into its sub-object shapes (handed back through the two out
// arguments); the instance takes the first, shown, and is attached to the world. Fatal when the world
// refuses it.
void CreateGameObjectInstance(qv_Instance* instance, int16_t shape, qv_World* world, qv_SplitShape** shapes,
                              int32_t* count);
// Frees the split shapes and detaches the instance; nothing for a null instance.
void deallocateGameObjectInstance(qv_Instance* instance, qv_World* world, qv_SplitShape* shapes, int32_t count);

// The sled skin names: part group (0 to 5) by skin set (0 to 7).
extern const char* const (&gSledSkinTextureNames)[6][8];
// The skin set of a menu choice for gSledModelNumber.
int32_t selectSkinSet(int32_t choice);
// Swaps the model's textures from set `fromSet` to the set of `choice`; colour below 255 tints the
// whole view instead. Returns the set the model now wears: `fromSet` for a choice outside 0 to 7,
// which changes nothing.
int32_t applySledSkin(SledBodyModel* model, int32_t choice, int32_t fromSet, int16_t colour);
// The rider skin (ApplySkinTexture) on every part of a rider model; applyRiderSkin (game/sim), which
// finds the racer's rider model, calls it.
void applyRiderModelSkin(RiderModel* model, const char* name, int32_t suit, int16_t colour);

// Two small developer routines: a line of text to standard output, and nothing.
void printModelLine(const char* text);
void modelNoOperation();

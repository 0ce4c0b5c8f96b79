/*
 * Builds, shows, re-skins and frees the multi-view models of a racer. A model is created with the
 * parts of all its views attached to the world but hidden; an update hides the current view, lets
 * the view table pick the next one and shows that one's parts if the model is still visible. Parts
 * lie view by view, at view * partCount + part, so the table must be set before createInstances
 * and keep its size until the instances are freed. Showing and re-skinning a sled body follow the
 * global gSledModelNumber, while a rider works on its own array of animated instances.
 */
#include "game/world/sled_models.h"

#include <cstdio>

#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/data/texture_table.h"
#include "engine/scene/shape.h"
#include "game/settings/sled_model_number.h"
#include "game/world/frustum.h"
#include "game/world/shape_table.h"
#include "game/world/skins.h"
#include "game/world/sled_skin_names.h"

uint8_t gRiderPosesBaked = 0;

const char* const (&gSledSkinTextureNames)[6][8] = kSledSkinTextureNames;

namespace {

constexpr float kModelCubeHalfSize = 300.0f;

// Does nothing without a world or for an instance that is not attached, so teardown can call it on
// each part without testing first.
void detachFromWorld(qv_World* world, qv_Instance* instance) {
  if (world == nullptr || instance->state != kInstanceAttached) return;
  // The instance went onto the world's dynamic list; placing it may have cleared the flag since.
  instance->flags |= kInstanceDisplaceable;
  qv_DetachInstanceFromWorld(world, instance);
}

}  // namespace

// ---- Game-object instances --------------------------------------------------------------------------

void CreateGameObjectInstance(qv_Instance* instance, int16_t shape, qv_World* world, qv_SplitShape** shapes,
                              int32_t* count) {
  // The instance and both out arguments get defined values before the first failure exit, so a
  // later deallocation finds a null array and a count of 0.
  qv_InitInstance(instance);
  *shapes = nullptr;
  *count = 0;
  // A shape number outside the slot table ends in the same fatal error as a slot that is not in
  // use.
  ExtShapeSlot* slot = shape >= 0 && shape < kMaxExtShapes ? &gExtShapeSlots[shape] : nullptr;
  if (slot == nullptr || !slot->inUse) {
    FatalClientError("Could not attach shape in CreateGameObjectInstance to world.");
    return;
  }
  qv_SplitShapeSubObjects(&slot->loadedShape, shapes, count);
  NewShapeRecordArray(*shapes, *count);
  // This one test covers both the split and the record registration above; a split that yields no
  // sub-object is fatal too, because the instance needs the first one.
  if (gErrorCode != 0 || *count <= 0) {
    FatalClientError("Could not attach shape in CreateGameObjectInstance to world.");
    return;
  }
  qv_Shape* first = &(*shapes)[0].shape;
  instance->shape = first;
  instance->flags |= kInstanceActive | kInstanceDisplaceable | kInstanceRotatable;
  instance->pos.angles[0] = instance->pos.angles[1] = instance->pos.angles[2] = 0;
  first->flags = static_cast<uint8_t>(first->flags & ~kShapeExplodable);
  instance->collisionGroups = slot->extraWord;
  // The cull bit is replaced, not merely added: a drawFlag of 3 has its lowest bit set and turns
  // culling on, while 2 turns it off even if the loaded shape carried it.
  first->flags = static_cast<uint8_t>((first->flags & ~kShapeCull) | ((slot->drawFlag & 1) ? kShapeCull : 0));
  qv_NewInstance(instance);
  qv_AttachInstanceToWorld(world, instance);
  if (gErrorCode != 0) FatalClientError("Could not attach shape in CreateGameObjectInstance to world.");
}

void deallocateGameObjectInstance(qv_Instance* instance, qv_World* world, qv_SplitShape* shapes, int32_t count) {
  if (instance == nullptr) return;
  // Remembered before the detach can change the state. It also decides which error check applies:
  // the one right after the detach for an attached instance, the one at the end for any other.
  const bool attached = instance->state == kInstanceAttached;
  if (attached) {
    detachFromWorld(world, instance);
    if (gErrorCode != 0) FatalClientError("qv_DetachInstanceFromWorld err");
  }
  // The state is read again here, so an instance that the detach put back to kInstanceCreated is
  // released as well.
  if (instance->state == kInstanceCreated) qv_ReleaseInstance(instance);
  // The instance's shape points into the split shapes, so the pointer is dropped before that array
  // is freed.
  instance->shape = nullptr;
  FreeShapeRecordArray(shapes, count);
  if (!attached && gErrorCode != 0) FatalClientError("deallocateGameObjectInstance: qv_ReleaseShape err");
}

// ---- The sled body model ---------------------------------------------------------------------------

void SledModel::releaseLists() {
  // The slot count comes from the table, so the table has to outlive the lists and keep the size
  // they were built with.
  const int32_t slots = slotCount();
  for (int32_t i = 0; i < kSledModelLists; ++i) {
    // RiderModel::createInstances leaves these lists null, so for a rider the base destructor's
    // call passes over them.
    if (lists[i] == nullptr) continue;
    for (int32_t k = 0; k < slots; ++k) {
      deallocateGameObjectInstance(&lists[i][k], world, splitShapes[i][k], splitCounts[i][k]);
    }
    delete[] lists[i];
    delete[] splitShapes[i];
    delete[] splitCounts[i];
    // Cleared pointers make a second release harmless, as when destroyInstances is called before
    // the destructor runs.
    lists[i] = nullptr;
    splitShapes[i] = nullptr;
    splitCounts[i] = nullptr;
  }
}

void SledBodyModel::createInstances(qv_World* target) {
  world = target;
  const int32_t views = table->viewCount();
  const int32_t parts = table->partCount();
  for (int32_t i = 0; i < kSledModelLists; ++i) {
    lists[i] = new qv_Instance[static_cast<size_t>(views * parts)]{};
    splitShapes[i] = new qv_SplitShape*[static_cast<size_t>(views * parts)]{};
    splitCounts[i] = new int32_t[static_cast<size_t>(views * parts)]{};
    for (int32_t v = 0; v < views; ++v) {
      for (int32_t j = 0; j < parts; ++j) {
        const int32_t k = v * parts + j;
        // The table holds the part numbers of the third list; the other two lie 100 and 200 lower.
        // A part number of 312 gives shape 112 for list 0, 212 for list 1 and 312 for list 2.
        const int32_t shape = table->getPart(v, j) + 100 * i - 200;
        CreateGameObjectInstance(&lists[i][k], static_cast<int16_t>(shape), world, &splitShapes[i][k],
                                 &splitCounts[i][k]);
        // Everything starts hidden; parts first appear through update or setView.
        qv_SetInstanceShown(&lists[i][k], false);
      }
    }
  }
}

qv_Instance* SledBodyModel::partList(int32_t modelNumber) const {
  if (modelNumber < 1 || modelNumber > kSledModelLists) return nullptr;
  return lists[modelNumber - 1];
}

qv_Instance* SledBodyModel::partInstance(int32_t modelNumber, int32_t view, int32_t part) const {
  qv_Instance* list = partList(modelNumber);
  if (list == nullptr || table == nullptr || view < 0 || view >= table->viewCount() || part < 0 ||
      part >= table->partCount()) {
    return nullptr;
  }
  // With eleven parts per view, part 3 of view 2 is entry 2 * 11 + 3 = 25.
  return &list[view * table->partCount() + part];
}

// Reaches only the list that gSledModelNumber selects at the time of the call. A view shown under
// one number must therefore be hidden before the number changes, or it stays on screen.
void SledBodyModel::showView(int32_t view, bool shown) {
  if (table == nullptr) return;
  for (int32_t j = 0; j < table->partCount(); ++j) qv_SetInstanceShown(partInstance(gSledModelNumber, view, j), shown);
}

void SledModel::chooseView(const ModelPose& viewer, const ModelPose& model) {
  viewerPose.position = viewer.position;
  viewerPose.orientation.setAngles(viewer.orientation.yaw, viewer.orientation.pitch, viewer.orientation.roll);
  modelPose.position = model.position;
  modelPose.orientation.setAngles(model.orientation.yaw, model.orientation.pitch, model.orientation.roll);
  currentView = static_cast<int16_t>(table->selectView(viewerPose.position, modelPose, zoom, offset, currentView));
  const Vector3& p = modelPose.position;
  // The view was already chosen above, so currentView keeps following the viewer while the model
  // is hidden.
  if (gViewFrustum.classifyCube(kModelCubeHalfSize, p.x, p.y, p.z) == 3) visible = 0;
}

void SledBodyModel::update(const ModelPose& viewer, const ModelPose& model) {
  if (table == nullptr) return;
  // The old view must be hidden first, because chooseView overwrites currentView and its parts
  // could then no longer be found.
  showView(currentView, false);
  chooseView(viewer, model);
  gLastSelectedView = currentView;
  showView(currentView, visible != 0);
}

void SledBodyModel::setView(int32_t view) {
  if (table == nullptr || view < 0 || view >= table->viewCount()) return;
  // Hiding before showing also makes a call with the view already in use come out right: its parts
  // go off and on again.
  showView(currentView, false);
  currentView = static_cast<int16_t>(view);
  showView(currentView, visible != 0);
}

// Tags the parts of all three lists, not just the active one, so a change of gSledModelNumber
// needs no new tagging.
void SledBodyModel::setOwnerTag(intptr_t tag) {
  const int32_t slots = slotCount();
  for (qv_Instance* list : lists) {
    if (list == nullptr) continue;
    for (int32_t k = 0; k < slots; ++k) list[k].clientRef = tag;
  }
}

SledBodyModel* createSledBodyModel(ModelViewTable* table, int32_t, qv_World* world) {
  SledBodyModel* model = new SledBodyModel;
  model->table = table;
  model->createInstances(world);
  // The choice is picked so that selectSkinSet turns it into the set for the model number: number
  // 1 gives choice 0 and set 0, number 2 gives choice 3 and set 1, number 3 gives choice 2 and set
  // 2. The exchange starts from set 0, passed as fromSet.
  const int32_t choice = gSledModelNumber == 2 ? 3 : gSledModelNumber == 3 ? 2 : 0;
  applySledSkin(model, choice, 0, 255);
  return model;
}

// ---- The rider model -------------------------------------------------------------------------------

anim_AnimatedInstance* RiderModel::instanceAt(int32_t view, int32_t part) const {
  if (animated == nullptr || table == nullptr || view < 0 || view >= table->viewCount() || part < 0 ||
      part >= table->partCount()) {
    return nullptr;
  }
  anim_AnimatedInstance* a = &animated[view * table->partCount() + part];
  // An entry without a model counts as missing, so callers need only test for null.
  return a->model != nullptr ? a : nullptr;
}

void RiderModel::createInstances(qv_World* target) {
  world = target;
  const int32_t views = table->viewCount();
  const int32_t parts = table->partCount();
  animated = new anim_AnimatedInstance[static_cast<size_t>(views * parts)]{};
  // Read once before the loops, so that every part of the first rider model is baked. The flag is
  // set only after the loops; the early return on an instance error leaves it clear.
  const bool bake = gRiderPosesBaked == 0;
  for (int32_t v = 0; v < views; ++v) {
    for (int32_t j = 0; j < parts; ++j) {
      anim_AnimatedInstance* a = &animated[v * parts + j];
      anim_Model* model = anim_DatabaseGetModel(database, table->getPart(v, j));
      // The entry stays zeroed, and instanceAt then answers null for it.
      if (model == nullptr) continue;
      if (anim_ModelInstance(a, model, 1) == nullptr || gErrorCode != 0) {
        FatalClientError("anim_ModelInstance error");
        return;
      }
      qv_AttachInstanceToWorld(world, &a->instance);
      if (gErrorCode != 0) FatalClientError("Could not attach shape in CreateGameObjectInstance to world.");
      qv_SetInstanceShown(&a->instance, false);
      if (bake) anim_ModelBakePoses(model, a);
    }
  }
  if (bake) gRiderPosesBaked = 1;
}

void RiderModel::destroyInstances() {
  if (table == nullptr || animated == nullptr) return;
  const int32_t slots = slotCount();
  for (int32_t k = 0; k < slots; ++k) {
    anim_AnimatedInstance* a = &animated[k];
    if (a->model == nullptr) continue;
    detachFromWorld(world, &a->instance);
    anim_ReleaseModelInstance(a);
  }
  delete[] animated;
  // The null pointer turns a second call into a no-op and is what setOwnerTag and instanceAt test
  // for.
  animated = nullptr;
}

void RiderModel::showView(int32_t view, bool shown) {
  if (table == nullptr) return;
  for (int32_t j = 0; j < table->partCount(); ++j) {
    anim_AnimatedInstance* a = instanceAt(view, j);
    if (a != nullptr) qv_SetInstanceShown(&a->instance, shown);
  }
}

// This and the other methods of the same names hide the base class's versions instead of
// overriding them. Called through a SledBodyModel pointer they would work on the sled lists, so a
// rider has to be used and deleted as a RiderModel.
void RiderModel::update(const ModelPose& viewer, const ModelPose& model) {
  if (table == nullptr) return;
  showView(currentView, false);
  chooseView(viewer, model);
  showView(currentView, visible != 0);
}

void RiderModel::setView(int32_t view) {
  if (table == nullptr || view < 0 || view >= table->viewCount()) return;
  showView(currentView, false);
  currentView = static_cast<int16_t>(view);
  showView(currentView, visible != 0);
}

void RiderModel::setOwnerTag(intptr_t tag) {
  const int32_t slots = slotCount();
  for (int32_t k = 0; animated != nullptr && k < slots; ++k) {
    if (animated[k].model != nullptr) animated[k].instance.clientRef = tag;
  }
}

RiderModel* createRiderModel(ModelViewTable* table, anim_Database* database, int32_t, qv_World* world) {
  RiderModel* model = new RiderModel;
  model->table = table;
  model->database = database;
  model->createInstances(world);
  for (int32_t v = 0; v < table->viewCount(); ++v) {
    anim_AnimatedInstance* a = model->instanceAt(v, 0);
    if (a == nullptr) continue;
    // Only part 0 of each view is set here: views 0 to 3 gain the cull flag, views from 4 on lose
    // it.
    a->shape.flags = static_cast<uint8_t>(v <= 3 ? a->shape.flags | kShapeCull : a->shape.flags & ~kShapeCull);
  }
  return model;
}

// ---- Skins -------------------------------------------------------------------------------------------

int32_t selectSkinSet(int32_t choice) {
  switch (gSledModelNumber) {
    case 1:
      return choice == 1 ? 4 : choice == 2 ? 5 : 0;
    case 2:
      return choice == 4 ? 3 : 1;
    case 3:
      return choice == 0 ? 7 : choice == 1 ? 6 : choice == 2 ? 2 : 6;
    default:
      return 0;
  }
}

// fromSet must name the set the model wears now, since the exchange looks for that set's textures;
// callers keep the returned value for the next call.
int32_t applySledSkin(SledBodyModel* model, int32_t choice, int32_t fromSet, int16_t colour) {
  if (model == nullptr || model->table == nullptr || choice < 0 || choice > 7 || fromSet < 0 || fromSet > 7) {
    return fromSet;
  }
  const int32_t target = selectSkinSet(choice);
  for (int32_t v = 0; v < model->table->viewCount(); ++v) {
    for (int32_t g = 0; g < 6; ++g) {
      const int16_t oldTexture = qv_GetTextureIDFromName(gSledSkinTextureNames[g][fromSet]);
      const int16_t newTexture = qv_GetTextureIDFromName(gSledSkinTextureNames[g][target]);
      // A part group whose new picture has no texture keeps the old one.
      if (newTexture == -1) continue;
      if (colour < 255) {
        ExchangeSledTextures(model, v, oldTexture, newTexture, colour);
      } else {
        // At 255 only part 0 of the view in the active list is exchanged; lower values go through
        // all parts of the view.
        qv_Instance* part0 = model->partInstance(gSledModelNumber, v, 0);
        if (part0 != nullptr) ExchangeShapeTexture(part0->shape, oldTexture, newTexture, 255);
      }
    }
  }
  return target;
}

// Each part that has a model makes its own ApplySkinTexture call, and each of those needs its own
// ReleaseSkinTexture with the same name and suit.
void applyRiderModelSkin(RiderModel* model, const char* name, int32_t suit, int16_t colour) {
  if (model == nullptr || model->table == nullptr) return;
  for (int32_t v = 0; v < model->table->viewCount(); ++v) {
    for (int32_t j = 0; j < model->table->partCount(); ++j) {
      anim_AnimatedInstance* a = model->instanceAt(v, j);
      if (a != nullptr) ApplySkinTexture(&a->shape, name, suit, colour);
    }
  }
}

void printModelLine(const char* text) { std::printf("%s\n", text != nullptr ? text : ""); }

void modelNoOperation() {}

// The external shape table and the level objects: common shapes by number, the sample venue's shapes
// with their level-of-detail suffixes, the level objects, their collision objects and the main
// object, the backdrop, racers' copies and the release of every range.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/base/errors.h"
#include "engine/data/ext_files.h"
#include "engine/scene/instance.h"
#include "engine/scene/shape.h"
#include "engine/scene/shape_ops.h"
#include "engine/scene/world.h"
#include "game/world/data_archives.h"
#include "game/shell/engine_setup.h"
#include "game/world/collision_mesh.h"
#include "game/world/level_archive.h"
#include "game/world/level_catalogue.h"
#include "game/world/level_objects.h"
#include "game/world/shape_table.h"
#include "game/world/texture_loader.h"
#include "platform/paths.h"
#include "tests/game/support/world_fixture.h"

namespace {

using world_testing::WorldFixture;

TEST(LodSuffix, FirstSuffixFollowedByAPoint) {
  struct Case {
    const char* in;
    const char* out;
    int16_t level;
  } cases[] = {{"Pine.L1.shp", "Pine.shp", 1}, {"Pine.L0.x", "Pine.x", 0}, {"Pine.L4.", "Pine.", 4},
               {"Pine.L1", "Pine.L1", -1},     {"Pine.L5.shp", "Pine.L5.shp", -1}, {"A.L2.L1.b", "A.L2.b", 1},
               {"Plain.shp", "Plain.shp", -1}};
  for (const Case& c : cases) {
    char name[64];
    std::strcpy(name, c.in);
    EXPECT_EQ(takeLodSuffix(name), c.level) << c.in;
    EXPECT_STREQ(name, c.out) << c.in;
  }
}

class ShapeTable : public WorldFixture {
 protected:
  // The sample venue's shapes after its textures, as the race start loads them.
  void loadSampleVenueShapes(int16_t firstLevelSlot = 40) {
    mountSampleData();
    loadCommonAssets();
    resetLevelCatalogue();
    std::strcpy(gLevelNames[0], "Bear Junction");
    std::strcpy(gLevelFolderPath, "LEVELS\\Bear Junction");
    ASSERT_TRUE(OpenLevelArchive());
    gFirstLevelTextureId = 100;
    LoadLevelTextures();
    ASSERT_EQ(gErrorCode, 0);
    gFirstLevelShapeSlot = firstLevelSlot;
    LoadLevelShapes();
    ASSERT_EQ(gErrorCode, 0);
  }
  int32_t countObjects() const {
    int32_t n = 0;
    for (LevelObject* o = gLevelObjects; o != nullptr; o = o->next) ++n;
    return n;
  }
};

TEST_F(ShapeTable, SampleVenueShapesFillTheirSlots) {
  loadSampleVenueShapes();
  EXPECT_EQ(gLastLevelShapeSlot, 47);
  EXPECT_EQ(gGameObjectShapeSlot, 47);
  const struct {
    int slot;
    const char* name;
    int16_t lod;
    int32_t split;
  } expected[] = {{40, "0.Backdrop.shp", -1, 1}, {41, "1.Lodge.shp", -1, 1}, {42, "2.Pine.L0.shp", 0, 1},
                  {43, "3.Pine.L1.shp", 1, 1},   {44, "4.Pine.L2.shp", 2, 1}, {45, "5.Billboard.shp", -1, 1},
                  {46, "6.Rocks.shp", -1, 2},    {47, "7.SnowRamp.shp", -1, 1}};
  for (const auto& e : expected) {
    const ExtShapeSlot& s = gExtShapeSlots[e.slot];
    EXPECT_EQ(s.inUse, 1) << e.name;
    EXPECT_STREQ(s.name, e.name);
    EXPECT_EQ(s.lodLevel, e.lod) << e.name;
    EXPECT_EQ(s.splitCount, e.split) << e.name;
    EXPECT_GT(s.radius, 0.0f) << e.name;
    EXPECT_LT(s.box[kBoxXMin], s.box[kBoxXMax]) << e.name;
    EXPECT_EQ(s.splitRecords[0].shape.state, kShapeCreated) << e.name;
  }
  EXPECT_EQ(gExtShapeSlots[48].inUse, 0);
  EXPECT_NEAR(gExtShapeSlots[40].box[kBoxZMin], -200.0f, 1.0f);  // the backdrop's foot

  UnloadLevelShapes();
  for (int s = 40; s <= 47; ++s) EXPECT_EQ(gExtShapeSlots[s].inUse, 0) << s;
}

TEST_F(ShapeTable, LevelObjectsCollisionMainObjectAndBackdrop) {
  loadSampleVenueShapes();
  createGameWorld();
  CreateLevelObjects();
  ASSERT_EQ(gErrorCode, 0);
  // Lodge, three pines, billboard, two rocks, the snow ramp.
  EXPECT_EQ(countObjects(), 8);
  // Collision objects for everything but the backdrop and the LOD levels above 0, all of layer B.
  int32_t meshes = 0;
  for (const CollisionObject* c = gCollisionObjects; c != nullptr; c = c->next) {
    ++meshes;
    EXPECT_EQ(c->classFlags, CO_LAYER_B);
    EXPECT_EQ(c->buildKind, kCollisionKindLevelObject);
    EXPECT_GT(c->triangleCount, 0);
  }
  EXPECT_EQ(meshes, 6);
  ASSERT_NE(gVenueMainInstance, nullptr);
  EXPECT_EQ(gVenueMainInstance->shape, &gExtShapeSlots[41].splitRecords[0].shape);
  EXPECT_NE(gVenueMainInstance->flags & kInstanceRotatable, 0);
  int32_t chained = 0;
  for (LevelObject* o = gLevelObjects; o != nullptr; o = o->next) {
    EXPECT_EQ(o->instance.state, kInstanceAttached);
    EXPECT_NE(o->instance.flags & kInstanceActive, 0);  // every LOD variant starts drawn
    EXPECT_EQ(o->instance.flags & kInstanceDisplaceable, 0);
    if (o->lodLevel != -1) {
      ++chained;
      ASSERT_NE(o->registryEntry, nullptr);
      EXPECT_EQ(o->registryEntry->kind, kRegistryLevelObject);
      EXPECT_EQ(o->registryEntry->object, o);
      EXPECT_EQ(o->instance.clientRef, reinterpret_cast<intptr_t>(o->registryEntry));
    } else {
      EXPECT_EQ(o->instance.clientRef, 0);
    }
  }
  EXPECT_EQ(chained, 3);
  // Newest first: the snow ramp (slot 47) heads the list, then the rocks (46); the lodge ends it.
  EXPECT_EQ(gLevelObjects->instance.shape, &gExtShapeSlots[47].splitRecords[0].shape);
  EXPECT_EQ(gLevelObjects->next->instance.shape, &gExtShapeSlots[46].splitRecords[1].shape);
  // Recentred: the lodge stands at its box centre (x 8192, y 9500) and keeps its place.
  EXPECT_NEAR(gVenueMainInstance->pos.x, 8192.0f, 1.0f);
  EXPECT_NEAR(gVenueMainInstance->pos.y, 9500.0f, 1.0f);
  EXPECT_NEAR(gExtShapeSlots[41].lastPosition.x, 8192.0f, 1.0f);

  CreateBackdropInstance(gFirstLevelShapeSlot);
  EXPECT_EQ(gBackdrop, &gBackdropInstance);
  EXPECT_EQ(gBackdropDrawFlag, 1);
  EXPECT_EQ(gBackdropInstance.pos.z, 500.0f);
  EXPECT_NE(gBackdropInstance.flags & kInstanceDisplaceable, 0);
  EXPECT_EQ(gBackdropInstance.flags & kInstanceRotatable, 0);
  float box[6];
  qv_CalcDotsBBox(gBackdropInstance.shape->dots, box);
  EXPECT_NEAR(box[kBoxZMin], 0.0f, 1.0f);  // lifted by its foot
  ClearBackdropInstance();
  EXPECT_EQ(gBackdrop, nullptr);
  EXPECT_EQ(gBackdropDrawFlag, 0);

  FreeLevelObjects();
  EXPECT_EQ(gLevelObjects, nullptr);
}

TEST_F(ShapeTable, OnlyTheBackdropMakesNoLevelObjects) {
  tools::MergedArchiveWriter archive;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(platform::readWholeFile(world_testing::sampleRoot() + "/LEVELS/Bear Junction.mrg", bytes));
  mountSampleData();
  loadCommonAssets();
  // The sample venue's backdrop alone, in a folder of its own.
  resetLevelCatalogue();
  std::strcpy(gLevelNames[0], "Bear Junction");
  std::strcpy(gLevelFolderPath, "LEVELS\\Bear Junction");
  ASSERT_TRUE(OpenLevelArchive());
  qvu_SetCurrentExtFolder("shapes");
  uint8_t* data = nullptr;
  int32_t length = 0;
  ASSERT_TRUE(qvu_LoadExtFileData(0, &data, &length));
  archive.addFile("onlybackdrop", "Backdrop.shp", std::vector<uint8_t>(data, data + length));
  std::free(data);
  mountArchive(archive);
  std::strcpy(gFolderShapes, "onlybackdrop");
  gFirstLevelShapeSlot = 10;
  LoadLevelShapes();
  createGameWorld();
  CreateLevelObjects();
  EXPECT_EQ(gLevelObjects, nullptr);
  EXPECT_EQ(gLastLevelShapeSlot, 10);
}

TEST_F(ShapeTable, EmptyShapesFolderStopsTheBackdrop) {
  tools::MergedArchiveWriter archive;
  archive.folder("noshapes");
  archive.addFile("other", "x", {1});
  mountArchive(archive);
  std::strcpy(gFolderShapes, "noshapes");
  gFirstLevelShapeSlot = 10;
  LoadLevelShapes();
  EXPECT_EQ(gLastLevelShapeSlot, 9);
  UnloadLevelShapes();  // nothing below the first slot
  EXPECT_EQ(fatalMessage([] { CreateBackdropInstance(gFirstLevelShapeSlot); }), "backdrop shape not loaded");
}

TEST_F(ShapeTable, SampleCommonShapesByNumberAndTheTableChecks) {
  mountSampleData();
  loadCommonAssets();
  LoadCommonShapes();
  ASSERT_EQ(gErrorCode, 0);
  for (int n = 1; n <= 5; ++n) {
    EXPECT_EQ(gExtShapeSlots[n].inUse, 1) << n;
    EXPECT_GE(gExtShapeSlots[n].splitCount, 1) << n;
  }
  EXPECT_EQ(gExtShapeSlots[0].inUse, 0);
  EXPECT_STREQ(gExtShapeSlots[5].name, "5.Sled");
  EXPECT_STREQ(gExtShapeSlots[39].name, "39.RacerSled");
  EXPECT_STREQ(gExtShapeSlots[376].name, "376.SledPart");
  EXPECT_EQ(gFirstLevelShapeSlot, 377);
  qvu_SetCurrentExtFolder(gFolderCommonShapes);
  uint8_t* box = nullptr;
  int32_t length = 0;
  ASSERT_TRUE(qvu_LoadExtFileDataFromID(1, &box, &length));
  const std::vector<uint8_t> boxData(box, box + length);
  std::free(box);
  UnloadCommonShapes();
  EXPECT_EQ(gExtShapeSlots[1].inUse, 0);

  tools::MergedArchiveWriter archive;
  archive.addFile("testshapes", "12.Box", boxData);
  archive.addFile("testshapes", "Unnumbered", boxData);  // skipped
  archive.addFile("testshapes", "39.Box", boxData);
  mountArchive(archive);
  std::strcpy(gFolderCommonShapes, "testshapes");
  LoadCommonShapes();
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(gExtShapeSlots[12].inUse, 1);
  EXPECT_EQ(gExtShapeSlots[39].inUse, 1);
  EXPECT_EQ(gFirstLevelShapeSlot, 40);
  UnloadCommonShapes();

  tools::MergedArchiveWriter twice;
  twice.addFile("twice", "7.A", boxData);
  twice.addFile("twice", "07.B", boxData);
  mountArchive(twice);
  std::strcpy(gFolderCommonShapes, "twice");
  EXPECT_EQ(fatalMessage([] { LoadCommonShapes(); }), "ExtShape already loaded");
  UnloadShapeSlots(0, kMaxExtShapes - 1);

  tools::MergedArchiveWriter big;
  big.addFile("big", "1500.TooFar", boxData);
  mountArchive(big);
  std::strcpy(gFolderCommonShapes, "big");
  EXPECT_EQ(fatalMessage([] { LoadCommonShapes(); }), "MaxExtShapes Hupp-overflow");
}

TEST_F(ShapeTable, VenueShapesPastTheTableStop) {
  const std::string message = fatalMessage([this] { loadSampleVenueShapes(1495); });
  EXPECT_EQ(message, "MaxExtShapes Hupp-overflow");
}

// The racer's copy carries the class word of the slot it copies (as written, the copy's own slot,
// whose loaded shape nothing filled, gave every racer class word 0).
TEST_F(ShapeTable, GameObjectShapeCopiesTheSourceAndItsClassWord) {
  loadSampleVenueShapes();
  createGameWorld();
  ExtShapeSlot& source = gExtShapeSlots[41];
  source.loadedShape.group = 0x2040;
  source.extraWord = 77;
  qv_Instance racer{};
  CreateGameObjectShape(&racer, 41);
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(gGameObjectShapeSlot, 48);
  const ExtShapeSlot& copy = gExtShapeSlots[48];
  EXPECT_EQ(copy.inUse, 1);
  EXPECT_EQ(copy.extraWord, 77);
  EXPECT_EQ(copy.dynamic, 1);
  EXPECT_EQ(copy.flagBit2Source, 1);
  EXPECT_EQ(racer.collisionGroups, 0x2040);
  EXPECT_EQ(racer.state, kInstanceAttached);
  EXPECT_EQ(racer.flags & 0x07, 0x07);
  ASSERT_NE(racer.shape, nullptr);
  EXPECT_NE(racer.shape, &source.splitRecords[0].shape);
  EXPECT_EQ(racer.shape->dotCount, source.splitRecords[0].shape.dotCount);
  EXPECT_EQ(copy.loadedShape.dots, racer.shape->dots);

  deallocateGameObjectShape(&racer);
  EXPECT_EQ(racer.state, kInstanceReleased);
  UnloadShapeSlots(gLastLevelShapeSlot + 1, gGameObjectShapeSlot);
  EXPECT_EQ(copy.inUse, 0);
  deallocateGameObjectShape(nullptr);
}

TEST_F(ShapeTable, GameObjectSlotsEndAtTheTable) {
  loadSampleVenueShapes(1489);  // the venue's eight shapes take 1489-1496
  createGameWorld();
  EXPECT_EQ(gGameObjectShapeSlot, 1496);
  qv_Instance racers[4]{};
  for (int i = 0; i < 3; ++i) CreateGameObjectShape(&racers[i], 1491);
  EXPECT_EQ(gGameObjectShapeSlot, 1499);
  for (int i = 0; i < 3; ++i) deallocateGameObjectShape(&racers[i]);
  EXPECT_EQ(fatalMessage([&] { CreateGameObjectShape(&racers[3], 1491); }),
            "CreateGameObjectShape: MaxExtShapes overflow");
}

}  // namespace

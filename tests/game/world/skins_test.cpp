// Skin sets on folders of a scratch game root: which files become entries, the texture names, the
// reference counts, the suit fall-back with its release, the alpha byte, the texture exchange with its
// errors, trace entry and card branch, and the skin-folder loader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/trace.h"
#include "engine/data/ext_files.h"
#include "engine/data/material_table.h"
#include "engine/data/texture_table.h"
#include "engine/opengl/card_class.h"
#include "engine/opengl/gl_state.h"
#include "engine/scene/prim.h"
#include "engine/scene/shape.h"
#include "game/world/data_archives.h"
#include "game/world/shape_table.h"
#include "game/world/skins.h"
#include "game/world/texture_loader.h"
#include "game/world/world_hooks.h"
#include "tests/game/support/world_fixture.h"
#include "tests/game/support/shape_prims.h"

namespace {

using world_testing::smallBmp;
using world_testing::WorldFixture;

int32_t materialTexture(int32_t material) {
  qv_MaterialInfo info{};
  qv_GetMaterialInfo(material & 0x00FFFFFF, &info);
  return info.texture;
}

using shape_prims::primMaterials;

class SkinsTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    root_ = useScratchRoot();
  }
  void TearDown() override {
    delete gSingleSkinSet;
    delete gDefaultSkinSet;
    gSingleSkinSet = gDefaultSkinSet = nullptr;
    gWorldHooks.teamSkinsOnly = nullptr;
    gOGLCardClass = qv_kCardOther;
    qvu_SetTraceLevel(0);
    WorldFixture::TearDown();
  }
  // Writes the files into the game folder "Skins\<name>" and registers it; returns its game path.
  std::string folder(const std::string& name, const std::vector<std::string>& files) {
    const std::filesystem::path dir = std::filesystem::path(root_) / "Skins" / name;
    std::filesystem::create_directories(dir);
    int colour = 1;
    for (const std::string& f : files) {
      const std::vector<uint8_t> bytes = smallBmp(8, 8, colour++ % 4 + 1);
      std::ofstream(dir / f, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<std::streamsize>(bytes.size()));
    }
    const std::string path = ".\\Skins\\" + name;
    qvu_AddMergedFile(qvu_kExtStreamOSFolders, path.c_str());
    EXPECT_EQ(gErrorCode, 0);
    return path;
  }
  // A shape of the common shapes (the sample's hull of sled model 1, view 0).
  qv_Shape* hull() {
    if (!loaded_) {
      mountSampleDataInScratchKeepingRoot();
      loaded_ = true;
    }
    return &gExtShapeSlots[100].splitRecords[0].shape;
  }
  void mountSampleDataInScratchKeepingRoot() {
    std::error_code error;
    std::filesystem::create_symlink(std::filesystem::path(world_testing::sampleRoot()) / "data.mrg",
                                    std::filesystem::path(root_) / "data.mrg", error);
    qvu_AddMergedFile(qvu_kExtStreamMergedDisk, "data.mrg");
    RegisterCommonDataFolders(false);
    loadCommonAssets();
    LoadCommonShapes();
    ASSERT_EQ(gErrorCode, 0);
  }
  std::string root_;
  bool loaded_ = false;
};

TEST_F(SkinsTest, FolderEntriesAndTextureNames) {
  Skins set("Mine", folder("Mine", {"12.Joe.jpg", "Joe.a.jpg", "Joe.s.jpg", "BOB.JPG", "notes.txt"}).c_str());
  ASSERT_EQ(set.count, 2);
  EXPECT_EQ(set.capacity, 5);
  EXPECT_STREQ(set.entries[0].name, "Joe");
  EXPECT_STREQ(set.entries[1].name, "BOB");
  EXPECT_EQ(set.findTexture("joe"), -1) << "nothing loaded yet";
  const int16_t joe = set.acquireTexture("JOE");
  ASSERT_GE(joe, 1023);
  EXPECT_EQ(qv_GetTextureIDFromName("Skin-Mine-Joe.jpg"), joe);
  EXPECT_EQ(set.findTexture("Joe"), joe);
  EXPECT_GE(set.acquireTexture("bob"), 1023);
  EXPECT_EQ(set.acquireTexture("Joe.a"), -1);
}

TEST_F(SkinsTest, EmptyFolderGivesNoTexture) {
  Skins set("Empty", folder("Empty", {}).c_str());
  EXPECT_EQ(set.count, 0);
  EXPECT_EQ(set.capacity, -1);
  EXPECT_EQ(set.entries, nullptr);
  for (const char* name : {"Joe", "Suit1", ""}) EXPECT_EQ(set.acquireTexture(name), -1) << name;
  EXPECT_EQ(set.acquireSuitTexture(0), -1);
  EXPECT_FALSE(set.releaseTexture("Joe"));
}

TEST_F(SkinsTest, ReferenceCountsKeepTheTextureUntilTheLastRelease) {
  Skins set("Mine", folder("Mine", {"12.Joe.jpg"}).c_str());
  const int16_t t = set.acquireTexture("Joe");
  EXPECT_EQ(set.acquireTexture("Joe"), t);
  EXPECT_EQ(set.entries[0].references, 2);
  EXPECT_TRUE(set.releaseTexture("Joe"));
  EXPECT_TRUE(qv_IsTextureActive(t));
  EXPECT_TRUE(set.releaseTexture("Joe"));
  EXPECT_FALSE(qv_IsTextureActive(t));
  EXPECT_EQ(set.entries[0].texture, -1);
  EXPECT_TRUE(set.releaseTexture("Joe"));
  EXPECT_EQ(set.entries[0].references, 0);
  // A texture the engine released meanwhile is loaded again.
  const int16_t again = set.acquireTexture("Joe");
  qv_ReleaseTexture(again);
  EXPECT_GE(set.acquireTexture("Joe"), 1023);
  EXPECT_TRUE(qv_IsTextureActive(set.entries[0].texture));
  EXPECT_TRUE(set.releaseTextureById(set.entries[0].texture));
  EXPECT_FALSE(set.releaseTextureById(-5));
}

TEST_F(SkinsTest, ApplySkinFallsBackToTheSuitAndReleasesIt) {
  qv_Shape* shape = hull();
  gSingleSkinSet = new Skins("Single", folder("Single", {"Ann.jpg"}).c_str());
  gDefaultSkinSet = new Skins("Default", folder("Default", {"Suit1.jpg", "Suit2.jpg", "Suit3.jpg"}).c_str());
  ApplySkinTexture(shape, "Nobody", 2, 255);
  const int32_t suit3 = gDefaultSkinSet->findEntry("Suit3");
  ASSERT_GE(gDefaultSkinSet->entries[suit3].texture, 0);
  EXPECT_EQ(gDefaultSkinSet->entries[suit3].references, 1);
  for (int32_t m : primMaterials(shape)) {
    EXPECT_EQ(materialTexture(m), gDefaultSkinSet->entries[suit3].texture);
    EXPECT_EQ(static_cast<uint32_t>(m) >> 24, 0u);
  }
  ReleaseSkinTexture("Nobody", 2);
  EXPECT_EQ(gDefaultSkinSet->entries[suit3].references, 0);
  EXPECT_EQ(gDefaultSkinSet->entries[suit3].texture, -1);
  // The player's own skin, at alpha 200: 55 in the top byte.
  ApplySkinTexture(shape, "ann", 2, 200);
  for (int32_t m : primMaterials(shape)) {
    EXPECT_EQ(static_cast<uint32_t>(m) >> 24, 55u);
    EXPECT_EQ(materialTexture(m), gSingleSkinSet->findTexture("Ann"));
  }
  ReleaseSkinTexture("Ann", 2);
  EXPECT_EQ(gSingleSkinSet->findTexture("Ann"), -1);
  // Team skins rule: nothing is put on.
  gWorldHooks.teamSkinsOnly = [] { return true; };
  const std::vector<int32_t> before = primMaterials(shape);
  ApplySkinTexture(shape, "Ann", 0, 255);
  EXPECT_EQ(primMaterials(shape), before);
  EXPECT_EQ(gSingleSkinSet->entries[0].references, 0);
}

TEST_F(SkinsTest, ExchangeShapeTextureChangesOnlyTheOldTexture) {
  qv_Shape* shape = hull();
  const int16_t oldTexture = qv_GetTextureIDFromName("HuvSida");
  const int16_t newTexture = qv_GetTextureIDFromName("HuvSidaRED");
  const std::vector<int32_t> before = primMaterials(shape);
  qvu_SetTraceLevel(1);
  ExchangeShapeTexture(shape, oldTexture, newTexture, 255);
  qvu_SetTraceLevel(0);
  bool traced = false;
  // Every primitive's material calls are traced after it: look through the whole ring.
  for (int32_t back = 0; back < qv_kTraceRingSize && qv_TraceEntryBack(back) != nullptr; ++back) {
    traced = traced || std::strcmp(qv_TraceEntryBack(back)->name, "ExchangeShapeTexture") == 0;
  }
  EXPECT_TRUE(traced);
  const std::vector<int32_t> after = primMaterials(shape);
  int32_t changed = 0, composite = -1;
  for (size_t i = 0; i < before.size(); ++i) {
    if (materialTexture(before[i]) != oldTexture) {
      EXPECT_EQ(after[i], before[i]) << i;
      continue;
    }
    ++changed;
    if (composite == -1) composite = after[i];
    EXPECT_EQ(after[i], composite) << i;
    EXPECT_EQ(materialTexture(after[i]), newTexture);
  }
  EXPECT_GT(changed, 0);
  // A colour below 255: every primitive becomes material 10's composite of its own texture, tinted.
  ExchangeShapeTexture(shape, -1, -1, 100);
  for (size_t i = 0; i < after.size(); ++i) {
    const int32_t m = primMaterials(shape)[i];
    EXPECT_EQ(static_cast<uint32_t>(m) >> 24, 100u);
    EXPECT_EQ(materialTexture(m), materialTexture(after[i]));
  }
  // The card of kind 9 takes material 1's composites everywhere.
  gOGLCardClass = qv_kCardSavage2000;
  ExchangeShapeTexture(shape, newTexture, oldTexture, 255);
  for (int32_t m : primMaterials(shape)) EXPECT_NE(materialTexture(m), newTexture);
}

TEST_F(SkinsTest, ExchangeShapeTextureErrors) {
  ExchangeShapeTexture(nullptr, 1, 2, 255);
  EXPECT_EQ(gErrorCode, qv_NILPointerInParameter);
  qv_ClearError();
  qv_Shape empty{};
  ExchangeShapeTexture(&empty, 1, 2, 255);
  EXPECT_EQ(gErrorCode, qv_MissingPrimsPtr);
  qv_ClearError();
}

TEST_F(SkinsTest, CapacityAddAndFind) {
  const int16_t before = gSkinEntryCount;
  Skins set(static_cast<int16_t>(2));
  EXPECT_TRUE(set.addEntry("Suit1.jpg", 700));
  EXPECT_TRUE(set.addEntry("Joe.x.jpg", 701));
  EXPECT_TRUE(set.addEntry("Full.jpg", 702));
  EXPECT_EQ(set.count, 2);
  EXPECT_EQ(gSkinEntryCount, before + 2);
  EXPECT_STREQ(set.entries[1].name, "Joe.x");
  EXPECT_EQ(set.findSuitTexture(1), 700) << "Suit<n>, not n + 1";
  EXPECT_EQ(set.findTexture("JOE.X"), 701);
  gSkinEntryCount = 250;
  EXPECT_FALSE(Skins(static_cast<int16_t>(1)).addEntry("a.jpg", 1));
  gSkinEntryCount = before;
}

TEST_F(SkinsTest, SkinFolderLoaderDefinesEveryPictureAtOnce) {
  const std::filesystem::path dir = std::filesystem::path(root_) / "Skins" / "Team";
  std::filesystem::create_directories(dir);
  for (const char* f : {"Red.jpg", "Blue.jpg", "Blue.s.jpg"}) {
    const std::vector<uint8_t> bytes = smallBmp(8, 8, 2);
    std::ofstream(dir / f, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                   static_cast<std::streamsize>(bytes.size()));
  }
  Skins* set = LoadSkinFolder("Team", ".\\Skins\\Team");
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->count, 2);
  const int16_t red = set->findTexture("Red");
  const int16_t blue = set->findTexture("blue");
  EXPECT_EQ(qv_GetTextureIDFromName("Skin-Team-Red.jpg"), red);
  EXPECT_EQ(qv_GetTextureIDFromName("Skin-Team-Blue.jpg"), blue);
  EXPECT_EQ(gFirstLevelTextureId, std::max(red, blue));
  EXPECT_EQ(gHighestCommonTextureId, gFirstLevelTextureId + 1);
  delete set;
}

}  // namespace

// The race world's routines nothing calls: every venue marked available under the fixed names, the
// folders opened again by mode, the composite-material row and cache, the new level texture with its
// errors, and the height field's extras (the empty query, the edge set-up, terrain file 9's texture).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/base/errors.h"
#include "engine/data/ext_files.h"
#include "engine/data/material_table.h"
#include "engine/data/texture_table.h"
#include "engine/system/engine_start.h"
#include "game/world/data_archives.h"
#include "game/world/level_archive.h"
#include "game/world/level_catalogue.h"
#include "game/world/terrain.h"
#include "game/world/texture_loader.h"
#include "tests/game/support/world_fixture.h"

namespace {

using world_testing::smallBmp;
using world_testing::WorldFixture;

class WorldExtras : public WorldFixture {};

TEST_F(WorldExtras, EveryVenueAvailableUnderTheFixedNames) {
  resetLevelCatalogue();
  gVenueTable[3].enabled = 1;
  markAllVenuesAvailable();
  for (int i = 0; i < kMaxExtLevels; ++i) {
    EXPECT_EQ(gVenueTable[i].available, 1) << i;
    EXPECT_EQ(gVenueTable[i].enabled, 0) << i;
  }
  EXPECT_STREQ(gVenueTable[0].name, "Bear Junction");
  EXPECT_STREQ(gVenueTable[12].name, "Shattered Bridge");
  EXPECT_STREQ(gVenueTable[17].name, "Viper Ridge");
  EXPECT_STREQ(gVenueTable[18].name, "Egypt");
  EXPECT_STREQ(gVenueTable[19].name, "empty");  // the later entries keep their names
  for (const char* name : kFixedVenueNames) EXPECT_LT(std::strlen(name), static_cast<size_t>(kLevelNameSize));
  resetLevelCatalogue();
}

TEST_F(WorldExtras, ReopeningFollowsTheFolderMode) {
  mountSampleData();
  resetLevelCatalogue();
  std::strcpy(gLevelNames[0], "Bear Junction");
  std::strcpy(gLevelFolderPath, "LEVELS\\Bear Junction");
  gFolderMode = 1;
  ASSERT_TRUE(ReopenCurrentFolders());
  EXPECT_EQ(gFolderMode, 1);
  EXPECT_STREQ(gLevelArchivePath, "Levels\\Bear Junction.mrg");
  gFolderCommonMisc[0] = '\0';
  gFolderMode = 0;
  ASSERT_TRUE(ReopenCurrentFolders());
  EXPECT_EQ(gFolderMode, 0);
  EXPECT_STREQ(gFolderCommonMisc, "commonmisc");
  // A level that is no longer listed cannot be mounted again.
  resetLevelCatalogue();
  gFolderMode = 1;
  EXPECT_FALSE(ReopenCurrentFolders());
  CloseLevelArchive();
}

TEST_F(WorldExtras, CompositeMaterialRowAndCache) {
  // Material 0 is taken, as in the game (a cached id of 0 means "not filled").
  ASSERT_TRUE(qv_NewMaterial(0));
  ASSERT_TRUE(qv_NewMaterial(16));
  BuildCompositeMaterialRow();
  ASSERT_EQ(gErrorCode, 0);
  for (int i = 0; i < kCompositeRowLength; ++i) {
    const int32_t id = gCompositeMaterialRow[i];
    ASSERT_GT(id, 0) << i;
    ASSERT_NE(id, 16) << i;
    EXPECT_EQ(gMaterialTab[id].texture, 22 + i) << i;
    EXPECT_EQ(gMaterialTab[id].textured, 1) << i;
  }

  const uint8_t red[4] = {200, 0, 0, 255};
  const uint8_t blue[4] = {0, 0, 200, 255};
  for (int i = 0; i < kCompositeCacheColumns; ++i) {
    gCompositeBaseMaterials[i] = qv_GetNewMaterial();
    ASSERT_GE(gCompositeBaseMaterials[i], 0);
    qv_SetMaterialColors(gCompositeBaseMaterials[i], i % 2 ? red : blue, 0, 100, 100, 0);
  }
  ClearCompositeMaterialCache();
  const int32_t* row = GetCompositeMaterialRow(700);
  ASSERT_NE(row, nullptr);
  for (int i = 0; i < kCompositeCacheColumns; ++i) {
    ASSERT_GT(row[i], 0) << i;
    EXPECT_EQ(gMaterialTab[row[i]].texture, 700) << i;
  }
  EXPECT_NE(row[0], row[1]);  // other colours, another composite
  EXPECT_EQ(row[0], row[2]);  // the same colours with the same texture: found again
  // Filled once: a second lookup asks the engine nothing and gives the same row.
  const int32_t first = row[0];
  gCompositeBaseMaterials[0] = 16;
  EXPECT_EQ(GetCompositeMaterialRow(700), row);
  EXPECT_EQ(row[0], first);
  // Cleared, the row is made again from the table as it is now.
  ClearCompositeMaterialCache();
  EXPECT_EQ(GetCompositeMaterialRow(700)[0], qv_InsertCompositeMaterial(16, 700));
  // Keys outside the 1024 rows are refused.
  EXPECT_EQ(GetCompositeMaterialRow(-1), nullptr);
  EXPECT_EQ(GetCompositeMaterialRow(1024), nullptr);
  EXPECT_NE(GetCompositeMaterialRow(0), nullptr);
  EXPECT_NE(GetCompositeMaterialRow(1023), nullptr);
  EXPECT_EQ(gErrorCode, 0);
}

TEST_F(WorldExtras, NewLevelTextureFromTheFirstLevelIdAndItsTwoErrors) {
  gFirstLevelTextureId = 600;
  ASSERT_TRUE(qv_NewTexture(600));
  ASSERT_TRUE(qv_NewTexture(601));
  EXPECT_EQ(qv_GetNewLevelTexture(), 602);
  EXPECT_TRUE(qv_IsTextureActive(602));
  EXPECT_EQ(qv_GetNewLevelTexture(), 603);

  // Every slot from there up taken: 800 with the table size.
  const int32_t count = qv_GetTextureCount();
  for (int32_t id = 604; id < count; ++id) {
    if (!qv_IsTextureActive(static_cast<int16_t>(id))) {
      ASSERT_TRUE(qv_NewTexture(static_cast<int16_t>(id)));
    }
  }
  static qv_ErrorRecord seen;
  seen = qv_ErrorRecord{};
  gErrorProc = [](qv_ErrorRecord* record) { seen = *record; };
  EXPECT_EQ(qv_GetNewLevelTexture(), -1);
  EXPECT_EQ(gErrorCode, qv_TextureOverflow);
  EXPECT_EQ(seen.intParam, count);
  qv_ClearError();

  // The engine stopped: 100.
  qv_ExitQARV();
  EXPECT_EQ(qv_GetNewLevelTexture(), -1);
  EXPECT_EQ(gErrorCode, qv_QARVWasntInitialized);
  gErrorProc = nullptr;
  qv_ClearError();
  restartAfterFatalExit();
}

TEST_F(WorldExtras, HeightFieldExtras) {
  EXPECT_EQ(terrainEmptyQuery(1.0f, 2.0f), 0.0f);
  TerrainEdge edge;
  for (int32_t kind : {0, 2, 3}) {
    EXPECT_TRUE(setUpTerrainEdge(&edge, 0.5f * kind, 10.0f + kind, kind)) << kind;
    EXPECT_EQ(edge.kind, kind);
    EXPECT_EQ(edge.slope, 0.5f * kind);
    EXPECT_EQ(edge.start, 10.0f + kind);
  }
  EXPECT_FALSE(setUpTerrainEdge(&edge, 9.0f, 9.0f, 1));
  EXPECT_FALSE(setUpTerrainEdge(&edge, 9.0f, 9.0f, 4));
  EXPECT_EQ(edge.kind, 3);  // left as it was
  EXPECT_FALSE(setUpTerrainEdge(nullptr, 0.0f, 0.0f, 0));
}

TEST_F(WorldExtras, TerrainFileNineBecomesATextureAboveTheLevelTextures) {
  tools::MergedArchiveWriter archive;
  archive.addFile("terrain", "5.Description.txt", {'1', '7', '\n'});
  archive.addFile("terrain", "9.Rockface.bmp", smallBmp(16, 8, 3));
  mountArchive(archive);
  std::strcpy(gFolderTerrain, "terrain");
  gHighestLevelTextureId = 700;
  const int16_t id = loadTerrainFileNineTexture();
  ASSERT_EQ(id, 701);
  EXPECT_EQ(gHighestLevelTextureId, 701);  // the running counter keeps it
  EXPECT_EQ(qv_GetTextureIDFromName("Rockface"), 701);
  EXPECT_TRUE(qv_IsTextureActive(701));
  EXPECT_EQ(gTextureTab[701].width, 16);
  EXPECT_EQ(gTextureTab[701].height, 8);
  EXPECT_EQ(gTextureTab[701].mode, 0);  // no mode suffix in the name

  // A folder without file 9 gives -1 and defines nothing.
  tools::MergedArchiveWriter without;
  without.addFile("terrain2", "5.Description.txt", {'1', '7', '\n'});
  mountArchive(without);
  std::strcpy(gFolderTerrain, "terrain2");
  EXPECT_EQ(loadTerrainFileNineTexture(), -1);
  EXPECT_EQ(gHighestLevelTextureId, 701);
  EXPECT_EQ(gErrorCode, 0);
}

}  // namespace

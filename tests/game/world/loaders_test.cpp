// The picture, texture and sprite loaders: the sample data's common pictures (both passes), textures
// and sprites in their id bands, the level textures with billboards, infinite terrain and sky, the
// downloaded billboard pictures, and the pictures and billboard digits that have no slot.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/data/ext_files.h"
#include "engine/data/texture_table.h"
#include "game/racer/level_object.h"
#include "game/world/advert_slot_textures.h"
#include "game/world/data_archives.h"
#include "game/world/level_archive.h"
#include "game/world/level_catalogue.h"
#include "game/world/picture_loader.h"
#include "game/world/sprite_loader.h"
#include "game/world/texture_loader.h"
#include "platform/paths.h"
#include "tests/game/support/world_fixture.h"
#include "tools/pictures/picture_writers.h"

namespace {

using world_testing::smallBmp;
using world_testing::WorldFixture;

class Loaders : public WorldFixture {};

TEST_F(Loaders, SampleCommonPicturesBothPasses) {
  mountSampleData();
  LoadCommonPictures(false);
  ASSERT_EQ(gErrorCode, 0);
  const int32_t pictures[] = {1,  4,  5,  6,  8,  9,   10,  11,  12,  13,  14,  15,
                              16, 17, 96, 97, 98, 99, 150, 151, 152, 153, 154, 155};
  std::vector<int32_t> firstIds;
  for (int32_t n : pictures) {
    ASSERT_EQ(gPictureSlots[n].loaded, 1) << n;
    const int32_t id = gPictureSlots[n].texture;
    EXPECT_GE(id, 1023) << n;
    EXPECT_EQ(gPictureSlots[n].shownTexture, id);
    EXPECT_TRUE(qv_IsTextureActive(static_cast<int16_t>(id)));
    EXPECT_EQ(gTextureTab[id].sprite, 1) << n;
    EXPECT_EQ(gTextureTab[id].depth, 8) << n;  // reduced to 8 bits
    firstIds.push_back(id);
  }
  EXPECT_EQ(gTextureTab[gPictureSlots[96].texture].width, 256);
  EXPECT_EQ(gTextureTab[gPictureSlots[10].texture].width, 253);
  EXPECT_EQ(gPictureSlots[2].loaded, 0);
  EXPECT_EQ(gCommonPictureCount, 24);
  ASSERT_NE(commonPicture(96), nullptr);
  EXPECT_EQ(*commonPicture(96), gPictureSlots[96].texture);
  EXPECT_EQ(commonPicture(2), nullptr);
  EXPECT_EQ(commonPicture(156), nullptr);

  // The second pass defines every picture again under new ids.
  LoadCommonPictures(true);
  ASSERT_EQ(gErrorCode, 0);
  for (size_t i = 0; i < std::size(pictures); ++i) {
    EXPECT_NE(gPictureSlots[pictures[i]].texture, firstIds[i]);
    EXPECT_TRUE(qv_IsTextureActive(static_cast<int16_t>(firstIds[i])));
  }
  // The release walks the slots up to the folder's file count (17): slot 12 goes, slot 99 waits for
  // the release of all slots.
  UnloadCommonPictures();
  EXPECT_EQ(gPictureSlots[12].loaded, 0);
  EXPECT_EQ(gPictureSlots[99].loaded, 1);
  UnloadAllCommonPictureSlots();
  EXPECT_EQ(pictureTexture(99), -1);
}

TEST_F(Loaders, SampleCommonTexturesAndSpritesTakeTheirBands) {
  mountSampleData();
  LoadCommonTextures();
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(gHighestCommonTextureId, 462);  // the sled skins' textures end at 83, the HUD's at 462
  EXPECT_EQ(qv_GetTextureIDFromName("Font"), 1);  // the text font the OpenGL text drawing binds
  EXPECT_EQ(gTextureTab[1].width, 128);
  EXPECT_EQ(gTextureTab[1].alpha, 1);
  EXPECT_EQ(qv_GetTextureIDFromName("Snowdrift"), 2);
  EXPECT_EQ(qv_GetTextureIDFromName("Granite"), 3);
  EXPECT_EQ(qv_GetTextureIDFromName("Planks"), 4);
  EXPECT_EQ(qv_GetTextureIDFromName("Rime"), 5);  // the solid half, then the alpha half into the same id
  EXPECT_EQ(gTextureTab[5].mode, qv_TexModeSolidAlpha);
  EXPECT_EQ(qv_GetTextureIDFromName("Fence"), 6);
  for (int id = 1; id <= 6; ++id) EXPECT_EQ(gTextureTab[id].depth, 8) << id;  // every one reduced
  EXPECT_EQ(qv_GetTextureIDFromName("ForarPlats"), 43);
  EXPECT_EQ(qv_GetTextureIDFromName("Boggie"), 83);  // 60 and 80 are the sleds' lights, 76 the spray's puff
  EXPECT_EQ(qv_GetTextureIDFromName("h_bestlap"), 400);
  EXPECT_EQ(qv_GetTextureIDFromName("mph"), 440);

  LoadCommonSprites(false);
  ASSERT_EQ(gErrorCode, 0);
  for (int n : {1, 2, 3, 6, 80, 87, 106}) {
    EXPECT_TRUE(qv_IsTextureActive(static_cast<int16_t>(n + 462))) << n;
    EXPECT_EQ(gTextureTab[n + 462].sprite, 1) << n;
  }
  EXPECT_EQ(gHighestSpriteId, 568);  // the HUD's fade picture, sprite 106, ends the band
  // The materials of the common folder load afterwards without a clash.
  defineCommonMaterials();
}

TEST_F(Loaders, DuplicateTextureNameWithoutAHalfModeIsFatal) {
  tools::MergedArchiveWriter archive;
  archive.addFile("commontextures", "1.Stone.bmp", smallBmp(8, 8));
  archive.addFile("commontextures", "2.Stone.bmp", smallBmp(8, 8));
  mountArchive(archive);
  RegisterCommonDataFolders(false);
  EXPECT_EQ(fatalMessage([] { LoadCommonTextures(); }), "Duplicate texture name error");
}

// Picture numbers beyond the 156 slots (and menu pictures whose slot would lie beyond them) are
// skipped instead of being written past the table.
TEST_F(Loaders, PictureNumbersOutsideTheSlotsAreSkipped) {
  tools::MergedArchiveWriter archive;
  archive.addFile("commonpictures", "3.Small.bmp", smallBmp(8, 8));
  archive.addFile("commonpictures", "155.Last.bmp", smallBmp(8, 8));
  archive.addFile("commonpictures", "156.Beyond.bmp", smallBmp(8, 8));
  archive.addFile("commonpictures", "5000.Far.bmp", smallBmp(8, 8));
  archive.addFile("commonpictures", "NoNumber.bmp", smallBmp(8, 8));
  archive.addFile("menupictures", "1.Menu.bmp", smallBmp(8, 8));
  archive.addFile("menupictures", "150.Overflow.bmp", smallBmp(8, 8));
  mountArchive(archive);
  RegisterCommonDataFolders(false);
  LoadCommonPictures(false);
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(gPictureSlots[3].loaded, 1);
  EXPECT_EQ(gPictureSlots[155].loaded, 1);
  EXPECT_EQ(gCommonPictureCount, 5);
  int32_t active = 0;
  for (int id = 1023; id < qv_GetTextureCount(); ++id) active += qv_IsTextureActive(static_cast<int16_t>(id)) ? 1 : 0;
  EXPECT_EQ(active, 2);
  LoadMenuPictures();
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(gPictureSlots[6].loaded, 1);  // 1 + 5 common pictures
  UnloadAllCommonPictureSlots();
  for (int s = 1; s < kPictureSlots; ++s) EXPECT_EQ(gPictureSlots[s].loaded, 0) << s;
}

TEST_F(Loaders, PictureTextureNumbersComeFrom1023Upward) {
  EXPECT_EQ(GetNewTextureFromLast(), 1023);
  EXPECT_EQ(GetNewTextureFromLast(), 1024);
  qv_ReleaseTexture(1023);
  EXPECT_EQ(GetNewTextureFromLast(), 1023);
  for (int id = 1025; id < qv_GetTextureCount(); ++id) ASSERT_TRUE(qv_NewTexture(static_cast<int16_t>(id)));
  EXPECT_EQ(GetNewTextureFromLast(), -1);
}

class LevelTextures : public WorldFixture {
 protected:
  void openSampleVenue() {
    mountSampleData();
    resetLevelCatalogue();
    std::strcpy(gLevelNames[0], "Bear Junction");
    std::strcpy(gLevelFolderPath, "LEVELS\\Bear Junction");
    ASSERT_TRUE(OpenLevelArchive());
  }
};

TEST_F(LevelTextures, SampleVenueTexturesBillboardInfiniteTerrainAndSky) {
  openSampleVenue();
  defineCommonMaterials();
  gFirstLevelTextureId = 100;
  LoadLevelTextures();
  ASSERT_EQ(gErrorCode, 0);
  // Folder order: Snowfield, infinite_terrain, PineNeedles, LodgeWall, Roof, ReklamCompany3, then the
  // 30 HUD digits and the venue map.
  EXPECT_EQ(qv_GetTextureIDFromName("Snowfield"), 101);
  EXPECT_EQ(qv_GetTextureIDFromName("infinite_terrain"), 102);
  EXPECT_EQ(qv_GetTextureIDFromName("ReklamCompany3"), 106);
  EXPECT_EQ(gTextureTab[101].depth, 8);
  EXPECT_EQ(gInfiniteTerrainTextureId, 102);
  EXPECT_GE(gInfiniteTerrainMaterialId, 0);
  EXPECT_EQ(advertSlotTexture(3), 106);
  for (int b : {0, 1, 2, 4, 5, 6, 7, 8}) EXPECT_EQ(advertSlotTexture(b), -1) << b;
  // Sky pictures 900 and 901 lie above the level textures.
  EXPECT_EQ(qv_GetTextureIDFromName("sky01"), 900);
  EXPECT_EQ(gSkyMaxTextureId, 901);
  EXPECT_EQ(gHighestLevelTextureId, 901);
  EXPECT_EQ(world_testing::loadingBarUnits(), 370);
  int32_t nodes = 0;
  for (auto* n = gLevelBitmapList; n != nullptr; n = n->next) ++nodes;
  EXPECT_EQ(nodes, 37);

  ReleaseLevelTextures();
  EXPECT_FALSE(qv_IsTextureActive(101));
  EXPECT_FALSE(qv_IsTextureActive(901));
  EXPECT_EQ(gLevelBitmapList, nullptr);
}

TEST_F(LevelTextures, SkyMaximumStaysWhenNoSkyTextureLiesAbove) {
  tools::MergedArchiveWriter archive;
  archive.addFile("textures", "Plain.bmp", smallBmp(8, 8));
  archive.addFile("sky", "3.sky01.bmp", smallBmp(8, 8));
  mountArchive(archive);
  std::strcpy(gFolderTextures, "textures");
  gFirstLevelTextureId = 200;
  LoadLevelTextures();
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(gHighestLevelTextureId, 201);
  EXPECT_EQ(gSkyMaxTextureId, 201);
  EXPECT_EQ(gInfiniteTerrainTextureId, -1);
  EXPECT_EQ(gInfiniteTerrainMaterialId, -1);
}

// Only digits that have a billboard slot count: 0 to 8; "ReklamCompany9" and "ReklamCompanyX" name
// none, and a texture of the previous venue does not survive the reset.
TEST_F(LevelTextures, BillboardDigitsOnlyWhereTheSlotTableHasRoom) {
  tools::MergedArchiveWriter archive;
  for (const char* name : {"ReklamCompany0.bmp", "ReklamCompany7.bmp", "ReklamCompany8.bmp", "ReklamCompany9.bmp",
                           "ReklamCompanyX.bmp", "ReklamCompan.bmp", "ReklamCompanies1.bmp"}) {
    archive.addFile("textures", name, smallBmp(8, 8));
  }
  archive.folder("sky");
  mountArchive(archive);
  std::strcpy(gFolderTextures, "textures");
  gFirstLevelTextureId = 300;
  setAdvertSlotTexture(4, 77);
  LoadLevelTextures();
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(advertSlotTexture(0), 301);
  EXPECT_EQ(advertSlotTexture(7), 302);
  EXPECT_EQ(advertSlotTexture(8), 303);
  EXPECT_EQ(advertSlotTexture(9), -1);
  // "ReklamCompanies1": the character after the thirteen-character prefix is 's': no slot.
  for (int b = 1; b <= 6; ++b) EXPECT_EQ(advertSlotTexture(b), -1) << b;
}

TEST_F(LevelTextures, DownloadedBillboardPicturesReplaceTheirTextures) {
  useScratchRoot();
  tools::MergedArchiveWriter archive;
  archive.addFile("textures", "ReklamCompany2.bmp", smallBmp(8, 8));
  archive.addFile("textures", "ReklamCompany5.bmp", smallBmp(8, 8));
  archive.folder("sky");
  mountArchive(archive);
  qvu_AddMergedFile(qvu_kExtStreamOSFolders, "LEVELS");
  std::strcpy(gFolderTextures, "textures");
  gFirstLevelTextureId = 300;
  EXPECT_EQ(LoadAdvertPictures(), -1);  // no candidate file yet
  LoadLevelTextures();
  ASSERT_EQ(advertSlotTexture(2), 301);

  tools::pictures::Image blue;
  blue.width = 16;
  blue.height = 16;
  blue.pixels.assign(256, tools::pictures::Rgb{20, 40, 230});
  const auto jpeg = tools::pictures::writeJpeg(blue, 90);
  ASSERT_TRUE(platform::writeWholeFile("LEVELS\\ReklamCompany2.jpg", jpeg.data(), jpeg.size()));
  ASSERT_TRUE(platform::writeWholeFile("LEVELS\\ReklamCompany5.jpg", "not a picture", 13));   // skipped
  ASSERT_TRUE(platform::writeWholeFile("LEVELS\\ReklamCompany4.jpg", jpeg.data(), jpeg.size()));  // no billboard 4
  ASSERT_TRUE(platform::writeWholeFile("LEVELS\\ReklamCompany9.jpg", jpeg.data(), jpeg.size()));  // no slot 9
  ASSERT_TRUE(platform::writeWholeFile("LEVELS\\ReklamCompany8.jpg", jpeg.data(), jpeg.size()));  // no billboard 8
  // A picture whose header passes the guess but whose data is cut: decoding fails quietly.
  auto cut = world_testing::smallBmp(64, 64);
  cut.resize(cut.size() / 2);
  ASSERT_TRUE(platform::writeWholeFile("LEVELS\\ReklamCompany7.bmp", cut.data(), cut.size()));  // not .jpg

  gErrorProc = [](qv_ErrorRecord*) {};
  EXPECT_EQ(LoadAdvertPictures(), 1);
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_STREQ(qv_GetTextureName(301), "ReklamCompany2");
  EXPECT_EQ(gTextureTab[301].width, 16);
  EXPECT_EQ(gTextureTab[302].width, 8);  // billboard 5 kept its venue texture
}

TEST_F(LevelTextures, CorruptDownloadedJpegIsSkippedWithoutStoppingTheRace) {
  useScratchRoot();
  tools::MergedArchiveWriter archive;
  archive.addFile("textures", "ReklamCompany1.bmp", smallBmp(8, 8));
  archive.folder("sky");
  mountArchive(archive);
  qvu_AddMergedFile(qvu_kExtStreamOSFolders, "LEVELS");
  std::strcpy(gFolderTextures, "textures");
  gFirstLevelTextureId = 300;
  LoadLevelTextures();
  // A BMP header that passes the guess, with its pixels missing, under a .jpg name.
  auto bmp = world_testing::smallBmp(64, 64);
  bmp.resize(200);
  bmp[2] = 200;  // the file size field must match for the guess: 200 bytes
  bmp[3] = bmp[4] = bmp[5] = 0;
  ASSERT_TRUE(platform::writeWholeFile("LEVELS\\ReklamCompany1.jpg", bmp.data(), bmp.size()));
  static int reports = 0;
  reports = 0;
  gErrorProc = [](qv_ErrorRecord*) { ++reports; };  // the game's procedure would end the program
  EXPECT_EQ(LoadAdvertPictures(), 0);
  EXPECT_EQ(reports, 0);
  EXPECT_EQ(gErrorCode, 0);
  EXPECT_EQ(gTextureTab[301].width, 8);
}

}  // namespace

// The level selection: a listed venue is mounted, checked and previewed; every refusal shows the
// "cannot be selected" picture (or the "not online" one) and leaves the state for the network pages;
// names outside the level table never reach the level path. Also the lobby's lap-count row.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/data/ext_files.h"
#include "engine/data/texture_table.h"
#include "game/frontend/config_terminal.h"
#include "game/frontend/level_selection.h"
#include "game/frontend/picture_controls.h"
#include "game/net/front_end_pages_standin.h"
#include "game/racer/race_params.h"
#include "game/racer/session_player.h"
#include "game/world/data_archives.h"
#include "game/world/level_archive.h"
#include "game/world/level_catalogue.h"
#include "game/world/pre_level_info.h"
#include "game/world/venue_info.h"
#include "platform/paths.h"
#include "tests/game/frontend/front_end_fixture.h"

namespace {

constexpr int32_t kPlainId = 3;

struct VenueFiles {
  const char* name;
  const char* version;
  const char* id;
  const char* preLevel;  // null: no file 1
  bool levelInfo;        // file 3
  int previewWidth;      // 0: no file 55
};

class LevelSelection : public front_end_test::FrontEndFixture {
 protected:
  void SetUp() override {
    FrontEndFixture::SetUp();
    if (HasFatalFailure()) return;
    useScratchRoot();
    for (const VenueFiles& v : {VenueFiles{"Plain", "52", "3", "# plain\r\n0 0\r\n", true, 8},
                                VenueFiles{"Bare", "53", "4", "0 1\r\n", true, 16},
                                VenueFiles{"Quiet", "52", "5", nullptr, true, 8},
                                VenueFiles{"NoPreview", "52", "6", "0 0\r\n", true, 0},
                                VenueFiles{"NoInfo", "52", "8", "0 0\r\n", false, 8},
                                VenueFiles{"Broken", "52", "9", "0\r\n", true, 8}}) {
      writeVenue(v);
    }
    qvu_AddMergedFile(qvu_kExtStreamOSFolders, "LEVELS");
    ASSERT_EQ(gErrorCode, 0);
    scanLevelFolder();
    buildLevelTable();
    ASSERT_GE(findLevelName("Plain"), 0);
    ASSERT_GE(findLevelName("NoInfo"), 0);
    gInternetGame = 0;
    gLobbyRefresh = 0;
    gPreLevelFlag = 0;
    gOwnSessionSlot = -1;
    for (SessionPlayer& p : gSessionPlayers) p.status = kPlayerNotReady;
    gSessionRaceParams = RaceParams{};
    resetLevelSelection();
    gLevelPreviewImages[0] = &first_;
    gLevelPreviewImages[1] = &second_;
  }
  void TearDown() override {
    resetLevelSelection();
    CloseLevelArchive();
    resetLevelArchiveState();
    resetLevelCatalogue();
    gInternetGame = 0;
    gPreLevelFlag = 0;
    gOwnSessionSlot = -1;
    FrontEndFixture::TearDown();
  }

  static void writeVenue(const VenueFiles& v) {
    tools::MergedArchiveWriter archive;
    VenueInfo info;
    std::snprintf(info.name, sizeof info.name, "%s.mrg", v.name);
    std::snprintf(info.version, sizeof info.version, "%s", v.version);
    std::snprintf(info.venueIdField, sizeof info.venueIdField, "%s", v.id);
    if (v.preLevel != nullptr) {
      archive.addFile("misc", "1.PreLevel.txt", std::vector<uint8_t>(v.preLevel, v.preLevel + std::strlen(v.preLevel)));
    }
    if (v.levelInfo) archive.addFile("misc", "3.LevelInfo.txt", {'#', '\r', '\n'});
    const auto record = encodeVenueInfo(info, {0, 0, 0, 0});
    archive.addFile("misc", "54.LevelBalls.dat", std::vector<uint8_t>(record.begin(), record.end()));
    if (v.previewWidth > 0) archive.addFile("misc", "55.Preview.bmp", world_testing::smallBmp(v.previewWidth, 4));
    std::vector<uint8_t> out;
    ASSERT_TRUE(archive.build(out));
    ASSERT_TRUE(platform::writeWholeFile(std::string("LEVELS\\") + v.name + ".mrg", out.data(), out.size()));
  }

  Image first_{kPreviewUnavailable, 10, 10, 170, 128, 1};
  Image second_{kPreviewUnavailable, 200, 10, 170, 128, 1};
};

TEST_F(LevelSelection, ListedVenueIsMountedCheckedAndPreviewed) {
  ASSERT_TRUE(selectLevel(0, 0, "Plain"));
  EXPECT_EQ(gLevelSelectState, kLevelSelected);
  EXPECT_EQ(gOwnSessionSlot, 0) << "an own slot outside the table is taken as 0";
  EXPECT_EQ(gSessionPlayers[0].status, 1);
  EXPECT_EQ(first_.number, kPreviewPicture);
  EXPECT_EQ(second_.number, kPreviewPicture);
  EXPECT_EQ(gLobbyRefresh, 1);
  EXPECT_STREQ(gLevelFolderPath, "LEVELS\\Plain");
  EXPECT_EQ(gSessionRaceParams.venueId, 52) << "the venue version is kept for the clients' check";
  EXPECT_EQ(qvu_GetCurrentExtFolderID(), qvu_GetExtFolderIDFromName(gFolderMisc)) << "misc stays selected";
  const qv_Overlay plain = entry(kPreviewPicture);
  ASSERT_TRUE(plain.flags & qv_kOverlayInUse);
  EXPECT_FALSE(plain.flags & qv_kOverlayVisible) << "the controls show it";
  ASSERT_TRUE(qv_IsTextureActive(plain.texture));
  EXPECT_EQ(plain.width, 8.0f);

  // A path ending in the name selects it too; the second preview goes into the same texture.
  ASSERT_TRUE(selectLevel(0, 0, "LEVELS\\Bare"));
  EXPECT_EQ(gPreLevelFlag, 1);
  EXPECT_EQ(gSessionRaceParams.venueId, 53);
  const qv_Overlay bare = entry(kPreviewPicture);
  EXPECT_EQ(bare.texture, plain.texture);
  EXPECT_EQ(bare.width, 16.0f);
  // A venue without pre-level info has the flag of the selection's reset.
  ASSERT_TRUE(selectLevel(0, 0, "Quiet"));
  EXPECT_EQ(gPreLevelFlag, 0);
  EXPECT_EQ(gErrorCode, 0);
}

TEST_F(LevelSelection, RefusalsShowTheirPictureAndState) {
  const struct {
    const char* name;
    uint8_t check;
    uint8_t mode;
    uint8_t internet;
    int16_t sessionVersion;
    int32_t picture;
    uint8_t state;
  } cases[] = {
      {"", 0, 0, 0, 0, kPreviewUnavailable, kLevelSelectFailed},
      {"LEVELS\\", 0, 0, 0, 0, kPreviewUnavailable, kLevelSelectFailed},
      {"Nowhere", 0, 0, 0, 0, kPreviewUnavailable, kLevelSelectFailed},
      {"NoPreview", 0, 0, 0, 0, kPreviewUnavailable, kLevelSelectFailed},
      {"NoInfo", 0, 0, 0, 0, kPreviewUnavailable, kLevelSelectFailed},
      {"Plain", 0, 2, 0, 0, kPreviewUnavailable, kLevelSelectFailed},             // no such mode
      {"Plain", 1, 0, 0, 51, kPreviewUnavailable, kLevelSelectFailed},            // the host has another version
      {"Plain", 0, 1, 1, 0, kPreviewNotOnline, kLevelNotOnline},                  // not enabled online
  };
  for (const auto& c : cases) {
    std::strcpy(gLevelFolderPath, "LEVELS\\Before");
    first_.number = second_.number = kPreviewPicture;
    gPreLevelFlag = 1;
    gInternetGame = c.internet;
    gSessionRaceParams.venueId = c.sessionVersion;
    gOwnSessionSlot = 2;
    EXPECT_FALSE(selectLevel(c.check, c.mode, c.name)) << c.name;
    EXPECT_EQ(first_.number, c.picture) << c.name;
    EXPECT_EQ(second_.number, c.picture) << c.name;
    EXPECT_EQ(gLevelSelectState, c.state) << c.name;
    EXPECT_EQ(gSessionPlayers[2].status, c.state) << c.name;
    EXPECT_EQ(gPreLevelFlag, 0) << c.name;
    EXPECT_EQ(gErrorCode, 0) << c.name;
    if (findLevelName(c.name) < 0) {
      EXPECT_STREQ(gLevelFolderPath, "LEVELS\\Before") << c.name;
    }
  }
}

TEST_F(LevelSelection, AvailabilityAndVersionChecksPassWhenTheyHold) {
  // A LAN game does not ask whether the venue is enabled online; an Internet game does.
  EXPECT_TRUE(selectLevel(0, 1, "Plain"));
  gInternetGame = 1;
  gVenueTable[kPlainId].enabled = 1;
  EXPECT_TRUE(selectLevel(0, 1, "Plain"));
  // A client checking the host's version.
  gSessionRaceParams.venueId = 52;
  EXPECT_TRUE(selectLevel(1, 0, "Plain"));
  EXPECT_EQ(gLevelSelectState, kLevelSelected);
}

TEST_F(LevelSelection, MalformedPreLevelInfoIsFatal) {
  EXPECT_EQ(fatalMessage([] { selectLevel(0, 0, "Broken"); }), "Format error in PreLevelInfo file!");
}

TEST_F(LevelSelection, PreviewEntryWithoutTextureGetsItsOwn) {
  // The entry exists without a texture: the preview takes a texture of its own and no other is touched.
  qv_NewOverlay(kPreviewPicture);
  ASSERT_EQ(gErrorCode, 0);
  ASSERT_EQ(entry(kPreviewPicture).texture, -1);
  ASSERT_TRUE(selectLevel(0, 0, "Plain"));
  const int16_t texture = entry(kPreviewPicture).texture;
  EXPECT_TRUE(qv_IsTextureActive(texture));
  for (int16_t t : textures_) {
    EXPECT_NE(t, texture);
    EXPECT_TRUE(qv_IsTextureActive(t));
  }
}

TEST_F(LevelSelection, LapsOptionIndexSelectsTheLapChoice) {
  ConfigOption seven("Laps", 0), four("Laps", 1);
  for (int i = 0; i < 7; ++i) seven.AddChoice(static_cast<int16_t>(i == 0 ? 0 : i), "n");
  for (int i = 0; i < 4; ++i) four.AddChoice(static_cast<int16_t>(i == 0 ? 0 : i), "n");
  const struct {
    int32_t laps;
    int16_t index;
  } cases[] = {{3, 0}, {5, 1}, {10, 2}, {15, 3}, {4, 6}, {0, 6}, {9, 6}};
  for (const auto& c : cases) {
    seven.Select(5);
    lapsOptionIndex(&seven, c.laps);
    EXPECT_EQ(seven.selected, c.index) << c.laps;
  }
  four.Select(1);
  lapsOptionIndex(&four, 4);
  EXPECT_EQ(four.selected, 1) << "index 6 is beyond a row of four choices";
  lapsOptionIndex(nullptr, 3);
}

}  // namespace

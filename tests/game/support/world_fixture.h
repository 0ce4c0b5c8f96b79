// A started engine (test back end in place of OpenGL, the game's table sizes), the external files,
// and the race world's state reset, for the level, loader and shape tests. Helpers mount the sample
// data or small archives built in memory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/prefs.h"
#include "engine/base/quit.h"
#include "tools/mrg/merged_archive_writer.h"

namespace world_testing {

// The loading bar units the race world advanced since the fixture's set-up (counted through its hook).
int32_t loadingBarUnits();

class WorldFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The kind the engine starts with; the test back end replaces it unless it is real.
  virtual int16_t rendererKind() const;
  virtual bool realBackEnd() const { return false; }

  // Game root = the sample root; mounts "data.mrg" and the directory "LEVELS"; registers the common
  // folder names.
  void mountSampleData();
  // The same from a scratch game root whose "data.mrg" and "LEVELS\Bear Junction.mrg" link to the
  // sample's: what a venue load writes (the terrain's height cache) stays out of the shared sample.
  void mountSampleDataInScratch();
  // Defines the common materials (what the start-up does before the common shapes).
  void defineCommonMaterials();
  // The common textures and sprites, then the common materials, as the start-up loads them (the
  // venue's shapes name common textures).
  void loadCommonAssets();
  // Mounts an archive built in memory (kept alive by the fixture); returns its stream.
  int32_t mountArchive(const tools::MergedArchiveWriter& archive);
  // A fresh scratch folder made the game root, with an empty "LEVELS" folder.
  std::string useScratchRoot();
  // The world and main view port the venue load uses, created (world not done).
  void createGameWorld();
  // The sample venue loaded for a race from a scratch root: the common assets and shapes, the level
  // table, the world (2D map of 2048-unit blocks) and the venue.
  void loadSampleVenueForRace();

  // Runs `body`, expecting a fatal exit; returns its message ("" when none was taken). The game's fatal
  // exit stops the engine: it is started again afterwards, so that the test and its tear-down can
  // release what was made before.
  template <typename Body>
  std::string fatalMessage(Body body) {
    try {
      body();
    } catch (const QuitProgram& quit) {
      restartAfterFatalExit();
      return quit.message();
    }
    return "";
  }
  void restartAfterFatalExit();
  // Frees the collision objects, trees, ground patches and grid (the race teardown's part).
  static void releaseCollisionObjects();

  qv_AppPrefsRecord savedPrefs_{};
  std::vector<std::vector<uint8_t>> memoryArchives_;
  std::vector<std::string> logLines_;
};

// An 8-bit BMP of w x h pixels of one palette colour (index 1 red, 2 green, 3 blue, 4 white) with a
// black first pixel.
std::vector<uint8_t> smallBmp(int width, int height, int colour = 2);
// A 24-bit BMP.
std::vector<uint8_t> smallBmp24(int width, int height);

// The sample root (build folder).
std::string sampleRoot();
// The folder of the catalogue's test archives (beside the sample root).
std::string levelFixturesFolder();

}  // namespace world_testing

/*
 * Brings the engine and the game's world modules to a known state before each test and takes them
 * down afterwards. SetUp fixes the preferences, chooses the back end, starts the engine and then
 * resets the module globals. A test next mounts data from the sample root, a scratch root or
 * memory, and loads assets and a world on top of it. Nearly all of this state is global, so
 * TearDown frees it in dependency order, with the engine still running while objects made through
 * it are released.
 */
#include "tests/game/support/world_fixture.h"

#include <cstring>
#include <filesystem>

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/data/ext_files.h"
#include "engine/base/memory.h"
#include "engine/base/prefs.h"
#include "engine/scene/renderer_dispatch.h"
#include "engine/testkit/test_back_end.h"
#include "engine/data/asset_lists.h"
#include "engine/scene/viewport.h"
#include "engine/scene/world.h"
#include "game/world/advert_slot_textures.h"
#include "game/racer/level_object.h"
#include "game/world/world_hooks.h"
#include "game/world/data_archives.h"
#include "game/shell/engine_setup.h"
#include "game/app/fatal_exit.h"
#include "game/world/collision_ground.h"
#include "game/world/collision_grid.h"
#include "game/world/collision_mesh.h"
#include "game/world/collision_tree.h"
#include "game/world/frustum.h"
#include "game/world/glow_quads.h"
#include "game/world/level_archive.h"
#include "game/world/level_catalogue.h"
#include "game/world/level_load.h"
#include "game/world/level_log_sink.h"
#include "game/world/level_objects.h"
#include "game/world/lod.h"
#include "game/world/picture_loader.h"
#include "game/world/picture_loader_common.h"
#include "game/world/shape_table.h"
#include "game/world/sprite_loader.h"
#include "game/world/terrain_internal.h"
#include "game/world/texture_loader.h"
#include "platform/paths.h"
#include "tests/support/test_paths.h"
#include "tools/pictures/picture_writers.h"

namespace world_testing {

namespace {
// Total of the units reported to the progress bar hook since SetUp. It sits at file scope so that
// the hook's lambda needs no capture.
int32_t gLoadingBarUnits = 0;
}  // namespace

int32_t loadingBarUnits() { return gLoadingBarUnits; }

std::string sampleRoot() { return testing_support::sampleRoot(); }

std::string levelFixturesFolder() {
  return (std::filesystem::path(sampleRoot()).parent_path() / "levelfixtures").string();
}

// SetUp asks for the kind through this virtual, so a derived fixture can choose another renderer
// before the engine starts.
int16_t WorldFixture::rendererKind() const { return qv_kRendererOpenGL; }

void WorldFixture::SetUp() {
  gErrorProc = nullptr;
  qv_ClearError();
  qv_ResetAppPrefs();
  qv_AppPrefs.maxTextures = 2050;
  qv_AppPrefs.maxMaterials = 60000;
  qv_AppPrefs.maxShapeDots = 30000;
  qv_AppPrefs.maxShapePrims = 10000;
  qv_AppPrefs.procPrimBufferSize = 2048000;
  qv_AppPrefs.maxProjDots = 40000;
  qv_AppPrefs.maxVisShapes = 10000;
  qv_AppPrefs.maxProjPrims = 15000;
  qv_AppPrefs.collisionBufferSize = 0;
  qv_AppPrefs.rendererKind = rendererKind();
  const qv_AppPrefsRecord prefs = qv_AppPrefs;
  ASSERT_TRUE(qv_SetAppPrefs(&prefs));  // derives the non-flat primitive count
  // Taken after qv_SetAppPrefs so that the derived values are included; restartAfterFatalExit
  // starts the engine from this record.
  savedPrefs_ = qv_AppPrefs;
  resetFatalExitState();
  // The test back end is installed for both renderer kinds, so whichever one rendererKind() names
  // is covered. This comes before qv_InitQARV.
  if (!realBackEnd()) {
    qv_UseTestBackEnd(qv_kRendererSoftware);
    qv_UseTestBackEnd(qv_kRendererOpenGL);
  }
  qv_InitQARV();
  ASSERT_EQ(gErrorCode, 0);
  if (qvu_ExtFilesInitialized()) qvu_ExitExtFiles();  // a whole-program run in this process leaves them on
  ASSERT_TRUE(qvu_InitExtFiles());
  resetDataArchiveState();
  resetLevelArchiveState();
  resetLevelCatalogue();
  resetShapeTableState();
  resetTextureLoaderState();
  resetPictureLoaderState();
  gLoadingBarUnits = 0;
  gWorldHooks.advanceProgressBar = [](int32_t units) { gLoadingBarUnits += units; };
  releaseCollisionObjects();
  releaseTerrainField();  // flat ground until the test loads a venue
  clearObjectRegistry();
  resetAdvertSlotTextures();
  gViewFrustum = Frustum{};
  gVisibleInstanceCalls = 0;
  gPictureReduceToPalette = 1;
  gPictureQuantizerParam = 1;
  // The sink captures this fixture, so TearDown has to replace it before the object is destroyed.
  setLevelLogSink([this](const std::string& line) { logLines_.push_back(line); });
}

// The collision objects that level objects and racers got, with their trees, the ground patches and
// the grid, freed in the race teardown's order.
void WorldFixture::releaseCollisionObjects() {
  // Runs in both SetUp and TearDown. Deleting a null grid does nothing, and clearing the pointer
  // keeps the second call from deleting the same grid again.
  delete gCollisionGrid;
  gCollisionGrid = nullptr;
  coFreeAllObjects();
  coRemoveRecursiveBoundingBoxes();
  coFreeContactBuffers();
}

// Lets a test go on after a fatal exit. An engine that is still running is left alone once the
// error state is cleared; otherwise it is started again with the preferences of SetUp. Mounted
// archives, hooks and loaded assets are not set up again here.
void WorldFixture::restartAfterFatalExit() {
  resetFatalExitState();
  gErrorProc = nullptr;
  qv_ClearError();
  if (qv_IsInitialized()) return;
  qv_AppPrefs = savedPrefs_;
  const qv_AppPrefsRecord prefs = qv_AppPrefs;
  qv_SetAppPrefs(&prefs);
  if (!realBackEnd()) {
    qv_UseTestBackEnd(qv_kRendererSoftware);
    qv_UseTestBackEnd(qv_kRendererOpenGL);
  }
  qv_InitQARV();
  qv_ClearError();
}

void WorldFixture::TearDown() {
  gWorldHooks.advanceProgressBar = nullptr;
  qv_ClearError();
  gErrorProc = nullptr;
  FreeTerrainGenerator();
  FreeLevelObjects();
  resetGlowQuads();  // while the engine that made their shapes still runs, as the race teardown does
  releaseCollisionObjects();
  UnloadShapeSlots(0, kMaxExtShapes - 1);
  resetTextureLoaderState();
  qv_ClearError();
  // Many tests create no world, so the state is checked first. The records are then zeroed so that
  // the next test does not see old pointers or a created state.
  if (gGameWorld.state == kWorldCreated) qv_ReleaseWorld(&gGameWorld);
  gGameWorld = {};
  gGameViewPort = {};
  resetLevelArchiveState();
  qvu_ExitExtFiles();
  qv_ClearError();
  // A fatal exit during the test may already have stopped the engine.
  if (qv_IsInitialized()) qv_ExitQARV();
  qv_ExitMem();  // started by the engine when nobody had
  qv_SetBackEndProcs(qv_kRendererSoftware, nullptr);
  qv_SetBackEndProcs(qv_kRendererOpenGL, nullptr);
  qv_ResetAppPrefs();
  setLevelLogSink({});
  // The root becomes the current directory, not whatever it was before the test.
  platform::setGameRoot(std::filesystem::current_path().string());
}

void WorldFixture::mountSampleData() {
  // Set before mounting, because the archive and folder names below are relative to the game root.
  platform::setGameRoot(sampleRoot());
  qvu_AddMergedFile(qvu_kExtStreamMergedDisk, "data.mrg");
  ASSERT_EQ(gErrorCode, 0);
  qvu_AddMergedFile(qvu_kExtStreamOSFolders, "LEVELS");
  ASSERT_EQ(gErrorCode, 0);
  RegisterCommonDataFolders(false);
}

// Only the archives are links; the root and its LEVELS folder are real scratch folders. A test can
// therefore add files beside the venues without changing the shared sample data.
void WorldFixture::mountSampleDataInScratch() {
  const std::string root = useScratchRoot();
  std::error_code error;
  std::filesystem::create_symlink(std::filesystem::path(sampleRoot()) / "data.mrg", std::filesystem::path(root) / "data.mrg",
                                  error);
  ASSERT_FALSE(error) << error.message();
  for (const char* venue : {"Bear Junction.mrg", "Lumber Run.mrg"}) {
    std::filesystem::create_symlink(std::filesystem::path(sampleRoot()) / "LEVELS" / venue,
                                    std::filesystem::path(root) / "LEVELS" / venue, error);
    ASSERT_FALSE(error) << error.message();
  }
  qvu_AddMergedFile(qvu_kExtStreamMergedDisk, "data.mrg");
  ASSERT_EQ(gErrorCode, 0);
  qvu_AddMergedFile(qvu_kExtStreamOSFolders, "LEVELS");
  ASSERT_EQ(gErrorCode, 0);
  RegisterCommonDataFolders(false);
}

void WorldFixture::defineCommonMaterials() {
  ASSERT_TRUE(qvu_DefineMaterialsAndEnvMaps("commonmaterials", 1));
  ASSERT_EQ(gErrorCode, 0);
}

// The error check stands between the loads and the materials, so a failed texture or sprite load
// ends the helper before any material is defined.
void WorldFixture::loadCommonAssets() {
  LoadCommonTextures();
  LoadCommonSprites(false);
  ASSERT_EQ(gErrorCode, 0);
  defineCommonMaterials();
}

// The engine receives just a pointer and a size, so the built bytes are kept in memoryArchives_
// for as long as the stream may read them. TearDown closes the streams before that member is
// destroyed. EXPECT is used because ASSERT cannot appear in a function that returns a value.
int32_t WorldFixture::mountArchive(const tools::MergedArchiveWriter& archive) {
  memoryArchives_.emplace_back();
  std::string error;
  EXPECT_TRUE(archive.build(memoryArchives_.back(), &error)) << error;
  const int32_t stream = qvu_AddMergedFile(qvu_kExtStreamMergedMemory, memoryArchives_.back().data(),
                                           memoryArchives_.back().size());
  EXPECT_EQ(gErrorCode, 0);
  return stream;
}

std::string WorldFixture::useScratchRoot() {
  const std::string root = testing_support::freshScratchFolder();
  platform::setGameRoot(root);
  platform::createFolder("LEVELS");
  return root;
}

void WorldFixture::createGameWorld() {
  qv_InitWorld(&gGameWorld);
  qv_NewWorld(&gGameWorld);
  ASSERT_EQ(gErrorCode, 0);
  // The view port is only initialised and filled in here; no call creates it, so a test that draws
  // has to do that itself.
  qv_InitViewPort(&gGameViewPort);
  gGameViewPort.width = 320;
  gGameViewPort.height = 240;
  gGameViewPort.world = &gGameWorld;
  gGameViewPort.hither = 50;
  gGameViewPort.yon = 100000;
  ASSERT_EQ(gErrorCode, 0);
}

// Follows the order of a race load: archives, common assets, level table, world, then the venue.
// An ASSERT that fails inside one of the helpers returns from that helper alone, and the later
// steps still run.
void WorldFixture::loadSampleVenueForRace() {
  mountSampleDataInScratch();
  loadCommonAssets();
  LoadCommonShapes();
  scanLevelFolder();
  buildLevelTable();
  // The folder is chosen by hand and must name one of the venues linked by
  // mountSampleDataInScratch.
  std::strcpy(gLevelFolderPath, "LEVELS\\Bear Junction");
  gFirstLevelTextureId = 100;
  createGameWorld();
  // Set after createGameWorld, which initialises the world record, and before the venue is loaded
  // into it.
  gGameWorld.mapType = kWorldMap2D;
  gGameWorld.mapBlockSize = 2048;
  loadVenueForRace();
  ASSERT_EQ(gErrorCode, 0);
}

// The colour is a palette index from 0 to 4, and both sizes must be at least 1 because the first
// pixel is written directly. With colour 1, a 4 x 2 picture has one black pixel followed by seven
// red ones, so any non-zero colour gives a picture with two colours in use.
std::vector<uint8_t> smallBmp(int width, int height, int colour) {
  tools::pictures::IndexedImage image;
  image.width = width;
  image.height = height;
  image.palette = {{0, 0, 0}, {220, 30, 30}, {30, 200, 40}, {30, 40, 220}, {255, 255, 255}};
  image.indices.assign(static_cast<size_t>(width) * height, static_cast<uint8_t>(colour));
  image.indices[0] = 0;
  return tools::pictures::writeIndexedBmp(image, 8);
}

// One flat colour without a palette, for the path that smallBmp's indexed pictures do not take.
std::vector<uint8_t> smallBmp24(int width, int height) {
  tools::pictures::Image image;
  image.width = width;
  image.height = height;
  image.pixels.assign(static_cast<size_t>(width) * height, tools::pictures::Rgb{200, 100, 50});
  return tools::pictures::writeBmp(image, 24);
}

}  // namespace world_testing

// The venue archive: one venue's merged archive ("Levels\<name>.mrg"), mounted before a race and
// kept until the next one is mounted, and the folders inside it.
//
// The common folders, gLevelFolderPath and gFolderMode are the data archives' (game/shell/
// data_archives.h); this file adds what belongs to one venue. At most one venue archive is mounted
// at a time.
//
// Numbered files of a venue archive (LevelArchiveFileId), by folder:
//   misc: 1 pre-level info, 3 level info, 4 checkpoint list, 5 gate shape, 6 finish gate shape,
//         54 venue info record, 55 preview picture;
//   terrain: 1 height points, 2 colour map, 5 description, 6 locked map, 7 snow map, 8 height cache;
//   textures: every picture, in folder order; shapes: every shape, in folder order, the backdrop first.
#pragma once

#include <cstdint>

#include "game/world/data_archives.h"

enum class LevelArchiveFileId : int32_t {
  kPreLevelInfo = 1,
  kLevelInfo = 3,
  kCheckpoints = 4,
  kGateShape = 5,
  kFinishGateShape = 6,
  kVenueInfo = 54,
  kPreview = 55,
  kTerrainHeightPoints = 1,
  kTerrainColourMap = 2,
  kTerrainDescription = 5,
  kTerrainLockedMap = 6,
  kTerrainSnowMap = 7,
  kTerrainHeightCache = 8,
};

// The venue folder-name variables, filled by OpenLevelArchive.
extern char gFolderAidata[kFolderNameSize];      // "aidata"
extern char gFolderMisc[kFolderNameSize];        // "misc"
extern char gFolderShapes[kFolderNameSize];      // "shapes"
extern char gFolderTerrain[kFolderNameSize];     // "terrain"
extern char gFolderTextures[kFolderNameSize];    // "textures"
extern char gFolderAidataLaps[kFolderNameSize];  // "aidata\Laps"

// "Levels\<name>.mrg" of the mounted (or last mounted) venue; at most 256 characters.
inline constexpr int kLevelArchivePathSize = 257;
extern char gLevelArchivePath[kLevelArchivePathSize];
// "Best Races\<training_venue>", where the ghost and best-race files live; empty while the
// configured training venue is not a listed level.
inline constexpr int kBestRacesFolderSize = 257;
extern char gBestRacesFolder[kBestRacesFolderSize];
// The stream of the mounted venue archive, -1 when none is mounted.
extern int32_t gLevelArchiveStream;

// Opens the venue archive of gLevelFolderPath:
//  1. releases the mounted venue archive, if any;
//  2. the level name is the text of gLevelFolderPath after its last '\';
//  3. a name that is not in the level table (letter case ignored) gives false: nothing is mounted;
//  4. gLevelArchivePath = "Levels\<name>.mrg" (the name as gLevelFolderPath spells it);
//  5. fills the venue folder-name variables;
//  6. gBestRacesFolder = "Best Races\<training_venue>" and creates that directory, when the training
//     venue is a listed level (otherwise the folder stays empty and nothing is created);
//  7. mounts the archive (an engine error when that fails), gFolderMode 1, true.
bool OpenLevelArchive();
// Releases the mounted venue archive (nothing when none is mounted, or when its stream slot no longer
// holds it because the external files were started again).
void CloseLevelArchive();

// The level name of gLevelFolderPath (the text after its last '\').
const char* levelNameOfFolderPath();

// When `name` equals none of the level table's 50 entries (letter case ignored), copies entry 0
// into it (a buffer of at least 17 bytes).
void SelectDefaultLevelName(char* name);
// The number of the current folder's file whose whole name equals `fileName` (letter case
// ignored); -1 when there is none or it has no number.
int32_t GetExtFileIndexNumber(const char* fileName);
// Selects the folder and returns the largest file number among its files (0 when it has none).
int32_t GetHighestExtFileIndex(const char* folderName);

// Back to the state at program start (the archive is released first).
void resetLevelArchiveState();

// ---- Routines nothing in the game calls ------------------------------------------------------------------

// By gFolderMode: mounts the venue archive again (1) or registers the common folders (otherwise); the
// result of that step.
bool ReopenCurrentFolders();

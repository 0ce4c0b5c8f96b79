// The data archives and folders mounted at start-up, the variables that name the common folders, and
// the menu texts.
//
// Mounted in this order: "data.mrg"; "musicpack.mrg" when that file exists; the directories "LEVELS",
// ".\Saved Games", ".\Championships", ".\Skins\Single" and ".\Skins\Default", each a folder named by
// its path. A folder is selected by handing one of the name variables below to
// qvu_SetCurrentExtFolder.
#pragma once

#include <cstdint>
#include <string_view>

constexpr int kFolderNameSize = 32;

extern char gFolderCommonMisc[kFolderNameSize];       // "commonmisc"
extern char gFolderMusicPack[kFolderNameSize];        // "musicpack" (only when "musicpack.mrg" exists)
extern char gFolderCommonMaterials[kFolderNameSize];  // "commonmaterials"
extern char gFolderMenuPictures[kFolderNameSize];     // "menupictures"
extern char gFolderMenuSprites[kFolderNameSize];      // "menusprites"
extern char gFolderCommonPictures[kFolderNameSize];   // "commonpictures"
extern char gFolderCommonShapes[kFolderNameSize];     // "commonshapes"
extern char gFolderCommonSounds[kFolderNameSize];     // "commonsounds"
extern char gFolderCommonSprites[kFolderNameSize];    // "commonsprites"
extern char gFolderCommonTextures[kFolderNameSize];   // "commontextures"

// The selected level's folder: "LEVELS\" followed by the level name.
constexpr int kLevelFolderPathSize = 256;
extern char gLevelFolderPath[kLevelFolderPathSize];
// 0 after RegisterCommonDataFolders, 1 while a venue archive is mounted.
extern int32_t gFolderMode;

// Starts the external files and mounts the sources above; sets gLevelFolderPath from host_venue and
// creates ".\Skins\Single". Mount failures are engine errors.
void OpenDataArchives();
// Fills the common folder-name variables; gFolderMode 0. The argument is ignored; always true.
bool RegisterCommonDataFolders(bool flag = false);
// The menu texts: loadHudResources, then file 1 of "commonmisc" into the text table. True.
bool LoadMenuStrings();
// gLevelFolderPath = "LEVELS\" + name (cut to the buffer); only "LEVELS\" when the name could not name a
// level (isSafeVenueName: separators, "..", drive forms, more than 16 characters).
void setLevelFolderPath(std::string_view levelName);

// Back to the state at program start (the variables emptied; the external files are not touched).
void resetDataArchiveState();

// TEMPORARY STAND-IN for the race world's start-up loaders: the common pictures, textures and sprites,
// the common shapes, the effect quads' alpha steps, the menu graphics, and the skin sets. The picture
// and shape loaders, the effect quads, the level selection with its front-end scene and the skins
// replace this file. Until then nothing is loaded: no common picture exists (the start-up screens
// show none; the first two picture textures, 1023 and 1024, are small black textures because the
// picture overlays take 1024 as their default), texture 1 is the font made from the engine's built-in
// one (the OpenGL text drawing needs it), and the skin sets are empty records.
#pragma once

#include <cstdint>

// The common pictures of "commonpictures" (the first pass clears the picture table; the second
// completes it).
void LoadCommonPictures(bool secondPass);
void LoadCommonTextures();
void LoadCommonSprites(bool flag);
void LoadCommonShapes();
void InitAlphaSteps();
// The menu graphics and menus (the flag: a second set-up).
void setUpMenuGraphics(bool again);

// The picture reference of common picture `number` for the picture overlays (its first 32-bit field
// is the texture number), null when that picture is not loaded.
const int32_t* commonPicture(int number);

// A skin set: the skins of one folder.
class Skins {
 public:
  Skins(const char* name, const char* folder);
  const char* name() const { return name_; }

 private:
  const char* name_;
};

extern int32_t gSkinEntryCount;
extern Skins* gSingleSkinSet;
extern Skins* gDefaultSkinSet;

// TEMPORARY STAND-IN for the race world's start-up parts that are not built yet: the effect quads'
// alpha steps, the menu graphics, and the skin sets. The effect quads, the level selection with its
// front-end scene and the skins replace this file. Until then the alpha steps and menu graphics make
// nothing (the menu graphics' texture band is empty: the first level-texture id is the highest common
// texture or sprite id below 1000), and the skin sets are empty records.
#pragma once

#include <cstdint>

void InitAlphaSteps();
// The menu graphics and menus (the flag: a second set-up).
void setUpMenuGraphics(bool again);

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

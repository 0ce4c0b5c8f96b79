// TEMPORARY STAND-IN: see common_assets_standin.h.
#include "game/world/common_assets_standin.h"

#include "game/world/texture_loader.h"

int32_t gSkinEntryCount = 0;
Skins* gSingleSkinSet = nullptr;
Skins* gDefaultSkinSet = nullptr;

void InitAlphaSteps() {}

// The menu graphics take the ids above the common sprites; with none made, the level textures start
// right above the sprites.
void setUpMenuGraphics(bool) { gFirstLevelTextureId = gHighestSpriteId; }

Skins::Skins(const char* name, const char*) : name_(name) {}

// What the height field takes from the rest of the game, in one place (defined in terrain_hooks.cpp):
// the venue being loaded, the texture band of the tile textures, the loading bar, the game's view
// frustum, the race view's object mask and the camera's field of view and screen height.
#pragma once

#include <cstdint>
#include <string>

// The level name of the selected venue: the text of the level folder path after its last '\'.
std::string terrainLevelName();
// The level's running texture counter: tile texture e gets id counter + e; afterwards the counter
// keeps the highest tile id, so that the race teardown releases the tiles with the level textures.
int32_t terrainTileTextureBase();
void terrainKeepHighestTexture(int32_t id);
// One step of the race start's loading bar.
void terrainAdvanceLoadingBar();
// The game's view frustum against a tile's box: -1 not set up, 2 inside, 3 outside, 4 crossing.
int32_t terrainClassifyTileBox(const float minimum[3], const float maximum[3]);
// The terrain is generated only while bit 2 of the race's object visibility mask is set.
bool terrainInThisView();
// The camera position of the main view port.
void terrainCameraPosition(float position[3]);
// The camera's vertical field of view in degrees and the configured screen height in pixels.
float terrainCameraFov();
int32_t terrainScreenHeight();

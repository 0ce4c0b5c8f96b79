// Racer name tags: the standings list's tags, drawn from the HUD's two font sheets into a texture of
// their own, and the tags over the racers in the 3D view (the common sprites 80 to 87, redrawn for each
// race with the engine's built-in font), with the connection markers over network racers that have
// gone silent.
#pragma once

#include <cstdint>

inline constexpr int32_t kNameTagSlots = 80;          // + racer slot: the tag over the racer
inline constexpr int32_t kConnectionMarkerSlots = 40;  // + racer slot
inline constexpr int32_t kNameTagSprites = 80;        // common sprites 80 to 87, by racer slot
inline constexpr int32_t kNameTagMaxCharacters = 16;

// A new texture with the racer's slot mark and its name in capitals, drawn from font sheet B and then
// defined again from font sheet A (the second definition replaces the first). A null name gives the
// texture of "rutorMap.jpg". Glyph cells are 11 x 14 pixels, 16 to a sheet row from character 32;
// characters that do not fit the texture's rows, or whose cell lies outside a sheet, stay blank.
int16_t makeNameTagTexture(const char* name, int32_t slot);
// Draws the first 16 characters of the name, centred, into common sprite `spriteId` (80 to 87; any
// other ends the program). Only the software and OpenGL renderers draw tags.
void CreatePlayerNametag(int32_t spriteId, const char* name);
// The eight slots of the tags over racers, then the tag of every racer of the race.
void createAllNametags();
// One glyph of the built-in font (8 x 7 pixels, lower case drawn as upper case) at `destination`:
// depth 8 draws colour index 0 on 255, depth 16 red on black; other depths draw nothing.
void drawNametagGlyph(int32_t character, uint8_t* destination, int32_t rowLength, int32_t depth);
// Each frame: the tags over the racers in view (setting "nametags"), and in a network race the markers
// over racers whose states stopped arriving.
void updateNametags();
void updateConnectionMarkers();

// Pictures: the common pictures of "commonpictures" and the menu pictures of "menupictures", each
// defined as a sprite texture (without a name) under a number from 1023 upward and remembered in the
// picture slot of its file number (menu pictures: number + the common picture count). The start-up
// screens, the pop-ups and the menus draw them by slot.
//
// A picture whose number has no slot (no number, or beyond the 156 slots) is skipped.
#pragma once

#include <cstdint>

inline constexpr int kPictureSlots = 156;

struct PictureSlot {
  int32_t texture;       // the texture id (first, so that a pointer to the slot is one to its id)
  int32_t shownTexture;  // a second copy that the front end may switch
  uint8_t loaded;
};
extern PictureSlot gPictureSlots[kPictureSlots];
// The number of files of "commonpictures" at the last common picture load.
extern int32_t gCommonPictureCount;

// Loads the common pictures. The first pass (secondPass false) clears every slot's loaded flag first;
// the second defines every picture again under new texture ids and points the slots at them.
// A name that is already a texture must be mode 1 or 2 (it is redefined), else "Duplicate sprite name
// error". A failed reduction to 8 bits ends the loop.
void LoadCommonPictures(bool secondPass);
// The menu pictures, into the slots above the common pictures.
void LoadMenuPictures();
// Releases the textures of slots 1 up to the common picture count, or of slots 1 to 155, clearing
// their loaded flags.
void UnloadCommonPictures();
void UnloadAllCommonPictureSlots();

// The texture id of a loaded picture slot, -1 when the slot is empty or outside the table.
int32_t pictureTexture(int32_t slot);
// The picture reference of a loaded common picture, for the picture overlays (its first 32-bit field
// is the texture id); null when the slot is empty or outside the table.
const int32_t* commonPicture(int32_t number);

void resetPictureLoaderState();

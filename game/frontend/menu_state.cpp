// The front end's shared state and small services.
#include "game/frontend/menu_state.h"

#include "game/audio/sound.h"
#include "game/world/picture_loader.h"
#include "platform/clock.h"

MenuPointer gMenuPointer = {0, 0};
MouseState gMenuMouseState;
uint8_t gMenuKeyboardMode = 0;
uint8_t gSkipMenuDraw = 0;
AbstractDialog* gCurrentDialog = nullptr;

qv_OverlayPort gMenuOverlayPort{};
qv_OverlayPort gMenuPointerOverlayPort{};
qv_TextPort gScrollerTextPort{};

uint32_t menuMilliseconds() { return platform::clockTicks(); }

// Numbers start after the common pictures: with 5 of those, n = 2 is slot 7. Callers must expect
// null for a slot out of range or not loaded. The pointer leads into the shared table, not to a
// copy.
const int32_t* frontEndPicture(int32_t n) {
  const int32_t slot = gCommonPictureCount + n;
  if (slot < 0 || slot >= kPictureSlots || !gPictureSlots[slot].loaded) return nullptr;
  return &gPictureSlots[slot].texture;
}

namespace {
void (*gMenuSoundObserver)(int) = nullptr;
}  // namespace

// The observer, if set, hears of the sound before it is played.
void playMenuSound(int sound) {
  if (gMenuSoundObserver != nullptr) gMenuSoundObserver(sound);
  playSound(sound, false, 0.4f, 0);
}

void setMenuSoundObserver(void (*observer)(int sound)) { gMenuSoundObserver = observer; }

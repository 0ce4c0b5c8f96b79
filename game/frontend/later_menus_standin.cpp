// TEMPORARY STAND-IN: see later_menus_standin.h.
#include "game/frontend/later_menus_standin.h"

#include "game/audio/music_player.h"
#include "game/audio/sound.h"
#include "game/frontend/dialogs.h"
#include "game/input/keyboard_chars.h"
#include "game/race/team_setup.h"
#include "game/settings/startup_flags.h"
#include "game/shell/frame_clock.h"
#include "game/shell/shell_parts_standin.h"

void runMainMenuPage() {
  if (gHostWindowExitRequest) gQuitGame = 1;
}

void listSavedGames() {}
void LoadChampionshipSets() {}
void champRetireDialogFrame() { yesNoDialogFrame(); }
void champSaveDialogFrame() { yesNoDialogFrame(); }

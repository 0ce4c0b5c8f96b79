// TEMPORARY STAND-IN: see front_end_standin.h.
#include "game/frontend/front_end_standin.h"

#include "game/settings/startup_flags.h"
#include "game/shell/shell_parts_standin.h"

void createMenuWidgets() {}
void destroyMenuWidgets() {}
void createMenuEditControl(int, int) {}
void destroyMenuEditControl() {}
void LoadChampionshipSets() {}

// The network session's pages end a dedicated host on the host window's exit request; until they
// exist, the menu frame does.
void runMenuFrame() {
  if (gHostWindowExitRequest) gQuitGame = 1;
}

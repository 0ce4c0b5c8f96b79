// Fills the shell's hooks that the dedicated host's window uses: the level-name table, the available
// venues and the session race's parameters (game/shell/shell_hooks.h).
#pragma once

void installHostWindowHooks();

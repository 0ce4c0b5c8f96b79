/*
 * Defines the one hook table the program shares; every hook starts null.
 */
#include "game/shell/shell_hooks.h"

ShellHooks gShellHooks;

// TEMPORARY STAND-IN: see shell_parts_standin.h.
#include "game/shell/shell_parts_standin.h"

bool PlayIntroVideo() { return false; }

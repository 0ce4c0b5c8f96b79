// TEMPORARY STAND-IN: see session_standin.h.
#include "game/net/session_standin.h"

void CloseGameSession() {}

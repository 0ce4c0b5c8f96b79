// TEMPORARY STAND-IN: see proxy_settings_standin.h.
#include "game/frontend/proxy_settings_standin.h"

bool readProxySettings(char*, size_t, uint32_t*) { return false; }

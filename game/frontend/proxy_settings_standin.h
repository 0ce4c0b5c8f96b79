// TEMPORARY STAND-IN for the system's Internet proxy settings, until the network-page services: no
// system settings store exists here, so nothing can be read.
#pragma once

#include <cstddef>
#include <cstdint>

// The system's Internet proxy host and port; false when they cannot be read (always, here).
bool readProxySettings(char* host, size_t hostSize, uint32_t* port);

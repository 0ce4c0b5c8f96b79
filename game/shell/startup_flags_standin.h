// TEMPORARY STAND-IN for the start-up's mode flags. The application shell's start-up (command line
// "/dedicatedserver" and "/old") will define these in its own file and replace this one; until then
// they are plain globals that start clear, which is all the configuration needs to apply the
// dedicated-host rule.
#pragma once

#include <cstdint>

extern uint8_t gDedicatedHost;  // running as a dedicated host
extern uint8_t gRenderAnyway;   // a dedicated host that keeps the race view and draws

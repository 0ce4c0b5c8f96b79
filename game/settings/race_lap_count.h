// The lap count of the race being set up or run. Reading "training_laplimit" from the configuration
// stores it here too; the host venue settings and the map cycle write it.
#pragma once

#include <cstdint>

extern int16_t gRaceLapCount;

// The selected sled model plus one (1 = 440, 2 = 600, 3 = 800); the sled model views show, hide and
// re-skin the parts of this model's list. The configuration reader and the sled set-up write it.
#pragma once

#include <cstdint>

extern int32_t gSledModelNumber;

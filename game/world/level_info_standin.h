// TEMPORARY STAND-IN for the level info reader (the camera paths, emitters, glow quads, light and
// colours of a venue's misc file 3). The level info reader replaces this file. Until then nothing is
// read and the result is true.
#pragma once

bool readLevelInfo();

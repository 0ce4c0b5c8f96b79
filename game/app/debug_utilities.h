// Three small routines of the fatal-exit and screenshot unit that nothing in the game calls: an empty
// routine, a writer of a 16-bit picture into a TGA-style file, and a test of the first three characters
// of two texts.
#pragma once

#include <cstdint>

struct qvu_Pict;

void emptyShellRoutine();

// Writes a picture whose depth is 16 (RGB 5-6-5 pixels) to a game path: a 22-byte header (bytes 0, 0, 2,
// nine zero bytes, the width and the height as little-endian 32-bit values, then 16 and 0), then three
// bytes a pixel (blue, green, red; each channel widened to 8 bits) with the rows from the bottom up.
// False for another depth, a picture without pixels or a file that cannot be written.
bool writePictureTga(const qvu_Pict& picture, const char* gamePath);

// The first three characters of both texts match (texts shorter than three match only when equal).
bool firstThreeCharactersMatch(const char* a, const char* b);

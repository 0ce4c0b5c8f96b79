// Texture modes taken from picture file names, and the palette preparation that goes with them.
//
// A picture's file name may carry a mode suffix before its extension ("Tree.s.bmp", "snow.dl.jpg");
// the asset loaders cut it out of the name and define the texture in that mode. Codes below 1000
// are texture modes the texture table keeps; 1000 to 1003 are palette preparations that
// qvu_PreprocessPalette carries out before the texture is defined in mode 0.
#pragma once

#include <cstdint>

struct qvu_PaletteEntry;  // red, green, blue, alpha: 16 bits each (engine/data/picture_decode.h)

struct qvu_TextureModeSuffix {
  const char* suffix;  // null ends a table
  int32_t mode;
};

enum : int32_t {
  qvu_TexModeLuminanceAlpha = 1000,  // ".l": alpha from each entry's grey level
  qvu_TexModeNoMode = 1001,          // ".b": no mode (never returned)
  qvu_TexModeTransparentIndex = 1002,  // ".t": the given colour index becomes transparent
  qvu_TexModeWhiteAlpha = 1003,        // ".white": white colour, alpha from the grey level
};

// The suffix table, searched in order, ending with a null suffix.
extern const qvu_TextureModeSuffix gTextureModeSuffixes[];

// Looks for the first row whose suffix occurs in the name (ignoring case) followed by '.' or the end
// of the name (only the first occurrence of each suffix is tried). On a match the suffix is cut out
// of the name, its code stored in *mode and 1 returned; else 0 and *mode is left alone.
uint8_t qvu_FindTextureModeSuffix(char* name, const qvu_TextureModeSuffix* table, int32_t* mode);

// The mode code of a file name, cutting its suffix out of the name in place: "rock.t.bmp" becomes
// "rock.bmp" with 1002, "snow.dl.jpg" gives 5, "ice.b.bmp" becomes "ice.bmp" with 0. No suffix: 0.
// A null name reports 106 and gives 0.
int32_t qvu_GetTextureMode(char* name);

// Prepares an 8-bit picture's palette (entries of four 16-bit values: red, green, blue, alpha) for
// the mode *mode from qvu_GetTextureMode: 6 makes every entry opaque; 1000 takes alpha from each
// entry's grey level; 1002 makes entry `index` transparent; 1003 makes every entry white with its
// old grey level as alpha; 1001 reports 10023. Modes 1000, 1002 and 1003 become 0 (1000 and 1002 at
// any depth, 1003 only for 8-bit pictures). Pictures of other depths are left alone; a null palette
// of an 8-bit picture reports 106.
void qvu_PreprocessPalette(int16_t* mode, int16_t depth, qvu_PaletteEntry* palette, int16_t count, uint8_t index);

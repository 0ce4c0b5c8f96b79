// The texture-mode suffixes of picture file names and the palette preparation for them.
#include "engine/data/texture_modes.h"

#include <cstring>

#include "engine/base/error_codes.h"
#include "engine/base/errors.h"
#include "engine/data/picture_decode.h"
#include "engine/base/strings.h"

// A suffix must be followed by '.' or the end, so ".d" does not match "snow.dl.jpg". Row order
// decides when a name has two suffixes: "a.s.add.bmp" gives 6 and becomes "a.s.bmp".
const qvu_TextureModeSuffix gTextureModeSuffixes[] = {
    {".dl", 5},     {".d", 7},   {".add", 6},  {".s32", 4},     {".a32", 8},
    {".s", 1},      {".a", 2},   {".bump", 9}, {".z", 10},      {".l", qvu_TexModeLuminanceAlpha},
    {".t", qvu_TexModeTransparentIndex},       {".white", qvu_TexModeWhiteAlpha},
    {".b", qvu_TexModeNoMode},                 {nullptr, 0},
};

uint8_t qvu_FindTextureModeSuffix(char* name, const qvu_TextureModeSuffix* table, int32_t* mode) {
  if (!name || !table || !mode) {
    qv_Error(qv_NILPointerInParameter);
    return 0;
  }
  for (const qvu_TextureModeSuffix* row = table; row->suffix; ++row) {
    int32_t at = qv_FindString(name, row->suffix, false);
    if (at < 0) continue;
    size_t length = std::strlen(row->suffix);
    char* after = name + at + length;
    if (*after != '.' && *after != 0) continue;
    // The ranges overlap, hence memmove, and the added 1 carries the terminator along. For
    // "rock.t.bmp" the five bytes of ".bmp" move from index 6 to 4.
    std::memmove(name + at, after, std::strlen(after) + 1);
    *mode = row->mode;
    return 1;
  }
  return 0;
}

int32_t qvu_GetTextureMode(char* name) {
  if (!name) {
    qv_Error(qv_NILPointerInParameter);
    return 0;
  }
  if (!*name) return 0;
  int32_t mode = 0;
  if (!qvu_FindTextureModeSuffix(name, gTextureModeSuffixes, &mode)) return 0;
  // ".b" is cut out like the others but ends as 0, so the caller cannot tell it from a name
  // without a suffix.
  return mode == qvu_TexModeNoMode ? 0 : mode;
}

namespace {

// The grey level of a colour, the three weighted components summed in the given order in extended
// precision and cut to 16 bits.
uint16_t greyLevel(long double first, float firstWeight, long double second, float secondWeight,
                   long double third, float thirdWeight) {
  long double sum = first * firstWeight;
  sum = sum + second * secondWeight;
  sum = sum + third * thirdWeight;
  // The float weights add up to slightly more than 1, so full white comes out just above 65535 and
  // is capped here.
  if (sum >= 65535.0L) return 0xFFFF;
  return static_cast<uint16_t>(sum);
}

}  // namespace

void qvu_PreprocessPalette(int16_t* mode, int16_t depth, qvu_PaletteEntry* palette, int16_t count, uint8_t index) {
  if (!mode) {
    qv_Error(qv_NILPointerInParameter);
    return;
  }
  // Kept because *mode may be reset on the next line, while the switch below still needs the
  // original code.
  const int16_t m = *mode;
  if (m == qvu_TexModeLuminanceAlpha || m == qvu_TexModeTransparentIndex) *mode = 0;
  if (depth != 8) return;
  if (!palette) {
    qv_Error(qv_NILPointerInParameter);
    return;
  }
  const int entries = count > 0 ? count : 0;
  switch (m) {
    case 6:
      for (int i = 0; i < entries; ++i) palette[i].alpha = 0xFFFF;
      break;
    case qvu_TexModeLuminanceAlpha:
      for (int i = 0; i < entries; ++i) {
        qvu_PaletteEntry& e = palette[i];
        e.alpha = greyLevel(e.red, 0.3f, e.blue, 0.1f, e.green, 0.6f);
      }
      break;
    case qvu_TexModeTransparentIndex:
      // Only an entry the palette holds: a quantised palette may have fewer than 256.
      if (index < entries) palette[index].alpha = 0;
      break;
    case qvu_TexModeWhiteAlpha:
      for (int i = 0; i < entries; ++i) {
        qvu_PaletteEntry& e = palette[i];
        // Alpha must be taken before the colours are overwritten; afterwards every entry would
        // count as white and become opaque.
        e.alpha = greyLevel(e.green, 0.6f, e.red, 0.3f, e.blue, 0.1f);
        e.red = e.green = e.blue = 0xFFFF;
      }
      *mode = 0;
      break;
    case qvu_TexModeNoMode:
      // The mode stays 1001 here. qvu_GetTextureMode turns it into 0, so it arrives only from
      // callers that use the suffix search directly.
      qv_ErrorInt(qvu_UnsupportedTextureMode, qvu_TexModeNoMode);
      break;
    default:
      break;
  }
}

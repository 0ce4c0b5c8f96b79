// The materials text parser. One text is parsed at a time: the cursor, the end of the text and the
// record being built are this module's state.
#include "engine/data/materials_text.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/error_codes.h"
#include "engine/base/errors.h"

namespace {

const char* gCursor = nullptr;
const char* gEnd = nullptr;
qv_MaterialRecord gRecord;

constexpr const char* kVersionTag = "Version2.8.1";

// Block keywords, tried in this order ("MAT2" before "MAT").
enum { kBlockMat2, kBlockMat, kBlockVersion };
constexpr const char* kBlockKeywords[] = {"MAT2", "MAT", kVersionTag, nullptr};

constexpr const char* kPrimKinds[] = {"polygon", "sprite", nullptr};

enum { kEntryName, kEntryId, kEntryPrimType, kEntryEmission, kEntryEmmission, kEntryAmbient, kEntryDiffuse,
       kEntrySpecular, kEntryShading, kEntryTexture };
constexpr const char* kEntryKeywords[] = {"name",    "id",      "primtype", "emission", "emmission", "ambient",
                                          "diffuse", "specular", "shading",  "texture",  nullptr};

constexpr const char* kMappingModes[] = {"spherical", "reflection", "facing", "identity", nullptr};
constexpr int16_t kMappingModeValues[] = {qv_EnvMapSpherical, qv_EnvMapReflection, qv_EnvMapFacing,
                                          qv_EnvMapIdentity};

constexpr int kMaxStringChars = 30;

char foldCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool isWhite(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

bool startsWithNoCase(const char* at, const char* end, const char* word) {
  for (; *word; ++word, ++at) {
    if (at >= end || foldCase(*at) != foldCase(*word)) return false;
  }
  return true;
}

// Skips white space and "//" comments (to the end of their line).
void SkipWhiteSpace() {
  while (gCursor < gEnd) {
    if (isWhite(*gCursor)) {
      ++gCursor;
    } else if (gCursor + 1 < gEnd && gCursor[0] == '/' && gCursor[1] == '/') {
      while (gCursor < gEnd && *gCursor != '\n' && *gCursor != '\r') ++gCursor;
    } else {
      break;
    }
  }
}

// The index of the first keyword of the table that the text at the cursor begins with (ignoring
// case), moving the cursor past it; -1 when none fits.
int MatchKeyword(const char* const* table) {
  for (int i = 0; table[i]; ++i) {
    if (startsWithNoCase(gCursor, gEnd, table[i])) {
      gCursor += std::strlen(table[i]);
      return i;
    }
  }
  return -1;
}

// Skips white space, then takes the character c; false when another stands there.
bool TakeChar(char c) {
  SkipWhiteSpace();
  if (gCursor < gEnd && *gCursor == c) {
    ++gCursor;
    return true;
  }
  return false;
}

bool ExpectChar(char c, int16_t code) {
  if (TakeChar(c)) return true;
  qv_Error(code);
  return false;
}

// A number: optional '-', then "0x" and hexadecimal digits or decimal digits; a decimal number may be
// followed by '%' of `scale`. With clamp, values of scale or more become scale - 1. Never fails.
int32_t GetMaterialsNumber(int32_t scale, bool clamp) {
  constexpr int64_t kCap = 0x7FFFFFFF;
  SkipWhiteSpace();
  bool negative = false;
  if (gCursor < gEnd && *gCursor == '-') {
    negative = true;
    ++gCursor;
    SkipWhiteSpace();
  }
  int64_t value = 0;
  if (gCursor + 1 < gEnd && gCursor[0] == '0' && (gCursor[1] == 'x' || gCursor[1] == 'X')) {
    gCursor += 2;
    while (gCursor < gEnd) {
      char c = *gCursor;
      int digit;
      if (c >= '0' && c <= '9') digit = c - '0';
      else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      else break;
      value = value * 16 + digit;
      if (value > kCap) value = kCap;
      ++gCursor;
    }
  } else {
    while (gCursor < gEnd && *gCursor >= '0' && *gCursor <= '9') {
      value = value * 10 + (*gCursor - '0');
      if (value > kCap) value = kCap;
      ++gCursor;
    }
    const char* afterDigits = gCursor;
    SkipWhiteSpace();
    if (gCursor < gEnd && *gCursor == '%') {
      ++gCursor;
      value = static_cast<int64_t>(scale) * (value < 100 ? value : 100) / 100;
    } else {
      gCursor = afterDigits;
    }
  }
  if (negative) value = -value;
  if (clamp && value >= scale) value = scale - 1;
  return static_cast<int32_t>(value);
}

// A double-quoted string of at most 30 characters into out (32 bytes).
bool GetString(char* out) {
  SkipWhiteSpace();
  if (gCursor >= gEnd || *gCursor != '"') {
    qv_Error(qvu_MissingOpeningQuote);
    return false;
  }
  ++gCursor;
  int count = 0;
  for (;;) {
    if (gCursor >= gEnd) {
      qv_Error(qvu_MissingEndQuote);
      return false;
    }
    char c = *gCursor;
    if (c == '"') {
      ++gCursor;
      break;
    }
    if (c == '\r' || c == ',' || c == '}') {
      qv_Error(qvu_MissingEndQuote);
      return false;
    }
    if (count == kMaxStringChars) {
      qv_ErrorInt(qv_TextureOrMaterialNameOverflow, count + 1);
      return false;
    }
    out[count++] = c;
    ++gCursor;
  }
  out[count] = 0;
  return true;
}

// Four numbers separated by ','; each component goes through `convert`.
template <typename Convert>
bool GetRGBA(uint8_t* out, int32_t scale, Convert convert) {
  for (int i = 0; i < 4; ++i) {
    if (i > 0 && !ExpectChar(',', qvu_MissingComma)) return false;
    out[i] = convert(GetMaterialsNumber(scale, true));
  }
  return true;
}

// "MAT2" colours: 8-bit components (0 to 255; 50% gives 128).
bool GetSmallRGBA(uint8_t* out) {
  return GetRGBA(out, 256, [](int32_t v) { return static_cast<uint8_t>(v); });
}

// "MAT" colours: 16-bit components of which the high byte is kept (65535 gives 255).
bool GetShortRGBA(uint8_t* out) {
  return GetRGBA(out, 65536, [](int32_t v) { return static_cast<uint8_t>((v >> 8) & 0xFF); });
}

void ResetRecord(uint8_t form) {
  std::memset(&gRecord, 0, sizeof gRecord);
  gRecord.id = -2;
  gRecord.form = form;
  std::memset(gRecord.emission, 255, sizeof gRecord.emission);
  for (int layer = 0; layer < kMaterialTextureLayers; ++layer) gRecord.texMode[layer] = qv_EnvMapNone;
}

// "ENV { mode, "texture" }" of a "MAT" block: the environment map on layer 1.
bool GetEnvMapEntry() {
  if (!TakeChar('{')) {
    qv_ErrorStr(qvu_MissingOpeningBracket, gRecord.name);
    return false;
  }
  SkipWhiteSpace();
  int mode = MatchKeyword(kMappingModes);
  if (mode < 0) {
    qv_ErrorStr(qv_illegalEnvMapMode, gRecord.name);
    return false;
  }
  if (!ExpectChar(',', qvu_MissingComma)) return false;
  if (!GetString(gRecord.texName[1])) return false;
  if (!ExpectChar('}', qvu_MissingEndBracketOrIllegalOpcode)) return false;
  gRecord.texMode[1] = kMappingModeValues[mode];
  return true;
}

// The positional form, after "MAT":
//   { "name", id, emission, ambient, diffuse, specular, ignored [,] [ENV { mode, "texture" }] }
bool TranslateOldMat() {
  ResetRecord(qv_MaterialRecordFormMAT);
  if (!ExpectChar('{', qvu_MissingOpeningBracket)) return false;
  if (!GetString(gRecord.name)) return false;
  if (!ExpectChar(',', qvu_MissingComma)) return false;
  gRecord.id = static_cast<int16_t>(GetMaterialsNumber(65535, false));
  uint8_t* colours[] = {gRecord.emission, gRecord.ambient, gRecord.diffuse, gRecord.specular};
  for (uint8_t* colour : colours) {
    if (!ExpectChar(',', qvu_MissingComma)) return false;
    if (!GetShortRGBA(colour)) return false;
  }
  if (!ExpectChar(',', qvu_MissingComma)) return false;
  GetMaterialsNumber(65535, false);  // read and ignored
  TakeChar(',');
  SkipWhiteSpace();
  if (startsWithNoCase(gCursor, gEnd, "ENV")) {
    gCursor += 3;
    if (!GetEnvMapEntry()) return false;
  }
  return ExpectChar('}', qvu_MissingEndBracketOrIllegalOpcode);
}

// "texture { layer, "name" [, mode] }" of a "MAT2" block, after its '{'.
bool GetTextureEntry() {
  int32_t layer = GetMaterialsNumber(65535, false);
  if (layer < 0 || layer >= kMaterialTextureLayers) {
    qv_ErrorInt(qvu_illegalTextMaterialTextureLayer, layer);
    return false;
  }
  if (!ExpectChar(',', qvu_MissingComma)) return false;
  if (!GetString(gRecord.texName[layer])) return false;
  int16_t mode = qv_EnvMapNone;
  if (TakeChar(',')) {
    SkipWhiteSpace();
    int found = MatchKeyword(kMappingModes);
    if (found < 0) {
      qv_Error(qvu_illegalTextMaterialShading);
      return false;
    }
    mode = kMappingModeValues[found];
  }
  gRecord.texMode[layer] = mode;
  return true;
}

// The keyword form, after "MAT2": { entry { value } ... }
bool TranslateMat() {
  ResetRecord(qv_MaterialRecordFormMAT2);
  if (!ExpectChar('{', qvu_MissingOpeningBracket)) return false;
  for (;;) {
    SkipWhiteSpace();
    int entry = MatchKeyword(kEntryKeywords);
    if (entry < 0) break;
    if (!ExpectChar('{', qvu_MissingOpeningBracket)) return false;
    switch (entry) {
      case kEntryName:
        if (!GetString(gRecord.name)) return false;
        break;
      case kEntryId:
        gRecord.id = static_cast<int16_t>(GetMaterialsNumber(65535, false));
        break;
      case kEntryPrimType: {
        SkipWhiteSpace();
        int kind = MatchKeyword(kPrimKinds);
        if (kind < 0) {
          qv_Error(qvu_illegalTextMaterialPrimType);
          return false;
        }
        if (kind == 1) gRecord.sprite = 1;
        break;
      }
      case kEntryEmission:
      case kEntryEmmission:
        if (!GetSmallRGBA(gRecord.emission)) return false;
        break;
      case kEntryAmbient:
        if (!GetSmallRGBA(gRecord.ambient)) return false;
        break;
      case kEntryDiffuse:
        if (!GetSmallRGBA(gRecord.diffuse)) return false;
        break;
      case kEntrySpecular:
        if (!GetSmallRGBA(gRecord.specular)) return false;
        break;
      case kEntryTexture:
        if (!GetTextureEntry()) return false;
        break;
      default:  // "shading" has no value rule
        qv_Error(qvu_illegalTextMaterialOpcode);
        return false;
    }
    if (!ExpectChar('}', qvu_MissingEndBracketOrIllegalOpcode)) return false;
  }
  return ExpectChar('}', qvu_MissingEndBracketOrIllegalOpcode);
}

// Searches the version tag from the start of the text, one character at a time, passing over the
// rest of a line wherever "//" begins; the cursor then stands after it.
bool FindMaterialsVersion(const char* start) {
  for (const char* at = start; at < gEnd;) {
    if (at + 1 < gEnd && at[0] == '/' && at[1] == '/') {
      while (at < gEnd && *at != '\n' && *at != '\r') ++at;
      continue;
    }
    if (startsWithNoCase(at, gEnd, kVersionTag)) {
      gCursor = at + std::strlen(kVersionTag);
      return true;
    }
    ++at;
  }
  return false;
}

// Passes over one block: '{' and everything up to its matching '}'.
bool SkipMaterialsBlock() {
  if (!ExpectChar('{', qvu_MissingOpeningBracket)) return false;
  int depth = 1;
  while (gCursor < gEnd) {
    char c = *gCursor++;
    if (c == '{') {
      ++depth;
    } else if (c == '}' && --depth == 0) {
      return true;
    }
  }
  qv_Error(qvu_MissingEndBracketOrIllegalOpcode);
  return false;
}

}  // namespace

int32_t qvu_ParseMaterialsText(const char* text, int32_t length, qv_MaterialRecord** out) {
  QV_TRACE("qvu_ParseMaterialsText");
  if (out) *out = nullptr;
  if (!text || !out) {
    qv_Error(qv_NILPointerInParameter);
    return 0;
  }
  if (length <= 0) {
    qv_Error(qvu_illegalTextMaterialsFileLength);
    return 0;
  }
  const char* start = text;
  gEnd = text + length;

  if (!FindMaterialsVersion(start)) {
    qv_Error(qvu_IncompatibleTextMaterialsVersion);
    return 0;
  }

  // Counting pass, after the tag.
  int32_t count = 0;
  for (;;) {
    SkipWhiteSpace();
    int block = MatchKeyword(kBlockKeywords);
    if (block < 0) break;
    if (block == kBlockVersion) continue;
    if (!SkipMaterialsBlock()) return 0;
    ++count;
  }

  auto* records = static_cast<qv_MaterialRecord*>(std::calloc(static_cast<size_t>(count) + 1, sizeof(qv_MaterialRecord)));
  if (!records) {
    qv_ErrorStr(qv_OutOfMemory, "materials records");
    return 0;
  }

  // Reading pass, from the start of the text. Only as many blocks as were counted are kept: a block
  // standing before the version tag would otherwise be one more than the array holds.
  gCursor = start;
  int32_t read = 0;
  while (read < count) {
    SkipWhiteSpace();
    int block = MatchKeyword(kBlockKeywords);
    if (block < 0) break;
    if (block == kBlockVersion) continue;
    bool ok = block == kBlockMat2 ? TranslateMat() : TranslateOldMat();
    if (!ok) {
      std::free(records);
      return 0;
    }
    records[read++] = gRecord;
  }
  records[read].id = -1;
  *out = records;
  return read;
}

/*
 * Keeps sets of skin pictures from folders and puts their textures on shapes. A set is built in
 * one of two ways: the folder constructor only notes which files are skins and leaves loading to
 * acquireTexture, while LoadSkinFolder loads the pictures at once. Acquiring and releasing count
 * references per entry, and the texture goes when the count falls to zero. ApplySkinTexture looks
 * for a named skin in gSingleSkinSet and falls back to a numbered suit of gDefaultSkinSet; the two
 * Exchange functions rewrite materials in the primitives and touch no counts.
 */
#include "game/world/skins.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/base/strings.h"
#include "engine/data/ext_files.h"
#include "engine/data/material_table.h"
#include "engine/data/texture_modes.h"
#include "engine/data/texture_table.h"
#include "engine/opengl/card_class.h"
#include "engine/opengl/gl_state.h"
#include "engine/scene/prim.h"
#include "engine/scene/shape.h"
#include "game/settings/sled_model_number.h"
#include "game/world/picture_loader_common.h"
#include "game/world/sled_models.h"
#include "game/world/texture_loader.h"
#include "game/world/world_hooks.h"
#include "platform/paths.h"

int16_t gSkinEntryCount = 0;
Skins* gSingleSkinSet = nullptr;
Skins* gDefaultSkinSet = nullptr;

namespace {

// The engine keeps texture names of at most 31 characters (extension removed).
constexpr size_t kTextureNameMax = 31;

bool endsWithNoCase(const char* text, const char* end) {
  const size_t n = std::strlen(text);
  const size_t m = std::strlen(end);
  // The length test keeps the comparison from starting before the text: "a.jpg" has five
  // characters and ".a.jpg" six, so "a.jpg" does count as a skin file.
  return n >= m && strcasecmp(text + n - m, end) == 0;
}

bool isSkinFileName(const char* name) {
  return endsWithNoCase(name, ".jpg") && !endsWithNoCase(name, ".a.jpg") && !endsWithNoCase(name, ".s.jpg");
}

// "Skin-" + set + "-" + name; false when the name (without its extension) is too long for a texture.
bool skinTextureName(const char* set, const char* strippedName, char (&out)[160]) {
  std::snprintf(out, sizeof out, "Skin-%s-%s", set, strippedName);
  const char* dot = std::strrchr(out, '.');
  const size_t stem = dot != nullptr ? static_cast<size_t>(dot - out) : std::strlen(out);
  // "Skin-" and the second hyphen take six of the 31 characters, so a set name of four leaves 21
  // for the picture's name.
  return stem <= kTextureNameMax;
}

// The entry name of a file name: cut at its last '.', at most 29 characters.
void entryName(const char* fileName, char (&out)[30]) {
  char copy[qvu_kExtFileNameMax + 1] = {};
  qv_strcpyMax(copy, fileName, static_cast<int32_t>(sizeof copy - 1));
  char* dot = std::strrchr(copy, '.');
  if (dot != nullptr) *dot = '\0';
  std::memset(out, 0, sizeof out);
  qv_strcpyMax(out, copy, static_cast<int32_t>(sizeof out - 1));
}

void suitName(int32_t n, char (&out)[16]) { std::snprintf(out, sizeof out, "Suit%d", n); }

// Without a hook the rule is off. ApplySkinTexture and ReleaseSkinTexture both ask, so an answer
// that changes between the two leaves the reference counts uneven.
bool teamSkinsRule() { return gWorldHooks.teamSkinsOnly != nullptr && gWorldHooks.teamSkinsOnly(); }

// Defines a decoded skin picture as a texture under `textureName` with a new id from `allocate`;
// -1 when the reduction to 8 bits fails.
int16_t defineSkinTexture(uint8_t* data, int32_t length, const char* textureName, int16_t (*allocate)()) {
  char name[160];
  std::snprintf(name, sizeof name, "%s", textureName);
  const int32_t mode = qvu_GetTextureMode(name);
  fatalOnEngineError("qvu_GetTextureMode error");
  LoaderPicture picture;
  decodeLoaderPicture(data, length, &picture);
  const uint8_t reduceSetting = gPictureReduceToPalette;
  // The reduction to 8 bits is forced for this picture only. The setting is put back before the
  // result is tested, so that a failure does not leave it changed for other pictures.
  gPictureReduceToPalette = 1;
  const bool reduced = reduceLoaderPicture(&picture);
  gPictureReduceToPalette = reduceSetting;
  if (!reduced) {
    qv_ClearError();
    return -1;
  }
  // A name that is already defined gives -1 rather than the existing id, so a set does not take
  // over a texture it did not define. No id has been allocated up to here, so neither refusal uses
  // one up.
  if (qv_GetTextureIDFromName(name) >= 0) return -1;
  const int16_t id = allocate();
  if (id < 0) FatalClientError("GetNewTextureFromLast error");
  int16_t textureMode = static_cast<int16_t>(mode);
  const qvu_DecodedPicture& p = picture.decoded;
  qvu_PreprocessPalette(&textureMode, static_cast<int16_t>(p.depth), p.palette, p.colourCount, picture.firstPixel());
  fatalOnEngineError("qvu_PreprocessPalette error");
  qv_DefineTexture(id, p.bitmap, p.width, p.height, p.rowBytes, static_cast<int16_t>(p.depth), p.palette,
                   p.colourCount, name, textureMode);
  fatalOnEngineError("qv_DefineTexture Error");
  return id;
}

int16_t newTextureFromTable() {
  const int16_t id = qv_GetNewTexture();
  return gErrorCode != 0 ? -1 : id;
}

}  // namespace

Skins::Skins(const char* name, const char* folderPath) {
  platform::createFolder(folderPath);
  const int32_t n = qvu_SetCurrentExtFolder(folderPath);
  std::strncpy(setName, name, sizeof setName - 1);
  std::strncpy(folder, folderPath, sizeof folder - 1);
  if (n <= 0) {
    // No entries are allocated, and a capacity of -1 keeps addEntry from storing one.
    capacity = -1;
    return;
  }
  capacity = static_cast<int16_t>(n > INT16_MAX ? INT16_MAX : n);
  entries = new SkinEntry[static_cast<size_t>(capacity)];
  qvu_SetCurrentExtFolder(folder);
  fatalOnEngineError("qv_SetCurrentExtFolder error");
  for (int32_t d = 0; d < n && d <= INT16_MAX; ++d) {
    char file[qvu_kExtFileNameMax + 1] = {};
    qvu_GetExtFileName(d, file);
    fatalOnEngineError("qvu_GetExtFileName error");
    if (!isSkinFileName(file)) continue;
    qv_StripPrefix(file);
    fatalOnEngineError("qv_StripPrefix error");
    char textureName[160];
    if (!skinTextureName(setName, file, textureName)) continue;  // could never become a texture
    if (qv_GetTextureIDFromName(textureName) != -1 || count >= capacity) continue;
    SkinEntry& e = entries[count++];
    entryName(file, e.name);
    e.filePosition = static_cast<int16_t>(d);
  }
}

Skins::Skins(int16_t room) : capacity(room) {
  if (room > 0) entries = new SkinEntry[static_cast<size_t>(room)];
}

// Frees the entry list only; textures still held stay defined, so they must be released through
// the set before it goes.
Skins::~Skins() {
  delete[] entries;
  entries = nullptr;
  count = 0;
}

int32_t Skins::findEntry(const char* name) const {
  if (name == nullptr) return -1;
  for (int32_t i = 0; i < count; ++i) {
    // Stored names are cut to 29 characters, so a longer name never matches, not even that of the
    // entry's own file.
    if (strcasecmp(entries[i].name, name) == 0) return i;
  }
  return -1;
}

int16_t Skins::acquireTexture(const char* name) {
  const int32_t i = findEntry(name);
  if (i < 0) return -1;
  SkinEntry& e = entries[i];
  ++e.references;
  // The texture may have been released elsewhere while the entry still remembers its id; then the
  // picture is loaded again. Otherwise a second caller gets the same id and only the count rises.
  if (e.texture == -1 || !qv_IsTextureActive(e.texture)) e.texture = loadTexture(i);
  return e.texture;
}

int16_t Skins::acquireSuitTexture(int32_t n) {
  char name[16];
  // Suits are counted from 0 here and in releaseSuitTexture, but the names from 1: n = 0 asks for
  // "Suit1". findSuitTexture takes the number in the name unchanged.
  suitName(n + 1, name);
  return acquireTexture(name);
}

bool Skins::releaseTexture(const char* name) {
  const int32_t i = findEntry(name);
  if (i < 0) return false;
  SkinEntry& e = entries[i];
  // From 2 the count falls to 1 and the texture stays; from 1 it falls to 0 and the texture goes.
  // Setting 0 at the end keeps a release too many from leaving the count negative.
  --e.references;
  if (e.references > 0) return true;
  if (e.texture >= 0 && qv_IsTextureActive(e.texture)) {
    qv_ReleaseTextureBitmap(e.texture);
    qv_ReleaseTexture(e.texture);
    fatalOnEngineError("Skins: qv_ReleaseTexture error");
  }
  e.texture = -1;
  e.references = 0;
  return true;
}

bool Skins::releaseSuitTexture(int32_t n) {
  char name[16];
  suitName(n + 1, name);
  return releaseTexture(name);
}

int16_t Skins::loadTexture(int32_t index) {
  if (index < 0 || index >= count) return -1;
  // The current folder is shared with the other loaders and may have changed since the set was
  // built, so it is chosen again before each load.
  qvu_SetCurrentExtFolder(folder);
  fatalOnEngineError("qv_SetCurrentExtFolder error");
  uint8_t* data = nullptr;
  int32_t length = 0;
  qvu_LoadExtFileData(entries[index].filePosition, &data, &length);
  fatalOnLoadError(data);
  char file[qvu_kExtFileNameMax + 1] = {};
  qvu_GetExtFileName(entries[index].filePosition, file);
  if (gErrorCode != 0) {
    std::free(data);
    FatalClientError("qvu_GetExtFileName error");
  }
  char textureName[160];
  // The stored position dates from the scan in the constructor, so the name now found there is
  // tested again before it is used.
  if (!isSkinFileName(file)) {
    std::free(data);
    return -1;
  }
  qv_StripPrefix(file);
  if (gErrorCode != 0) {
    std::free(data);
    FatalClientError("qv_StripPrefix error");
  }
  if (!skinTextureName(setName, file, textureName)) {
    std::free(data);
    return -1;
  }
  return defineSkinTexture(data, length, textureName, GetNewTextureFromLast);
}

bool Skins::addEntry(const char* fileName, int16_t texture) {
  if (count < capacity && entries != nullptr) {
    SkinEntry& e = entries[count++];
    entryName(fileName, e.name);
    e.texture = texture;
    e.filePosition = -1;
    e.references = 0;
    ++gSkinEntryCount;
  }
  // The result speaks of the total over all sets, not of this call: a full set adds nothing and
  // still returns true while the total is at most 250.
  return gSkinEntryCount <= 250;
}

int16_t Skins::findTexture(const char* name) const {
  const int32_t i = findEntry(name);
  // Takes no reference; -1 means either an unknown name or an entry that holds no texture.
  return i < 0 ? -1 : entries[i].texture;
}

int16_t Skins::findSuitTexture(int32_t n) const {
  char name[16];
  suitName(n, name);
  return findTexture(name);
}

// The id must be a real one: entries without a texture hold -1 and would match it.
bool Skins::releaseTextureById(int16_t texture) {
  for (int32_t i = 0; i < count; ++i) {
    if (entries[i].texture == texture) return releaseTexture(entries[i].name);
  }
  return false;
}

void ApplySkinTexture(qv_Shape* shape, const char* name, int32_t suit, int16_t alpha) {
  if (teamSkinsRule() || gSingleSkinSet == nullptr) return;
  int16_t texture = -1;
  const bool named = name != nullptr && name[0] != '\0';
  if (named) texture = gSingleSkinSet->acquireTexture(name);
  if (!named || texture == -1) {
    if (gDefaultSkinSet == nullptr) return;
    texture = gDefaultSkinSet->acquireSuitTexture(suit);
    if (texture == -1) return;
  }
  // The reference is already taken at this point, so a call with an empty shape still needs its
  // ReleaseSkinTexture.
  if (shape == nullptr || shape->prims == nullptr || shape->prims[0] == kPrimStreamEnd) return;
  const int32_t material = qv_InsertCompositeMaterial(qv_GetPrimMaterial(shape->prims) & 0x00FFFFFF, texture);
  if (alpha < 255) {
    // The low 24 bits hold the material number and the top byte the opposite of alpha: alpha 200
    // gives 55, hex 37, so material 5 becomes 0x37000005.
    const uint32_t top = static_cast<uint32_t>(255 - alpha) & 0xFFu;
    qv_SetShapeMaterial(shape, static_cast<int32_t>((static_cast<uint32_t>(material) & 0x00FFFFFFu) | (top << 24)));
  } else {
    qv_SetShapeMaterial(shape, material);
  }
}

void ReleaseSkinTexture(const char* name, int32_t suit) {
  if (teamSkinsRule() || gSingleSkinSet == nullptr) return;
  const bool named = name != nullptr && name[0] != '\0';
  if (named && gSingleSkinSet->releaseTexture(name)) return;
  if (gDefaultSkinSet != nullptr) gDefaultSkinSet->releaseSuitTexture(suit);
}

void ExchangeShapeTexture(qv_Shape* shape, int16_t oldTexture, int16_t newTexture, int16_t colour) {
  QV_TRACE("ExchangeShapeTexture");
  if (shape == nullptr) {
    qv_Error(qv_NILPointerInParameter);
    return;
  }
  if (shape->prims == nullptr) {
    qv_Error(qv_MissingPrimsPtr);
    return;
  }
  const bool cardKind9 = gOGLCardClass == qv_kCardSavage2000;
  int32_t firstComposite = -1;
  for (qv_Prim* p = shape->prims; *p != kPrimStreamEnd;) {
    const int32_t material = qv_GetPrimMaterial(p);
    qv_MaterialInfo info{};
    qv_GetMaterialInfo(material & 0x00FFFFFF, &info);
    const int16_t texture = info.texture;
    // Below 255 each primitive keeps its own texture, and the colour goes into the top byte as it
    // is, not inverted as in ApplySkinTexture: 200 becomes 0xC8.
    if (colour < 255) {
      const int32_t m = qv_InsertCompositeMaterial(10, texture);
      qv_SetPrimMaterial(p, static_cast<int32_t>((static_cast<uint32_t>(m) & 0x00FFFFFFu) |
                                                 ((static_cast<uint32_t>(colour) & 0xFFu) << 24)));
    } else if (cardKind9) {
      qv_SetPrimMaterial(p, qv_InsertCompositeMaterial(1, texture == oldTexture ? newTexture : texture));
    } else if (texture == oldTexture) {
      // The composite made for the first match serves all later matches, so they take on the first
      // one's base material.
      if (firstComposite == -1) firstComposite = qv_InsertCompositeMaterial(material & 0x00FFFFFF, newTexture);
      qv_SetPrimMaterial(p, firstComposite);
    }
    qv_NextPrim(&p);
  }
  shape->flags |= kShapeChanged;
}

void ExchangeSledTextures(SledBodyModel* model, int32_t view, int16_t oldTexture, int16_t newTexture,
                          int16_t colour) {
  if (model == nullptr) return;
  for (int32_t part = 0; part < kSledParts; ++part) {
    qv_Instance* instance = model->partInstance(gSledModelNumber, view, part);
    if (instance == nullptr) continue;
    // Part 1 gets 40 less, so 255 becomes 215. That is below 255, and this part takes the top-byte
    // branch of ExchangeShapeTexture even when the others exchange their texture.
    ExchangeShapeTexture(instance->shape, oldTexture, newTexture,
                         static_cast<int16_t>(part == 1 ? colour - 40 : colour));
  }
}

Skins* LoadSkinFolder(const char* name, const char* folderPath) {
  platform::createFolder(folderPath);
  qvu_AddMergedFile(qvu_kExtStreamOSFolders, folderPath);
  fatalOnEngineError("qvu_AddMergedFile error");
  const int32_t n = qvu_SetCurrentExtFolder(folderPath);
  fatalOnEngineError("qv_SetCurrentExtFolder error");
  Skins* set = new Skins(static_cast<int16_t>(n > INT16_MAX ? INT16_MAX : n));
  std::strncpy(set->setName, name, sizeof set->setName - 1);
  std::strncpy(set->folder, folderPath, sizeof set->folder - 1);
  int16_t highest = -1;
  for (int32_t d = 0; d < n; ++d) {
    char file[qvu_kExtFileNameMax + 1] = {};
    qvu_GetExtFileName(d, file);
    fatalOnEngineError("qvu_GetExtFileName error");
    if (!isSkinFileName(file)) continue;
    char textureName[160];
    if (!skinTextureName(set->setName, file, textureName)) continue;
    uint8_t* data = nullptr;
    int32_t length = 0;
    qvu_LoadExtFileData(d, &data, &length);
    fatalOnLoadError(data);
    const int16_t id = defineSkinTexture(data, length, textureName, newTextureFromTable);
    // A picture that is refused is left out, and the rest of the folder still loads.
    if (id < 0) continue;
    set->addEntry(file, id);
    if (id > highest) highest = id;
  }
  if (highest >= 0) {
    gFirstLevelTextureId = highest;
    gHighestCommonTextureId = static_cast<int16_t>(highest + 1);
  }
  // The caller owns the set; neither global pointer is set here.
  return set;
}

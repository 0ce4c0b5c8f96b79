// Skins: the pictures players drop into the skin folders, worn by riders and sleds.
//
// A skin set (`Skins`) lists the skin pictures of one folder: every ".jpg" file that is not a ".a.jpg"
// or ".s.jpg" companion, named by its file name without numeric prefix and extension (a player name,
// or Suit1 to Suit8). A skin's texture ("Skin-" + set name + "-" + file name) is loaded on its first
// acquire and released when its last user releases it. A name only selects an entry; the picture is
// always opened by the entry's position in the set's own folder.
//
// Two sets exist while the game runs: gSingleSkinSet (".\Skins\Single", the players' own skins) and
// gDefaultSkinSet (".\Skins\Default", the suits). ApplySkinTexture puts a rider skin on a shape (the
// player's own, else the numbered suit) and ReleaseSkinTexture takes it off again;
// ExchangeShapeTexture swaps one texture for another in a shape's primitives, ExchangeSledTextures in
// the eleven parts of a sled view.
#pragma once

#include <cstdint>

struct qv_Shape;
class SledBodyModel;

struct SkinEntry {
  char name[30] = {};       // at most 29 characters
  int16_t texture = -1;     // while loaded
  int16_t filePosition = -1;
  int16_t references = 0;
};

class Skins {
 public:
  // The set of a folder (created when missing); no texture is loaded yet.
  Skins(const char* setName, const char* folder);
  // An empty set with room for `capacity` entries; no name or folder.
  explicit Skins(int16_t capacity);
  virtual ~Skins();
  Skins(const Skins&) = delete;
  Skins& operator=(const Skins&) = delete;

  // The entry's texture (loaded when needed), one reference more; -1 when no entry has the name
  // (letter case ignored) or its picture cannot become a texture.
  int16_t acquireTexture(const char* name);
  // acquireTexture("Suit<n + 1>").
  int16_t acquireSuitTexture(int32_t n);
  // One reference less; at none the texture is released. False when no entry has the name.
  bool releaseTexture(const char* name);
  bool releaseSuitTexture(int32_t n);
  // The texture of the entry's picture, newly defined; -1 when the file is not a skin picture, cannot
  // be reduced to 8 bits or its texture name is taken.
  int16_t loadTexture(int32_t index);

  // Appends an entry (name cut at its last '.') while there is room; counts it in gSkinEntryCount and
  // answers whether that count is at most 250.
  bool addEntry(const char* fileName, int16_t texture);
  // The entry's texture without taking a reference; -1 when none.
  int16_t findTexture(const char* name) const;
  // findTexture("Suit<n>").
  int16_t findSuitTexture(int32_t n) const;
  // releaseTexture for the first entry holding the texture; false when none does.
  bool releaseTextureById(int16_t texture);

  // The entry of that name (letter case ignored), -1 when none.
  int32_t findEntry(const char* name) const;

  SkinEntry* entries = nullptr;
  int16_t count = 0;
  int16_t capacity = 0;  // -1 for a set built from an empty folder
  char setName[20] = {};
  char folder[60] = {};
};

extern int16_t gSkinEntryCount;
extern Skins* gSingleSkinSet;
extern Skins* gDefaultSkinSet;

// The rider skin on every primitive of the shape: the player's own skin of `name` in the single set,
// else suit `suit` + 1 of the default set, as the composite of the shape's first material with that
// texture; below 255 the alpha's complement goes into the material's top byte. Nothing when team
// skins rule or the sets do not exist.
void ApplySkinTexture(qv_Shape* shape, const char* name, int32_t suit, int16_t alpha);
// Releases what ApplySkinTexture with the same arguments acquired.
void ReleaseSkinTexture(const char* name, int32_t suit);
// Swaps texture `oldTexture` for `newTexture` in the shape's primitives (see the source). Engine errors
// 106 (no shape) and 211 (no primitives).
void ExchangeShapeTexture(qv_Shape* shape, int16_t oldTexture, int16_t newTexture, int16_t colour);
// ExchangeShapeTexture on the eleven parts of the view in the model's list of gSledModelNumber (part 1
// with colour - 40).
void ExchangeSledTextures(SledBodyModel* model, int32_t view, int16_t oldTexture, int16_t newTexture,
                          int16_t colour);

// Registers a folder as a skin folder and defines all its skin pictures at once as textures
// "Skin-" + set name + "-" + file name, each an entry of the returned set; afterwards the level
// textures start above the highest of them (gFirstLevelTextureId) and gHighestCommonTextureId is one
// above that.
Skins* LoadSkinFolder(const char* setName, const char* folder);

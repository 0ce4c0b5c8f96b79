// The material table: a primitive names a material, which gives the colours used for lighting, the
// texture drawn on it and an optional environment map. gMaterialTab is allocated by the engine start
// with the preferences' maxMaterials slots. Composite materials are copies of a material with another
// texture, shared when the same combination is asked for again.
//
// Every operation reports 100 when the engine is not started (except where noted), 700 with the id
// for an id outside the table and 701 with the id for an unused slot; a failing operation returns
// false, 0 or -1 at once.
//
// Material ids are 32-bit here: the game's table has 60000 slots, more than a signed 16-bit id holds.
#pragma once

#include <cstdint>

struct qv_Material {
  uint8_t inUse;
  uint8_t textured;     // textured form (also with texture -1) and composites; clear for colour materials
  uint8_t nameLength;
  char name[32];
  uint8_t emission[4];  // red, green, blue, alpha; 255 x 4 after reset
  uint8_t ambient[4];
  uint8_t diffuse[4];
  uint8_t specular[4];
  int16_t emissionAlpha;   // emission alpha scaled to 0..256 (a x 256 / 255)
  int32_t baseMaterial;    // its own id, or the id a composite was made from
  int16_t texture;         // -1 none
  int16_t envMapTexture;   // -1 none, -2 a mode without a texture of its own
  int16_t envMapMode;      // 100 none, 101 spherical, 102 reflection, 103 facing, 104 identity
  uint8_t unlit;           // ambient, diffuse and specular all black
  uint8_t hasAmbient;
  uint8_t hasDiffuse;
  uint8_t hasSpecular;
  uint8_t alpha;           // emission alpha below 255 or an alpha texture
};

enum : uint8_t {
  qv_kMatInfoHasEnvMap = 1,   // environment texture 0 or above and mode not 100
  qv_kMatInfoInUse = 2,
  qv_kMatInfoTextured = 4,
};

// A material read or written as a whole.
struct qv_MaterialInfo {
  const char* name;
  uint8_t ambient[4];
  uint8_t emission[4];
  uint8_t diffuse[4];
  uint8_t specular[4];
  int32_t baseMaterial;
  int16_t envMapMode;
  int16_t texture;
  int16_t envMapTexture;
  uint8_t flags;  // qv_kMatInfo*
};

extern qv_Material* gMaterialTab;
// The highest material id claimed so far, -1 none (the pipeline loops up to it).
extern int32_t gHighestMaterialID;

// The number of slots (the preferences' maxMaterials while the engine runs), 0 before.
int32_t qv_GetMaterialCount();

// Called by the engine start once gMaterialTab holds `count` slots: resets every slot (unused). The
// statistics' lastUsedMaterial is the highest in-use id met by qv_InitMaterial_LL.
void qv_InitMaterialTab(int32_t count);
// Called by the engine stop before the table's memory goes.
void qv_ExitMaterialTab();

void qv_InitMaterials();
void qv_ExitMaterials();
// Resets slot id (its in-use byte kept).
void qv_InitMaterial_LL(int32_t id);
// Claims slot id: 702 with the id when in use.
bool qv_NewMaterial(int32_t id);
// Claims the lowest unused slot; 700 with the material count when none is free (result -1).
int32_t qv_GetNewMaterial();
bool qv_ReleaseMaterial(int32_t id);
void qv_ReleaseAllMaterials();

// Colours are four bytes red, green, blue, alpha. 106 for a null colour.
bool qv_DefineColorMaterial(int32_t id, const uint8_t* emission, const uint8_t* ambient, const uint8_t* diffuse,
                            const uint8_t* specular, const char* name);
// Textured form; texture -1 allowed, 800 with the texture when it is outside the texture table.
bool qv_DefineMaterial(int32_t id, int16_t texture, const uint8_t* emission, const uint8_t* ambient,
                       const uint8_t* diffuse, const uint8_t* specular, const char* name);
// Stores a name without its extension; null clears it; 709 when longer than 31.
bool CopyMatName(int32_t id, const char* name);
// Texture -1 or a texture in use (800, 801).
bool qv_SetMaterialTexture(int32_t id, int16_t texture);
int16_t qv_GetMaterialTexture(int32_t id);
bool qv_SetMaterialEmission(int32_t id, const uint8_t* colour);
// False with only the in-use bit for an unused slot.
bool qv_GetMaterialInfo(int32_t id, qv_MaterialInfo* info);
// The environment texture comes from the record when bit 0 is set and the mode is not 100, else -1.
bool qv_SetMaterialInfo(int32_t id, const qv_MaterialInfo* info);
// Each colour = the colour's red, green, blue times its percentage / 100 (limited to 255), alpha 255.
// 700 and 701 without parameter; the derived values are not recomputed.
bool qv_SetMaterialColors(int32_t id, const uint8_t* colour, int32_t emissionPercent, int32_t ambientPercent,
                          int32_t diffusePercent, int32_t specularPercent);
bool qv_CopyMaterial(int32_t from, int32_t to);
// A copy of material id with the texture in the lowest free slot; -1 when a step fails.
int32_t qv_GenerateCompositeMaterial(int32_t id, int16_t texture);
// The material for id drawn with texture: an existing one (searched from the highest claimed id
// down) with that texture and the same colours and environment map, else a new composite.
int32_t qv_InsertCompositeMaterial(int32_t id, int16_t texture);
void qv_ColorToInts(const uint16_t* colour, int32_t* out);
// Recomputes the derived values (emission alpha, unlit, has-flags, alpha) of a slot.
void qv_UpdateMaterialFlags(int32_t id);

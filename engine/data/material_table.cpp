// The material table and composite materials.
#include "engine/data/material_table.h"

#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/strings.h"
#include "engine/data/texture_table.h"
#include "engine/data/materials_text.h"
#include "engine/base/statistics.h"

// Keeps materials in a flat table indexed by id, and builds composite materials, which join an
// existing material's colours with a texture. A slot is claimed first and then defined, read,
// copied or released through its id; releasing it only clears its mark. The setters write the raw
// colours and texture numbers, from which qv_UpdateMaterialFlags derives the lighting and
// transparency fields. The table pointer must be set before the slots are initialised, since
// without it no id is valid. Composites are searched for before a new one is made, so equal
// requests can share a slot.
qv_Material* gMaterialTab = nullptr;
// An upper bound for the ids in use, -1 when there are none. Releasing a single slot does not
// lower it, so a scan that starts here must still test inUse.
int32_t gHighestMaterialID = -1;

namespace {

int32_t gMaterialCount = 0;

// A missing table makes every id invalid, so code that has passed this test may index gMaterialTab
// without a null check of its own.
bool validId(int32_t id) { return gMaterialTab && id >= 0 && id < gMaterialCount; }

// The range is tested before inUse, because reading the mark of an id outside the table would
// touch foreign memory.
bool checkSlot(int32_t id) {
  if (!validId(id)) return qv_ErrorInt(qv_MaterialOverflow, id);
  if (!gMaterialTab[id].inUse) return qv_ErrorInt(qv_MaterialNotActive, id);
  return true;
}

// Alpha is ignored: 0, 0, 0, 255 counts as no colour.
bool anyRGB(const uint8_t* colour) { return colour[0] || colour[1] || colour[2]; }

void setColour(uint8_t* to, const uint8_t* from) { std::memcpy(to, from, 4); }

// Compares alpha as well, so two colours that differ only in their fourth byte are not the same.
bool sameColour(const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, 4) == 0; }

}  // namespace

int32_t qv_GetMaterialCount() { return gMaterialTab ? gMaterialCount : 0; }

// A negative count becomes 0. The storage behind gMaterialTab must already hold `count` records,
// since they are cleared here and then reset one by one.
void qv_InitMaterialTab(int32_t count) {
  gMaterialCount = count > 0 ? count : 0;
  if (gMaterialTab) std::memset(gMaterialTab, 0, sizeof(qv_Material) * static_cast<size_t>(gMaterialCount));
  qv_InitMaterials();
}

// Only forgets the table; its memory is not freed here.
void qv_ExitMaterialTab() {
  gMaterialTab = nullptr;
  gMaterialCount = 0;
  gHighestMaterialID = -1;
}

void qv_InitMaterials() {
  QV_TRACE("qv_InitMaterials");
  for (int32_t id = 0; id < qv_GetMaterialCount(); ++id) {
    // Cleared before the reset, because qv_InitMaterial_LL preserves the mark and enters slots in
    // use in the statistics.
    gMaterialTab[id].inUse = 0;
    qv_InitMaterial_LL(id);
  }
  gHighestMaterialID = -1;
}

void qv_ExitMaterials() { QV_TRACE("qv_ExitMaterials"); }

// Resets a slot to white opaque emission with no texture and no environment map, but keeps its
// inUse mark, so it serves both free slots and freshly claimed ones.
void qv_InitMaterial_LL(int32_t id) {
  QV_TRACE("qv_InitMaterial_LL");
  if (!validId(id)) {
    qv_ErrorInt(qv_MaterialOverflow, id);
    return;
  }
  qv_Material& m = gMaterialTab[id];
  if (m.inUse && id > qv_Statistics.lastUsedMaterial) qv_Statistics.lastUsedMaterial = id;
  const uint8_t inUse = m.inUse;
  m = qv_Material{};
  m.inUse = inUse;
  // A material that is not a composite names itself as its base; a composite holds the id it was
  // made from.
  m.baseMaterial = id;
  std::memset(m.emission, 255, 4);
  m.texture = -1;
  m.envMapTexture = -1;
  m.envMapMode = qv_EnvMapNone;
  qv_UpdateMaterialFlags(id);
}

bool qv_NewMaterial(int32_t id) {
  QV_BEGIN("qv_NewMaterial", false);
  if (!validId(id)) return qv_ErrorInt(qv_MaterialOverflow, id);
  if (gMaterialTab[id].inUse) return qv_ErrorInt(qv_MaterialAlreadyUsed, id);
  // Set before the reset, so that qv_InitMaterial_LL counts this id in lastUsedMaterial.
  gMaterialTab[id].inUse = 1;
  if (id > gHighestMaterialID) gHighestMaterialID = id;
  QV_CALL(qv_InitMaterial_LL(id), false);
  return true;
}

// Takes the lowest free id: with 0, 1 and 3 in use it returns 2. A missing table ends the loop at
// once and is reported like a full one.
int32_t qv_GetNewMaterial() {
  QV_BEGIN("qv_GetNewMaterial", -1);
  for (int32_t id = 0; id < gMaterialCount && gMaterialTab; ++id) {
    if (!gMaterialTab[id].inUse) {
      QV_CALL(qv_NewMaterial(id), -1);
      return id;
    }
  }
  qv_ErrorInt(qv_MaterialOverflow, gMaterialCount);
  return -1;
}

// The record's contents stay until qv_NewMaterial resets the slot for its next use.
bool qv_ReleaseMaterial(int32_t id) {
  QV_BEGIN("qv_ReleaseMaterial", false);
  if (!checkSlot(id)) return false;
  gMaterialTab[id].inUse = 0;
  return true;
}

void qv_ReleaseAllMaterials() {
  QV_BEGIN("qv_ReleaseAllMaterials", );
  for (int32_t id = 0; id < gMaterialCount; ++id) gMaterialTab[id].inUse = 0;
  gHighestMaterialID = -1;
}

// Works on a local copy, so stripping the extension leaves the caller's string alone. The length
// limit applies to the stripped name, and a name that fails it leaves the old one in place. A null
// name clears it.
bool CopyMatName(int32_t id, const char* name) {
  QV_TRACE("CopyMatName");
  if (!validId(id)) return qv_ErrorInt(qv_MaterialOverflow, id);
  qv_Material& m = gMaterialTab[id];
  if (!name) {
    m.name[0] = 0;
    m.nameLength = 0;
    return true;
  }
  char buffer[96];
  int length = 0;
  while (length < 95 && name[length]) {
    buffer[length] = name[length];
    ++length;
  }
  buffer[length] = 0;
  int16_t stripped = qv_StripExtension(buffer);
  if (gErrorCode != 0) return false;
  if (stripped > qv_kTextureNameMax) return qv_ErrorInt(qv_TextureOrMaterialNameOverflow, stripped);
  std::memcpy(m.name, buffer, static_cast<size_t>(stripped));
  m.name[stripped] = 0;
  m.nameLength = static_cast<uint8_t>(stripped);
  return true;
}

namespace {

bool defineMaterial(int32_t id, bool textured, int16_t texture, const uint8_t* emission, const uint8_t* ambient,
                    const uint8_t* diffuse, const uint8_t* specular, const char* name) {
  if (!checkSlot(id)) return false;
  QV_REQUIRE_PTRS(false, emission, ambient, diffuse, specular);
  // -1 is accepted as no texture yet. Only the range is checked here, whereas
  // qv_SetMaterialTexture also demands that the texture is active.
  if (textured && texture != -1 && (texture < 0 || texture >= qv_GetTextureCount())) {
    return qv_ErrorInt(qv_TextureOverflow, texture);
  }
  qv_Material& m = gMaterialTab[id];
  m.textured = textured ? 1 : 0;
  m.baseMaterial = id;
  m.texture = textured ? texture : -1;
  setColour(m.emission, emission);
  setColour(m.ambient, ambient);
  setColour(m.diffuse, diffuse);
  setColour(m.specular, specular);
  QV_CALL(CopyMatName(id, name), false);
  qv_UpdateMaterialFlags(id);
  return true;
}

}  // namespace

bool qv_DefineColorMaterial(int32_t id, const uint8_t* emission, const uint8_t* ambient, const uint8_t* diffuse,
                            const uint8_t* specular, const char* name) {
  QV_BEGIN("qv_DefineColorMaterial", false);
  return defineMaterial(id, false, -1, emission, ambient, diffuse, specular, name);
}

bool qv_DefineMaterial(int32_t id, int16_t texture, const uint8_t* emission, const uint8_t* ambient,
                       const uint8_t* diffuse, const uint8_t* specular, const char* name) {
  QV_BEGIN("qv_DefineMaterial", false);
  return defineMaterial(id, true, texture, emission, ambient, diffuse, specular, name);
}

bool qv_SetMaterialTexture(int32_t id, int16_t texture) {
  QV_BEGIN("qv_SetMaterialTexture", false);
  if (!checkSlot(id)) return false;
  if (texture != -1) {
    if (texture < 0 || texture >= qv_GetTextureCount()) return qv_ErrorInt(qv_TextureOverflow, texture);
    if (!gTextureTab[texture].inUse) return qv_ErrorInt(qv_TextureNotActive, texture);
  }
  gMaterialTab[id].texture = texture;
  // The material's alpha mark depends on its texture, so it must be derived again after the
  // change.
  qv_UpdateMaterialFlags(id);
  return true;
}

int16_t qv_GetMaterialTexture(int32_t id) {
  QV_BEGIN("qv_GetMaterialTexture", -1);
  if (!checkSlot(id)) return -1;
  return gMaterialTab[id].texture;
}

bool qv_SetMaterialEmission(int32_t id, const uint8_t* colour) {
  QV_BEGIN("qv_SetMaterialEmission", false);
  QV_REQUIRE_PTRS(false, colour);
  if (!checkSlot(id)) return false;
  setColour(gMaterialTab[id].emission, colour);
  qv_UpdateMaterialFlags(id);
  return true;
}

bool qv_GetMaterialInfo(int32_t id, qv_MaterialInfo* info) {
  QV_BEGIN("qv_GetMaterialInfo", false);
  QV_REQUIRE_PTRS(false, info);
  if (!validId(id)) return qv_ErrorInt(qv_MaterialOverflow, id);
  const qv_Material& m = gMaterialTab[id];
  if (!m.inUse) {
    // A free slot gives false without raising an error, and of the record only the flags are
    // written.
    info->flags = 0;
    return false;
  }
  // Points into the table rather than at a copy, so the text changes when the slot is renamed or
  // reset.
  info->name = m.name;
  setColour(info->ambient, m.ambient);
  setColour(info->emission, m.emission);
  setColour(info->diffuse, m.diffuse);
  setColour(info->specular, m.specular);
  info->baseMaterial = m.baseMaterial;
  info->envMapMode = m.envMapMode;
  info->texture = m.texture;
  info->envMapTexture = m.envMapTexture;
  info->flags = qv_kMatInfoInUse;
  if (m.textured) info->flags |= qv_kMatInfoTextured;
  if (m.envMapTexture >= 0 && m.envMapMode != qv_EnvMapNone) info->flags |= qv_kMatInfoHasEnvMap;
  return true;
}

bool qv_SetMaterialInfo(int32_t id, const qv_MaterialInfo* info) {
  QV_BEGIN("qv_SetMaterialInfo", false);
  QV_REQUIRE_PTRS(false, info);
  if (!checkSlot(id)) return false;
  qv_Material& m = gMaterialTab[id];
  m.textured = (info->flags & qv_kMatInfoTextured) ? 1 : 0;
  m.baseMaterial = info->baseMaterial;
  setColour(m.ambient, info->ambient);
  setColour(m.emission, info->emission);
  setColour(m.diffuse, info->diffuse);
  setColour(m.specular, info->specular);
  m.texture = info->texture;
  m.envMapMode = info->envMapMode;
  // The environment texture is kept only when the flag and the mode agree; otherwise it becomes
  // -1.
  m.envMapTexture =
      ((info->flags & qv_kMatInfoHasEnvMap) && info->envMapMode != qv_EnvMapNone) ? info->envMapTexture : -1;
  // The record's name may be this slot's own name.
  char name[32];
  std::strncpy(name, info->name ? info->name : "", sizeof name - 1);
  // strncpy writes no terminator when the source has 31 or more characters.
  name[sizeof name - 1] = 0;
  QV_CALL(CopyMatName(id, info->name ? name : nullptr), false);
  qv_UpdateMaterialFlags(id);
  return true;
}

bool qv_SetMaterialColors(int32_t id, const uint8_t* colour, int32_t emissionPercent, int32_t ambientPercent,
                          int32_t diffusePercent, int32_t specularPercent) {
  QV_BEGIN("qv_SetMaterialColors", false);
  QV_REQUIRE_PTRS(false, colour);
  if (!validId(id)) return qv_Error(qv_MaterialOverflow);
  if (!gMaterialTab[id].inUse) return qv_Error(qv_MaterialNotActive);
  qv_Material& m = gMaterialTab[id];
  auto scale = [&](uint8_t* out, int32_t percent) {
    for (int i = 0; i < 3; ++i) {
      // Integer percentage, cut to a byte: 200 at 50 percent gives 100, 200 at 150 percent gives
      // 300 and is stored as 255, and a negative result becomes 0.
      int32_t v = colour[i] * percent / 100;
      out[i] = static_cast<uint8_t>(v > 255 ? 255 : (v < 0 ? 0 : v));
    }
    out[3] = 255;
  };
  scale(m.emission, emissionPercent);
  scale(m.ambient, ambientPercent);
  scale(m.diffuse, diffusePercent);
  scale(m.specular, specularPercent);
  return true;
}

// Copies the whole record, including name, baseMaterial and the inUse mark, so a free target
// becomes active without qv_NewMaterial. A target already in use is overwritten.
bool qv_CopyMaterial(int32_t from, int32_t to) {
  QV_BEGIN("qv_CopyMaterial", false);
  if (!checkSlot(from)) return false;
  if (!validId(to)) return qv_ErrorInt(qv_MaterialOverflow, to);
  gMaterialTab[to] = gMaterialTab[from];
  if (gMaterialTab[to].inUse && to > gHighestMaterialID) gHighestMaterialID = to;
  return true;
}

int32_t qv_GenerateCompositeMaterial(int32_t id, int16_t texture) {
  QV_BEGIN("qv_GenerateCompositeMaterial", -1);
  qv_MaterialInfo info{};
  // An inactive id ends here with -1 and no error code, as qv_GetMaterialInfo reports none for a
  // free slot.
  if (!qv_GetMaterialInfo(id, &info) || gErrorCode != 0) return -1;
  info.flags |= qv_kMatInfoTextured;
  info.baseMaterial = id;
  info.texture = texture;
  // info.name still points at the base's name, which stays valid because claiming a slot resets
  // only that free slot. The composite thus inherits the name.
  int32_t composite = qv_GetNewMaterial();
  if (composite < 0 || gErrorCode != 0) return -1;
  if (!qv_SetMaterialInfo(composite, &info) || gErrorCode != 0) return -1;
  // The record carries an environment texture only when it is a real one; a composite keeps its
  // base's -2 as well, so that it equals its base in everything but the texture and is found again.
  gMaterialTab[composite].envMapTexture = gMaterialTab[id].envMapTexture;
  return composite;
}

int32_t qv_InsertCompositeMaterial(int32_t id, int16_t texture) {
  QV_BEGIN("qv_InsertCompositeMaterial", -1);
  if (!checkSlot(id)) return -1;
  const qv_Material& base = gMaterialTab[id];
  if (base.textured && qv_HeavyCheck && !qv_ErrorRecoverableInt(qv_ShouldntInsertFromCompositeMaterial, id)) return 0;
  const int32_t highest = gHighestMaterialID < gMaterialCount ? gHighestMaterialID : gMaterialCount - 1;
  for (int32_t candidate = highest; candidate >= 0; --candidate) {
    const qv_Material& m = gMaterialTab[candidate];
    // Name and baseMaterial are not compared, so bases that look alike share composites: if
    // materials 2 and 5 have equal colours and environment settings, asking for 5 with texture 7
    // can return the composite made for 2.
    if (m.inUse && m.textured && m.texture == texture && m.envMapMode == base.envMapMode &&
        m.envMapTexture == base.envMapTexture && sameColour(m.emission, base.emission) &&
        sameColour(m.ambient, base.ambient) && sameColour(m.diffuse, base.diffuse) &&
        sameColour(m.specular, base.specular)) {
      return candidate;
    }
  }
  return qv_GenerateCompositeMaterial(id, texture);
}

// Widens the four values without scaling: 65535 stays 65535.
void qv_ColorToInts(const uint16_t* colour, int32_t* out) {
  QV_TRACE("qv_ColorToInts");
  QV_REQUIRE_PTRS(, colour, out);
  for (int i = 0; i < 4; ++i) out[i] = colour[i];
}

void qv_UpdateMaterialFlags(int32_t id) {
  if (!validId(id)) return;
  qv_Material& m = gMaterialTab[id];
  m.hasAmbient = anyRGB(m.ambient) ? 1 : 0;
  m.hasDiffuse = anyRGB(m.diffuse) ? 1 : 0;
  m.hasSpecular = anyRGB(m.specular) ? 1 : 0;
  // Emission does not count: a material is unlit when its ambient, diffuse and specular are all
  // black, whatever it emits.
  m.unlit = (m.hasAmbient || m.hasDiffuse || m.hasSpecular) ? 0 : 1;
  // Maps 0..255 to 0..256, so that full opacity is exactly 256: 255 gives 256, 128 gives 128 and 0
  // gives 0.
  m.emissionAlpha = static_cast<int16_t>(m.emission[3] * 256 / 255);
  if (m.envMapMode == qv_EnvMapNone) m.envMapTexture = -1;
  m.alpha = m.emission[3] != 255 ? 1 : 0;
  // A texture with alpha makes even an opaque colour transparent. The range test comes first
  // because -1 stands for no texture and must not be used as an index.
  if (m.texture >= 0 && m.texture < qv_GetTextureCount() && gTextureTab[m.texture].alpha) m.alpha = 1;
}

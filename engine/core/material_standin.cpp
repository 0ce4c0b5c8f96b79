// TEMPORARY STAND-IN for the few material- and texture-table operations that shapes call, until the
// texture and material tables land: their real definitions replace these weak ones at link time;
// then this file goes. Materials are ids with a texture; a texture is in use once claimed.
#include <map>
#include <set>

#include "engine/core/errors.h"
#include "engine/core/material_table.h"
#include "engine/core/prefs.h"
#include "engine/core/texture_table.h"

namespace {

std::map<int32_t, int16_t>& materials() {
  static std::map<int32_t, int16_t> table;
  return table;
}
std::set<int16_t>& textures() {
  static std::set<int16_t> table;
  return table;
}

}  // namespace

__attribute__((weak)) bool qv_NewMaterial(int32_t id) {
  if (id < 0 || id >= qv_AppPrefs.maxMaterials) return qv_ErrorInt(qv_MaterialOverflow, id);
  if (materials().count(id)) return qv_ErrorInt(qv_MaterialAlreadyUsed, id);
  materials()[id] = -1;
  return true;
}

__attribute__((weak)) bool qv_DefineMaterial(int32_t id, int16_t texture, const uint8_t*, const uint8_t*,
                                             const uint8_t*, const uint8_t*, const char*) {
  if (!materials().count(id)) return qv_ErrorInt(qv_MaterialNotActive, id);
  materials()[id] = texture;
  return true;
}

__attribute__((weak)) int16_t qv_GetMaterialTexture(int32_t id) {
  if (id < 0 || id >= qv_AppPrefs.maxMaterials) return qv_ErrorInt(qv_MaterialOverflow, id), -1;
  auto it = materials().find(id);
  if (it == materials().end()) return qv_ErrorInt(qv_MaterialNotActive, id), -1;
  return it->second;
}

__attribute__((weak)) void qv_ReleaseAllMaterials() { materials().clear(); }

__attribute__((weak)) bool qv_NewTexture(int16_t id) {
  if (id < 0 || id >= qv_AppPrefs.maxTextures) return qv_ErrorInt(qv_TextureOverflow, id);
  textures().insert(id);
  return true;
}

__attribute__((weak)) bool qv_IsTextureActive(int16_t id) { return textures().count(id) != 0; }

__attribute__((weak)) bool qv_ReleaseAllTextures() {
  textures().clear();
  return true;
}

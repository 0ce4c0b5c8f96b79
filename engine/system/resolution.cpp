/*
 * Searches and extends lists of video modes that end at an entry of width 0, which is why the
 * searches take no count. The default choice walks an ordered rule table and asks for existence
 * before asking for an index, because the index search answers 0 both for a match at entry 0 and
 * for no match. The OpenGL builder fills a grown copy and hands it to the caller only when it is
 * complete.
 */
#include "engine/system/resolution.h"

#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/base/strings.h"
#include "engine/opengl/opengl_setup.h"

namespace {

bool sameMode(const qvu_VideoMode& mode, int32_t width, int32_t height, int32_t depth, int32_t driver) {
  return mode.width == width && mode.height == height && mode.depth == depth && mode.driver == driver;
}

}  // namespace

bool qvu_HasResolution(const qvu_VideoMode* list, int32_t width, int32_t height, int32_t depth, int32_t driver) {
  QV_TRACE("qvu_HasResolution");
  QV_REQUIRE_PTRS(false, list);
  if (driver != qv_kRendererSoftware) depth = 16;
  for (const qvu_VideoMode* mode = list; mode->width != 0; ++mode) {
    if (sameMode(*mode, width, height, depth, driver)) return true;
  }
  return false;
}

int32_t qvu_FindResolution(const qvu_VideoMode* list, int32_t width, int32_t height, int32_t depth, int32_t driver) {
  QV_TRACE("qvu_FindResolution");
  QV_REQUIRE_PTRS(0, list);
  // Only 8 is raised here, unlike in qvu_HasResolution: a depth of 32 asked of OpenGL can find its
  // 32-bit entry, where the other function would look for 16.
  if (driver != qv_kRendererSoftware && depth == 8) depth = 16;
  for (int32_t i = 0; list[i].width != 0; ++i) {
    if (sameMode(list[i], width, height, depth, driver)) return i;
  }
  // The second pass drops the size and settles for the first mode of the right depth and driver.
  for (int32_t i = 0; list[i].width != 0; ++i) {
    if (list[i].depth == depth && list[i].driver == driver) return i;
  }
  return 0;
}

int16_t qvu_ChooseDefaultResolution(const qvu_VideoMode* list, uint8_t flags) {
  QV_TRACE("qvu_ChooseDefaultResolution");
  QV_REQUIRE_PTRS(0, list);
  const struct {
    uint8_t flag;  // 0: always tried
    int16_t depth;
    int16_t driver;
  } rules[] = {
      {qvu_kChooseGlide, 16, qv_kRendererGlide},
      {qvu_kChooseOpenGL, 16, qv_kRendererOpenGL},
      {qvu_kChooseDirect3D, 16, qv_kRendererDirect3D},
      {0, 16, qv_kRendererSoftware},
      {0, 8, qv_kRendererSoftware},
  };
  for (const auto& rule : rules) {
    if (rule.flag != 0 && (flags & rule.flag) == 0) continue;
    if (qvu_HasResolution(list, 640, 480, rule.depth, rule.driver)) {
      return static_cast<int16_t>(qvu_FindResolution(list, 640, 480, rule.depth, rule.driver));
    }
  }
  // A size of -1 x -1 is meant to match no entry, so the second pass of the search decides by
  // depth and driver alone.
  return static_cast<int16_t>(qvu_FindResolution(list, -1, -1, 16, qv_kRendererSoftware));
}

void qv_OGL_SetResolutionEntry(qvu_VideoMode* list, int32_t index, int32_t width, int32_t height, int32_t depth) {
  QV_TRACE("qv_OGL_SetResolutionEntry");
  QV_REQUIRE_PTRS(, list);
  qvu_VideoMode& mode = list[index];
  mode.width = static_cast<int16_t>(width);
  mode.height = static_cast<int16_t>(height);
  mode.depth = static_cast<int16_t>(depth);
  mode.driver = qv_kRendererOpenGL;
  // Zeroes the whole name field, so no bytes of an earlier name remain behind the short new one.
  std::memset(mode.driverName, 0, sizeof mode.driverName);
  qv_strcpy(mode.driverName, "OpenGL");
  mode.exclusive = 1;
  mode.offscreen = 0;
  mode.option = 0;
  mode.optionA = 0;
  mode.optionB = 0;
  mode.maxTextureWidth = 256;
  mode.maxTextureHeight = 256;
  mode.textureUnits = 0;
}

void qv_OGL_GetResolutions(qvu_VideoMode** list, int32_t* count) {
  QV_TRACE("qv_OGL_GetResolutions");
  QV_REQUIRE_PTRS(, list, count);
  if (!qv_OGL_HasOpenGL()) return;
  int32_t kept = 0;
  // Room for three more entries: two modes and the end. The new ones start at index kept, the
  // number of old entries carried over.
  qvu_VideoMode* fresh = qvu_GrowVideoModeList(*list, *count, 3, &kept);
  if (fresh == nullptr) return;
  qv_OGL_SetResolutionEntry(fresh, kept, 640, 480, 16);
  qv_OGL_SetResolutionEntry(fresh, kept + 1, 640, 480, 32);
  // The end entry is not counted, so the count rises by 2 although three entries were written.
  fresh[kept + 2] = qvu_VideoMode{};
  *list = fresh;
  *count += 2;
}

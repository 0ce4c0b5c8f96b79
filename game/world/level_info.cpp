/*
 * Turns the venue's numbered text records into the globals behind cameras, emitters, glow quads,
 * light and clear colours. readLevelInfo resets most of them, loads the file and hands a
 * terminated copy to parseLevelInfoText, which passes line after line to applyLine and then closes
 * the set-A paths. The reset must come first because points and spheres are appended at running
 * counts. Depending on the record, a bad line ends the program, turns the result false while
 * parsing goes on, or is dropped silently.
 */
#include "game/world/level_info.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/data/ext_files.h"
#include "engine/scene/color_port.h"
#include "engine/scene/viewport.h"
#include "game/settings/text_utils.h"
#include "game/shell/engine_setup.h"
#include "game/world/camera_path_tables.h"
#include "game/world/glow_quads.h"
#include "game/world/level_archive.h"
#include "game/world/particles.h"
#include "game/world/terrain.h"
#include "game/world/text_lines.h"

float gLevelNumber = 0.0f;
float gLevelSettingsNumber = 500.0f;

namespace {

constexpr const char* kFormatError = "Format error in LevelInfo file! Forgot something?";
constexpr int kLevelEmitters = 10;
constexpr int kPathIndexLimit = 8;
// Record 1's path index -> the set-A path it fills.
constexpr int kSetAOrder[kPathIndexLimit] = {6, 4, 2, 0, 1, 3, 5, 7};

struct ReadState {
  bool success = true;
  ParticleEmitter* emitters[kLevelEmitters] = {};
};

// Stores a point at `position` of the path while it holds fewer than 40 points.
void addPathPoint(CameraPath& path, int position, const double* xyz) {
  // The count limit and the position limit are separate: set-A points sit one position above the
  // count, and closing such a path adds two more, so a full path of 40 points occupies positions 0
  // to 41.
  if (path.count >= kCameraPathFilePoints || position < 0 || position >= kCameraPathPoints) return;
  CameraPathPoint& p = path.points[position];
  p = CameraPathPoint{};
  p.x = static_cast<float>(xyz[0]);
  p.y = static_cast<float>(xyz[1]);
  p.z = static_cast<float>(xyz[2]);
  ++path.count;
}

// Scans the numbers after the record number; fatal when `fatal` and not all were read.
bool scan(std::string_view line, const char* kinds, double* values, bool fatal) {
  // The scanner's result counts the '*' that skips the record number, though nothing is stored for
  // it. For "*ufff" a complete line gives 5 while the four numbers land in values[0] to values[3].
  const int wanted = static_cast<int>(std::strlen(kinds));
  const bool complete = scanLineNumbers(line, kinds, values) == wanted;
  if (!complete && fatal) FatalClientError(kFormatError);
  return complete;
}

void toFloats(const double* in, float* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = static_cast<float>(in[i]);
}

// Records 7 to 10: the index must be read; missing numbers read 0.
ParticleEmitter* emitterOf(ReadState& state, std::string_view line, const char* kinds, double* values) {
  // The caller's array still holds the record number in its first element. A scan result below 2
  // means that not even the index was read.
  for (int i = 0; i < 10; ++i) values[i] = 0.0;
  if (scanLineNumbers(line, kinds, values) < 2) return nullptr;
  const double index = values[0];
  if (index >= kLevelEmitters) return nullptr;
  return state.emitters[static_cast<int>(index)];
}

void applyLine(ReadState& state, std::string_view line) {
  if (line.empty() || line[0] == '#') return;
  double v[12] = {};
  if (scanLineNumbers(line, "u", v) != 1) return;
  const double record = v[0];
  if (record == 0) {
    scan(line, "*ffff", v, true);
    toFloats(v, gCameraPathTransform.offset, 3);
    gCameraPathTransform.rotationDegrees = static_cast<float>(v[3]);
  } else if (record == 1 || record == 2 || record == 12) {
    if (!scan(line, "*ufff", v, false) || v[0] >= kPathIndexLimit) return;
    const int idx = static_cast<int>(v[0]);
    if (record == 1) {
      CameraPath& path = gStartPaths[kSetAOrder[idx]];
      // The first point goes to position 1 and the next to 2, leaving position 0 for
      // closeSetAPaths. A line "1 1 x y z" fills path kSetAOrder[1], which is 4.
      addPathPoint(path, path.count + 1, v + 1);
    } else if (record == 2) {
      CameraPath& path = gFeaturePaths[idx];
      addPathPoint(path, path.count, v + 1);
      gCameraRoutes[idx].path = &path;
      // Keeps the highest index seen plus one, not the number of routes with a path: points for
      // index 4 alone give a count of 5.
      if (gCameraRouteCount < idx + 1) gCameraRouteCount = static_cast<int16_t>(idx + 1);
    } else {
      // Record 12 lines append to one shared path; the index only selects which feature entry is
      // pointed at it.
      addPathPoint(gIntroPath, gIntroPath.count, v + 1);
      gLevelFeatureTable[idx].path = &gIntroPath;
    }
  } else if (record == 3) {
    scan(line, "*uffff", v, true);
    if (v[0] >= kCameraRoutes) return;
    CameraRoute& route = gCameraRoutes[static_cast<int>(v[0])];
    if (route.sphereCount >= kCameraRouteSpheres) FatalClientError("Too many active spheres\n");
    CameraSphere& s = route.spheres[route.sphereCount++];
    s = {static_cast<float>(v[1]), static_cast<float>(v[2]), static_cast<float>(v[3]), static_cast<float>(v[4])};
  } else if (record == 4 || record == 13) {
    uint32_t idx = 0;
    float point[3];
    // The reader takes a terminated string, which a view into the text is not, so the line is
    // copied for the call.
    if (!readLevelInfoIndexedPoint(std::string(line).c_str(), &idx, point)) FatalClientError(kFormatError);
    if (record == 4 && idx < kCameraRoutes) {
      std::memcpy(gCameraRoutes[idx].lookAt, point, sizeof point);
      gCameraRoutes[idx].lookAtWord0 = gCameraRoutes[idx].lookAtWord1 = 0;
    } else if (record == 13 && idx < kLevelFeatureEntries) {
      std::memcpy(gLevelFeatureTable[idx].point, point, sizeof point);
      gLevelFeatureTable[idx].pointWord0 = gLevelFeatureTable[idx].pointWord1 = 0;
    }
  } else if (record == 5 || record == 14) {
    scan(line, "*uf", v, true);
    if (record == 5 && v[0] < kCameraRoutes) gCameraRoutes[static_cast<int>(v[0])].value = static_cast<float>(v[1]);
    if (record == 14 && v[0] < kLevelFeatureEntries) {
      gLevelFeatureTable[static_cast<int>(v[0])].value = static_cast<float>(v[1]);
    }
  } else if (record == 6) {
    scan(line, "*f", v, true);
    gLevelNumber = static_cast<float>(v[0]);
  } else if (record == 7) {
    for (double& x : v) x = 0.0;
    if (scanLineNumbers(line, "*udddddd", v) < 2 || v[0] >= kLevelEmitters) return;
    ParticleEmitter*& e = state.emitters[static_cast<int>(v[0])];
    // A repeated record 7 for the same index changes the existing emitter. When none can be
    // created the slot stays null and later records for it are dropped.
    if (e == nullptr) e = CreateEmitter(nullptr, 2, nullptr);
    if (e == nullptr) return;
    toFloats(v + 1, e->position, 3);
    toFloats(v + 4, e->positionSpread, 3);
  } else if (record == 8) {
    ParticleEmitter* e = emitterOf(state, line, "*udddddd", v);
    if (e == nullptr) return;
    toFloats(v + 1, e->velocity, 3);
    toFloats(v + 4, e->velocitySpread, 3);
  } else if (record == 9) {
    ParticleEmitter* e = emitterOf(state, line, "*ufffffff", v);
    if (e == nullptr) return;
    toFloats(v + 1, e->acceleration, 3);
    e->speedFactor = static_cast<float>(v[4]);
    e->speedFactorSpread = static_cast<float>(v[5]);
    e->lifetime = static_cast<float>(v[6]);
    e->lifetimeSpread = static_cast<float>(v[7]);
  } else if (record == 10) {
    ParticleEmitter* e = emitterOf(state, line, "*udddddd", v);
    if (e == nullptr) return;
    e->spriteIndex = static_cast<int32_t>(v[1]);
    e->startSize = static_cast<int16_t>(static_cast<int32_t>(v[2]));
    e->endSize = static_cast<int16_t>(static_cast<int32_t>(v[3]));
    e->rate = static_cast<int32_t>(v[4]);
    e->rateSpread = static_cast<int32_t>(v[5]);
    e->maxLive = static_cast<int32_t>(v[6]);
  } else if (record == 11) {
    scanLineNumbers(line, "*ddddddddd", v);
    int32_t i[9];
    for (int k = 0; k < 9; ++k) i[k] = static_cast<int32_t>(v[k]);
    addGlowQuad(i[0], i[1], i[2], i[3], i[4], i[5], i[6], i[7], i[8]);
  } else if (record == 15) {
    // From here on the kinds have no '*', so v[0] receives the record number again and the data
    // starts at v[1]. A short line leaves the angles as they were.
    if (!scan(line, "dff", v, false)) {
      state.success = false;
      return;
    }
    SetLightAngles(static_cast<float>(v[1]), static_cast<float>(v[2]));
  } else if (record == 16 || record == 18) {
    if (!scan(line, "dddd", v, false)) {
      state.success = false;
      return;
    }
    uint8_t* colour = record == 16 ? gGameViewPort.backColor : gGameColorPort.backColor;
    for (int k = 0; k < 3; ++k) colour[k] = static_cast<uint8_t>(static_cast<int32_t>(v[k + 1]));
  } else if (record == 17) {
    if (!scan(line, "df", v, false)) {
      state.success = false;
      return;
    }
    gLevelSettingsNumber = static_cast<float>(v[1]);
  } else if (record == 19) {
    // The numbers read replace the bounds; the margins go onto whatever the bounds then hold.
    double b[5] = {0.0, gCameraBounds[0], gCameraBounds[1], gCameraBounds[2], gCameraBounds[3]};
    // With bounds of 2000 and a line that stops after x0 = 500 and x1 = 9000, the x bounds become
    // 600 and 8900, the lower y bound becomes 2100 and the result is false.
    if (scanLineNumbers(line, "dffff", b) != 5) state.success = false;
    gCameraBounds[0] = static_cast<float>(b[1]) + 100.0f;
    gCameraBounds[1] = static_cast<float>(b[2]) - 100.0f;
    gCameraBounds[2] = static_cast<float>(b[3]) + 100.0f;
    gCameraBounds[3] = static_cast<float>(b[4]) - 100.0f;
  } else {
    state.success = false;
  }
}

// Must run once, after the last line, since it moves the counts that record 1 appends by. With
// points at 1 to 3 and a count of 3, position 0 copies 1, position 4 copies 3 and the count ends
// at 5. An untouched path ends with two cleared points.
void closeSetAPaths() {
  for (CameraPath& path : gStartPaths) {
    path.points[0] = path.points[1];
    ++path.count;
    path.points[path.count] = path.points[path.count - 1];
    ++path.count;
  }
}

}  // namespace

bool readLevelInfoIndexedPoint(const char* line, uint32_t* index, float point[3]) {
  double v[4];
  if (scanLineNumbers(line, "*ufff", v) != 5) return false;
  *index = static_cast<uint32_t>(v[0]);
  toFloats(v + 1, point, 3);
  return true;
}

bool addLevelInfoPathPointAt(const char* line, int32_t offset) {
  double v[4];
  if (scanLineNumbers(line, "*ufff", v) != 5 || v[0] >= kPathIndexLimit) return false;
  CameraPath& path = gStartPaths[static_cast<int>(v[0])];
  // Added in 64 bits so that an extreme offset cannot overflow. The limits are tested here too
  // because addPathPoint drops a point without telling its caller.
  const int64_t position = static_cast<int64_t>(path.count) + offset;
  if (position < 0 || position >= kCameraPathPoints || path.count >= kCameraPathFilePoints) return false;
  addPathPoint(path, static_cast<int>(position), v + 1);
  return true;
}

// Leaves the path transform and the two colours alone, so they keep their earlier values unless
// records 0, 16 or 18 set them. The upper camera bounds depend on the terrain, which
// loadVenueForRace sets up beforehand.
void setLevelInfoDefaults() {
  for (CameraPath& path : gStartPaths) path = CameraPath{};
  for (CameraPath& path : gFeaturePaths) path = CameraPath{};
  for (CameraRoute& route : gCameraRoutes) route = CameraRoute{};
  gCameraRouteCount = 0;
  gIntroPath = CameraPath{};
  for (LevelFeatureEntry& entry : gLevelFeatureTable) entry = LevelFeatureEntry{};
  gLevelFeatureTable[0].value = 16.0f;
  gLevelNumber = 0.0f;
  gLevelSettingsNumber = 500.0f;
  resetGlowQuads();
  SetLightAngles(-135.0f, -45.0f);
  const float extent = terrainWorldSize();
  gCameraBounds[0] = 2000.0f;
  gCameraBounds[1] = extent - 2000.0f;
  gCameraBounds[2] = 2000.0f;
  gCameraBounds[3] = extent - 2000.0f;
}

bool parseLevelInfoText(char* text, size_t length) {
  fixDecimalPoint(text);
  ReadState state;
  forEachTextLine(text, length, [&](std::string_view line) { applyLine(state, line); });
  closeSetAPaths();
  return state.success;
}

bool readLevelInfo() {
  setLevelInfoDefaults();
  qvu_SetCurrentExtFolder(gFolderMisc);
  if (gErrorCode != 0) FatalClientError("readLevelInfo: qv_SetCurrentExtFolder error");
  uint8_t* data = nullptr;
  int32_t length = 0;
  qvu_LoadExtFileDataFromID(static_cast<int32_t>(LevelArchiveFileId::kLevelInfo), &data, &length);
  if (gErrorCode != 0) {
    std::free(data);
    FatalClientError("readLevelInfo: qv_LoadExtFileData for LevelInfo error");
  }
  // The extra zero byte is needed because fixDecimalPoint is given no length. A file of length 0
  // parses as an empty text and leaves the defaults with closed paths.
  std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
  if (length > 0) std::memcpy(text.data(), data, static_cast<size_t>(length));
  std::free(data);
  const bool success = parseLevelInfoText(text.data(), static_cast<size_t>(length));
  if (gErrorCode != 0) FatalClientError("qv_ReleaseMem error (0) LevelInfo");
  // Set after the paths are closed, so a camera taking them up sees finished ones, and set even
  // when the result is false.
  gCameraPathsChanged = 1;
  gCameraPathState = -1;
  return success;
}

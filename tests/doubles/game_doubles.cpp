// Doubles of the game's side of the engine interface; see game_doubles.h.
#include "tests/doubles/game_doubles.h"

#include <cstdarg>
#include <cstdio>

#include "engine/system/engine_start.h"
#include "engine/base/errors.h"
#include "engine/base/prefs.h"
#include "engine/base/quit.h"
#include "engine/base/vram.h"
#include "engine/system/driver_install.h"
#include "platform/os_error.h"

int32_t gFogSetting = 0;

namespace game_doubles {

State& state() {
  static State instance;
  return instance;
}

void resetGameDoubles() {
  // Replacing the State restores its default member values; the engine's globals below live
  // outside it and need their own lines.
  state() = State{};
  gFogSetting = 0;
  gErrorCode = 0;
  gInErrorProc = 0;
  gErrorProc = nullptr;
  platform::clearOsError();
}

}  // namespace game_doubles

using game_doubles::state;

// Does not return: the text is recorded first, then QuitProgram unwinds to whoever catches it.
// Only the record tells null from empty text; the exception carries an empty message for both.
void FatalClientError(const char* text) {
  std::string message = text != nullptr ? text : "";
  state().fatalErrors.push_back(text != nullptr ? message : "<null>");
  throw QuitProgram(1, message);
}

bool qvu_Alert(const char* title, const char* text) {
  if (title == nullptr || text == nullptr) {
    qv_Error(qv_NILPointerInParameter);
    return false;
  }
  state().alerts.push_back({title, text});
  return false;
}

// Null input gets qvu_kAnswerOther whatever askAnswer says, and no question is recorded.
int32_t qvu_AskOkCancel(const char* title, const char* text) {
  if (title == nullptr || text == nullptr) {
    qv_Error(qv_NILPointerInParameter);
    return qvu_kAnswerOther;
  }
  state().questions.push_back({title, text});
  return state().askAnswer;
}

void qvu_ShowCursor() { ++state().showCursorCalls; }

bool qvu_GetClientScreenRect(void* window, qvu_ScreenRect* rect) {
  if (window == nullptr || rect == nullptr) return qv_Error(qv_NILPointerInParameter);
  *rect = state().clientRect;
  return true;
}

bool qvu_RedrawAllWindows() {
  ++state().redrawCalls;
  return true;
}

int32_t qvu_MeasureCpuMHz() { return state().cpuMHz; }

void qvu_DebugHook() {}

uint8_t qvu_GetNewKey() {
  uint8_t key = state().newKey;
  state().newKey = 0;
  return key;
}

bool qvu_IsKeyDown(int32_t key) { return state().keysDown.count(key) != 0; }

bool qvu_IsKeyHeld(int32_t key) {
  // Codes 112 to 123 are answered from keyHeldLast alone: with 112 stored, 113 is not held even if
  // keysDown contains it. An empty keyHeldLast matches no key.
  if (key >= 112 && key <= 123) return state().keyHeldLast == key;
  return qvu_IsKeyDown(key);
}

// Floored at 1, so a frameRate of 0 or -5 reads as 1 and a caller can divide by it.
int32_t qvu_CalcFrameRate() { return state().frameRate < 1 ? 1 : state().frameRate; }

void debugLogTextNoop(const char*) {}

void debugTraceNoop(const char* format, ...) {
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  // Longer texts are cut to 511 characters plus the terminating null.
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  state().debugTraces.push_back(text);
}

void VisibleInstanceCallback(qv_Instance* copy) {
  ++state().visibleInstanceCalls;
  // Keeps the pointer, not a copy, so a test may look through it only while the instance exists.
  state().visibleInstances.push_back(copy);
}

bool IsFogAllowed() { return true; }

void RiderAnimParseError(const char* message) {
  state().riderAnimErrors.push_back(message != nullptr ? message : "<null>");
  FatalClientError(message);
}

void SetupEnginePrefs() {
  qv_AppPrefsRecord prefs;
  // Starts from the current record, so preferences not assigned below keep their values.
  qv_GetAppPrefs(&prefs);
  prefs.mainWorkBufferSize = 2252800;
  prefs.procPrimBufferSize = 2048000;
  prefs.maxProjDots = 40000;
  prefs.maxVisShapes = 10000;
  prefs.maxShapeDots = 30000;
  prefs.maxProjPrims = 15000;
  prefs.maxShapePrims = 10000;
  prefs.maxMaterials = 60000;
  prefs.maxTextures = 2050;
  prefs.collisionBufferSize = 0;
  prefs.memTagPercentage = 80;
  prefs.mipMapTextures = 1;
  prefs.rendererKind = state().rendererKind;
  prefs.vblSync = 0;
  qv_SetAppPrefs(&prefs);
}

// State::rendererKind has to be set before this call, as SetupEnginePrefs reads it here.
void StartGameEngine() {
  SetupEnginePrefs();
  qv_InitQARV();
  qv_HeavyCheck = 0;
  qvu_InstallDriverProcs();
}

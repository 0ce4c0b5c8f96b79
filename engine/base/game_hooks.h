// What the engine calls in the game. The game defines these (game/...); engine tests link the small
// doubles of tests/doubles instead. Declared once, here.
#pragma once

#include <cstdint>

#include "engine/base/errors.h"

struct qv_Instance;
struct Vector3;

// ---- Game shell ---------------------------------------------------------------------------------

// The game's error procedure (stored in gErrorProc as the game's first engine step). Codes 401, 402
// and 403 pass with no answer; any other code is shown with qvu_PrintQARVError and ends the program
// through FatalClientError.
void GameEngineErrorProc(qv_ErrorRecord* record);

// The game's preferences before the engine starts (qv_GetAppPrefs, the game's limits, qv_SetAppPrefs),
// and its engine start (SetupEnginePrefs, qv_InitQARV, qv_HeavyCheck cleared, qvu_InstallDriverProcs).
void SetupEnginePrefs();
void StartGameEngine();

// The game's fatal exit: shows "Client code error:" with the text (nothing for null), releases the
// engine and video and leaves through the quit point (throws QuitProgram). Never returns.
[[noreturn]] void FatalClientError(const char* text);
// The game's fatal exit with the text when an engine error is pending.
inline void fatalOnEngineError(const char* text) {
  if (gErrorCode != 0) FatalClientError(text);
}

// A modal OK box. Null title or text: 106 and no box; a box that cannot be shown: 10025 with the text.
// Returns false.
bool qvu_Alert(const char* title, const char* text);
// The same box with OK and Cancel: 4 for OK, 3 for Cancel, 5 otherwise.
constexpr int32_t qvu_kAnswerCancel = 3;
constexpr int32_t qvu_kAnswerOk = 4;
constexpr int32_t qvu_kAnswerOther = 5;
int32_t qvu_AskOkCancel(const char* title, const char* text);
void qvu_ShowCursor();

struct qvu_ScreenRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};
// The client rectangle of a window (the platform window, as an opaque pointer) in screen coordinates.
// 106 for a null argument; 10018 when the system cannot give it.
bool qvu_GetClientScreenRect(void* window, qvu_ScreenRect* rect);
// Asks for the whole screen to be redrawn; 10019 on failure.
bool qvu_RedrawAllWindows();

int32_t qvu_MeasureCpuMHz();
void qvu_DebugHook();

// Keys, by the virtual key codes of the game's key tables.
uint8_t qvu_GetNewKey();          // the character stored last, once; 0 when none is new
bool qvu_IsKeyDown(int32_t key);  // down now (caps lock, 20: its toggle state)
bool qvu_IsKeyHeld(int32_t key);  // F1..F12 (112..123): the key stored last; others: down now
int32_t qvu_CalcFrameRate();      // frames per second, never below 1

void debugLogTextNoop(const char* text);
void debugTraceNoop(const char* format, ...);

// The fog setting word: 0 in its two low bits means no fog.
extern int32_t gFogSetting;

// ---- Race world -----------------------------------------------------------------------------------

// Called by the visible-shape scan for every copied instance of the visible list. Never raises.
void VisibleInstanceCallback(qv_Instance* copy);
// Fog on the OpenGL meshes is allowed (always true).
bool IsFogAllowed();
// Divides a vector by a divisor in place (only an animation solver that nothing calls uses it).
void vectorDivide(Vector3* vector, float divisor);

// ---- Snowmobile and rider simulation ---------------------------------------------------------------

// The animation loader's error exit: frees the rider animation and leaves through FatalClientError.
[[noreturn]] void RiderAnimParseError(const char* message);

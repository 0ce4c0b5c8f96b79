// Doubles of what the game defines for the engine (engine/base/game_hooks.h), for engine tests.
// SetupEnginePrefs and StartGameEngine do what the game's do, with the game's limits; the renderer
// kind, which the game takes from its configuration, is State::rendererKind.
// Each records what the engine asked of it; tests set the answers and read the records, and call
// resetGameDoubles() in their fixture to start clean.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/base/game_hooks.h"

namespace game_doubles {

struct Box {
  std::string title;
  std::string text;
};

struct State {
  std::vector<Box> alerts;             // every box qvu_Alert showed
  std::vector<Box> questions;          // every box qvu_AskOkCancel showed
  int32_t askAnswer = qvu_kAnswerOk;   // what qvu_AskOkCancel answers
  std::vector<std::string> fatalErrors;  // texts given to FatalClientError ("<null>" for null)
  std::vector<std::string> riderAnimErrors;
  int showCursorCalls = 0;
  int redrawCalls = 0;
  qvu_ScreenRect clientRect{0, 0, 640, 480};
  int32_t cpuMHz = 1000;
  int32_t frameRate = 60;
  uint8_t newKey = 0;                  // handed out once by qvu_GetNewKey
  std::set<int32_t> keysDown;
  std::optional<int32_t> keyHeldLast;  // the F-key the window procedure stored last
  int visibleInstanceCalls = 0;
  std::vector<qv_Instance*> visibleInstances;
  int16_t rendererKind = 4;            // what SetupEnginePrefs takes "from the configuration"
  std::vector<std::string> debugTraces;  // texts debugTraceNoop was given, formatted
};

State& state();

// Clears the records, restores the default answers, and resets the engine's error state
// (gErrorCode, gInErrorProc, gErrorProc, which a fatal path leaves behind, and the recorded system error).
void resetGameDoubles();

}  // namespace game_doubles

/*
 * Forwards each question from the input code through the shared gInputHooks table, testing the
 * pointer at every call, so a hook filled in or cleared later counts from the next call.
 */
#include "game/input/input_hooks.h"

#include "game/settings/startup_flags.h"
#include "platform/clock.h"

InputHooks gInputHooks;

// When true, the menu, dialog, Escape and lobby readers return false before reading any key.
bool inputNoRaceView() { return gDedicatedHost && !gRenderAnyway; }
bool inputDialogOpen() { return gInputHooks.dialogOpen && gInputHooks.dialogOpen(); }
bool inputChatLineOpen() { return gInputHooks.chatLineOpen && gInputHooks.chatLineOpen(); }
bool inputMenuActive() { return gInputHooks.menuActive && gInputHooks.menuActive(); }
bool inputReplayPlaying() { return gInputHooks.replayPlaying && gInputHooks.replayPlaying(); }
bool inputViewKeysActive() { return gInputHooks.viewKeysActive && gInputHooks.viewKeysActive(); }
float inputRaceFrameDelta() { return gInputHooks.raceFrameDelta ? gInputHooks.raceFrameDelta() : 0.0f; }
float inputFrameTime() {
  // A constant 0 here would stop held chat keys repeating, since translateKeyState needs over 0.6
  // s to pass.
  return gInputHooks.frameTime ? gInputHooks.frameTime() : platform::clockSecondsFloat();
}
bool inputKeepsThrottleAndBrake() {
  return gInputHooks.keepsThrottleAndBrake && gInputHooks.keepsThrottleAndBrake();
}
RacerControls* inputLocalControls() { return gInputHooks.localControls ? gInputHooks.localControls() : nullptr; }
void inputTakeScreenshot() {
  if (gInputHooks.takeScreenshot) gInputHooks.takeScreenshot();
}

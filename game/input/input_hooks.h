// What the input code asks of the rest of the game: race, menu and dialog state, the game clock, the
// screenshot and the local racer's control block. The owners of that state (the program shell, the
// race session and the front end) fill these in when they start; an empty hook answers false, 0 or
// nothing, so the input code runs on its own in tests and before those parts exist. The start-up's
// mode flags (gDedicatedHost, gRenderAnyway) are read directly.
#pragma once

struct RacerControls;

struct InputHooks {
  bool (*dialogOpen)() = nullptr;             // a modal dialog is open (gOpenDialog)
  bool (*chatLineOpen)() = nullptr;           // gChatLineOpen
  bool (*menuActive)() = nullptr;             // gMenuActive
  bool (*replayPlaying)() = nullptr;          // gReplayPlaying
  bool (*viewKeysActive)() = nullptr;         // gViewKeysActive
  float (*raceFrameDelta)() = nullptr;        // gRaceFrameDelta, seconds
  float (*frameTime)() = nullptr;             // gFrameTime, seconds; empty: the clock service
  bool (*keepsThrottleAndBrake)() = nullptr;  // the local racer is of kind 3 or its rider in state 10
  RacerControls* (*localControls)() = nullptr;  // the control block of gLocalPlayer, null outside a race
  void (*takeScreenshot)() = nullptr;         // TakeScreenshot
};

extern InputHooks gInputHooks;

// A dedicated host without the race view (gDedicatedHost set, gRenderAnyway clear).
bool inputNoRaceView();
// The hooks, each answered as its comment says when empty.
bool inputDialogOpen();
bool inputChatLineOpen();
bool inputMenuActive();
bool inputReplayPlaying();
bool inputViewKeysActive();
float inputRaceFrameDelta();
float inputFrameTime();
bool inputKeepsThrottleAndBrake();
RacerControls* inputLocalControls();
void inputTakeScreenshot();

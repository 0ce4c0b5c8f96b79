// Racer controls: during a race the device states and the key bindings become the local racer's
// control block, which the sled simulation, the cameras and the race session read.
#pragma once

#include <cstdint>

constexpr int kRacerActionCount = 38;
constexpr int kCameraKeyCount = 12;
constexpr int kViewKeyCount = 7;
constexpr float kControlUpdateInterval = 0.03f;  // seconds of race time between control updates

// Action bytes of the control block.
enum RacerAction : int {
  kRacerActionNextWeapon = 0,
  kRacerActionPrevWeapon = 1,
  kRacerActionChangeTarget = 3,
  kRacerActionSuperboost = 4,
  kRacerActionTalk = 5,
  kRacerActionFirstWeapon = 6,       // ... 14, smokepuff ... gravitator
  kRacerActionFirstCamera = 15,      // ... 26, camera_zoom_out ... camera_matrix_switch
  kRacerActionFirstFastChat = 27,    // ... 36
  kRacerActionScreenshot = 37,
};

// The control block of a racer record.
struct RacerControls {
  int16_t pitch = 127;  // lean: 0 full back, 255 full forward
  int16_t roll = 127;   // 255 while the roll action is held
  int16_t steer = 127;  // 255 full left, 0 full right
  float throttle = 0.0f;
  uint8_t trick = 0;
  uint8_t trick2 = 0;
  uint8_t restart = 0;
  uint8_t shortReset = 0;  // puts the rider back a few samples (no binding sets it yet)
  uint8_t brake = 0;
  uint8_t fire = 0;
  uint8_t rotate = 0;
  uint8_t changeView = 0;
  uint8_t actions[kRacerActionCount] = {};
  // Full-deflection values that keys and buttons put on the axes (the racer's start values; the
  // handling profile rewrites them).
  int16_t leanBackValue = 0;
  int16_t leanForwardValue = 255;
  int16_t steerLeftValue = 255;
  int16_t steerRightValue = 0;
};

extern uint8_t gCameraKeys[kCameraKeyCount];  // the camera actions of the last update, in slot order
extern uint8_t gViewKeys[kViewKeyCount];      // F1 ... F7 during a replay or while view keys are active

// One call per race frame: at most once per 0.03 s of race time (every frame while the chat line is
// open or a menu is active) the control block of the local racer is rewritten from the devices. A key
// held reads as held; a key pressed and let go since the last update reads as down for one update.
// On the frames between two updates the steering, lean and roll axes are put back to what the last
// update read (the race frame centres them after each frame it draws), so the sled is steered the same
// for the same time held at any frame rate; the action bytes are read for one frame only.
void updateRacerControls();
// The three device steps, on a control block already reset for this update.
void pollMouseControls(RacerControls& controls);
void pollJoystickControls(RacerControls& controls);
void pollKeyboardControls(RacerControls& controls);

// Starts the cadence over (seconds since the last update back to 0); key presses made so far are not
// given to the controls (a race calls it when it starts).
void resetRacerControlCadence();

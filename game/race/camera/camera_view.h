// The choice of view and the per-frame camera update of a race: the camera state (own view, chase
// camera, producer), the view key and the spectator key, the camera around the start (the start runs
// with the producer's start scene, then the player's chosen view), the reaction to the local racer's
// crash events, and the race session's camera resets. The player's choice of view is kept in the
// configuration ("default_view", "default_outside_camera").
#pragma once

#include <cstdint>

struct GameObject;

inline constexpr int32_t kCameraStateOwnView = 0;
inline constexpr int32_t kCameraStateChase = 1;

// The state reported to the HUD: 0 own view, 1 chase camera, 2 producer, 3 another camera procedure.
extern int32_t gCameraMode;
// Set in a frame in which the producer drives the view, and by every hand-over to the producer.
extern uint8_t gProducerViewActive;
extern GameObject* gPrevViewedRacer;
// The racer the chase cameras follow (the local racer until the spectator key moves it).
extern GameObject* gSpectatedRacer;
// The chase camera in use, 0 very close to 3 far.
extern int32_t gChaseIndex;
// The session's view choice (view 0 own / 1 outside, and the chase index); -1: the configuration's.
extern int16_t gSessionView;
extern int16_t gSessionChaseIndex;
extern float gNextViewSwitchTime;
// Set by code that has just put the view into a producer scene: the next view switch applies the
// state without cycling.
extern uint8_t gForcedViewSwitch;
// 1 while the producer runs a scene that takes the replay keys (the HUD shows its label).
extern uint8_t gProducerLabelFlag;
// The start camera: phase -1 waiting for the local start run, 0 counting down, 1 done; the time the
// countdown ends; the pre-start camera flag (from level load until one second after the start).
extern int16_t gStartCameraPhase;
extern float gStartTimeStamp;
extern uint8_t gPreStartCameraFlag;
// The end time of the producer's start scene.
extern float gStartSceneEndTime;
// The options page's default-view row shows the new choice; filled by the front end, empty: nothing.
extern void (*gRefreshDefaultViewRow)();

void UpdateCameraAndView();
// The view key; per frame after UpdateCameraAndView.
void handleViewSwitch();
// The spectator key (space bar).
void cycleSpectatedRacer();
void updateStartCamera();
// Leaves the producer for the player's chosen view.
void selectDefaultView();
// Puts a racer on its start run toward `startTime`; for the local racer the producer's start scene.
void placeRacerOnStartPath(GameObject* racer, float startTime, bool keepTime, float now);
// Hides overlay 23 (the start picture) and clears the pre-start camera flag.
void clearStartOverlay();
void resetViewedRacer();
// The spectated racer while it is one of the race's racers, else the local racer.
GameObject* spectatedRacer();
// Whether the own view is drawn (the camera procedure is the rider's own camera).
bool ownViewShown();

// The race session's camera steps. The camera's start state at race set-up and resets: the producer
// with no procedure, the pre-start camera waiting for the local start run.
void resetCameraStartState();
// The switch time stamps back to 0 (race reset, the replay's jump key).
void resetCameraSelection();
// The producer's intro scene and the four chase cameras from their presets.
void resetProducerCameras();
// A racer back at the start of its start path, its start run ended.
void resetRacerCamera(GameObject* racer);
// The race reset's view selection: the producer's view list made again from the racers as they are
// now, so riders back from the finish (rider state 10) are in the all-racers list again.
void updateViewSelection();
// The local racer's crash events: the producer's scene behind (crash start) or close (impact), with the
// racer's crash-scene request flag.
void startCrashScene(GameObject* racer);
void startCloseCrashScene(GameObject* racer);

// The HUD's pop-ups: up to eleven announcement pictures at a time (first place, final lap, the start
// countdown, stunt scores ...) that grow or shrink and fade over their time, each with an optional
// commentator sound, in slots 186 to 196 of the HUD overlay port. The race's pop-ups are set up afresh by
// every race's HUD set-up; before that (and on a machine that does not draw the race) a spawn does
// nothing.
#pragma once

#include <cstdint>

struct CountdownPopup;

// One pop-up record. Sizes are percent of the view's width and height.
struct HudPopup {
  int32_t startWidth = 0;
  int32_t endWidth = 0;
  int32_t startHeight = 0;
  int32_t endHeight = 0;
  int32_t style = 0;        // 0 fade out; 1 fade in, then resize and fade out; 2 resize back while fading in
  int32_t kind = 0;         // into the kind table
  int32_t soundPlayed = 0;
  float duration = 0.0f;    // seconds
  float startTime = 0.0f;   // gFrameTime's clock
  int32_t slot = 0;         // 186 + record index
  HudPopup* next = nullptr;
};

// A pop-up kind: its picture and the sound it starts with (-1 none).
struct HudPopupKind {
  const char* picture;
  int32_t sound;
};
inline constexpr int32_t kHudPopupKinds = 23;  // 13 to 22 are the digits "h_0.jpg" to "h_9.jpg"
extern const HudPopupKind kHudPopupKindTable[kHudPopupKinds];

inline constexpr int32_t kHudPopupRecords = 11;
inline constexpr int32_t kHudPopupFirstSlot = 186;

class HudPopups {
 public:
  // Looks up every kind's picture (-1 when missing), links the records into the free list and creates
  // their slots in the current overlay port: hidden, at (0, 0), depth -20, texture 0; none is active.
  void init();
  // A pop-up of a kind centred at (x, y); nothing when all eleven records are in use.
  void spawn(int32_t kind, int32_t x, int32_t y, int32_t startWidth, int32_t startHeight, int32_t endWidth,
             int32_t endHeight, int32_t style, float duration, float delay);
  // One frame: waiting pop-ups stay hidden, due ones play their sound once, finished ones go back to
  // the free list, the others take their size and alpha.
  void update();
  // Nothing: the race teardown calls it, and the next race sets the pop-ups up afresh.
  void release() {}

  HudPopup records[kHudPopupRecords];
  HudPopup* freeList = nullptr;
  HudPopup* activeList = nullptr;
  int16_t kindTextures[kHudPopupKinds] = {};
};

extern HudPopups gHudPopups;

// The start countdown's pop-ups (the sound code's hook): spawned without delay.
void spawnCountdownPopup(const CountdownPopup& popup);

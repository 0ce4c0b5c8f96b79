// The race HUD's overlay port: one port over the game view whose numbered slots each have a fixed
// role (meters, status panel, venue map with its gate marks, race-end countdown, messages, the fade
// picture ...). The race set-up creates the slots once; every frame the race step hides them all and
// the HUD routines show what the race state asks for. The pop-ups, standings, map arrows, name tags and
// connection markers use further slots of the same port.
//
// Positions are pixels from the top-left corner of the game view, W and H its width and height.
#pragma once

#include <cstdint>

#include "engine/draw2d/overlay_port.h"

extern qv_OverlayPort gHudOverlayPort;

// Slots 0 to 275 are in use.
inline constexpr int32_t kHudSlotCount = 276;

// The slots with a role of their own (the rest are numbered runs below).
enum HudSlot : int32_t {
  kHudSpeedDial = 1,
  kHudSpeedNeedle = 2,
  kHudRevDial = 3,
  kHudRevNeedle = 4,
  kHudStatusPanel = 5,
  kHudMap = 8,
  kHudGateTens = 9,
  kHudGateUnits = 10,
  kHudLapNumber = 11,
  kHudLapCount = 12,
  kHudWatchOthers = 19,
  kHudStartPicture = 23,
  kHudStartPrompt = 31,
  kHudWaiting = 32,
  kHudLabelBar = 33,
  kHudBadConnection = 34,
  kHudFade = 36,
  kHudRaceOver = 38,
  kHudGateCount = 100,
  kHudGateCount2 = 101,
  kHudScoreLimitLabel = 104,
  kHudNextGateCircle = 167,
  kHudPosition = 176,
  kHudRacerCount = 177,
  kHudCountdownLabel = 212,
  kHudReplayBar = 217,
};
inline constexpr int32_t kHudLapTimeSlots = 102;     // 6: M M S S h h
inline constexpr int32_t kHudBestLapSlots = 108;     // 6; stunt contest: score limit digits
inline constexpr int32_t kHudRaceTimeSlots = 114;    // 6; stunt contest: 4 large digits M M S S
inline constexpr int32_t kHudGateMarkSlots = 120;    // up to kHudMaxGateMarks
inline constexpr int32_t kHudMaxGateMarks = 46;
inline constexpr int32_t kHudStuntScoreSlots = 197;  // 7
inline constexpr int32_t kHudRowMarkSlots = 204;     // 8, the standings' rows
inline constexpr int32_t kHudCountdownSlots = 213;   // 4: M M S S
inline constexpr int32_t kHudRowScoreSlots = 220;    // 8 rows of 7 (stunt contest)
inline constexpr int32_t kHudMarkerSlots = 40;       // 8, connection markers by racer slot
inline constexpr int32_t kHudFlareSlots = 48;        // 8, the world's lens flares

// Where the venue map and the meters stand for the view size the HUD was handed (setHudViewSize): the
// map's top-left corner (10, H - 216) and the meters' (W - 300, H - 136).
struct HudOrigins {
  int32_t mapX = 0;
  int32_t mapY = 0;
  int32_t metersX = 0;
  int32_t metersY = 0;
};
extern HudOrigins gHudOrigins;
// The small dash picture ("s-.jpg"), looked up at the set-up.
extern int16_t gHudDashTexture;

// Builds the HUD of a new race for the game view's size (setHudViewSize): the port over the game view
// (current afterwards), the race's standings and pop-ups, then every slot in its order; the stunt
// contest and the lap race create their own rows.
void setupRaceHud();
// The view size the HUD's kept positions follow (gHudOrigins: the map marks and the meters). The set-up
// takes the game view's; the race start hands it over again once the race is set up.
void setHudViewSize(int32_t width, int32_t height);
// The port released (race teardown, on a machine that draws); nothing when it was never created.
void releaseRaceHud();
// The game view's area joins the port's area to draw (the view is drawn anew every frame, so the
// HUD's slots are too); the port is current afterwards. Nothing while the port does not exist.
void addViewToHudPort();
// Every slot hidden, but the start picture while the pre-start camera runs.
void hideAllSprites();

// Slot `slot` shows texture `texture`: the record is written only when the texture changes (then with
// its geometry recomputed); the slot is made visible either way.
void setHudSlotPicture(int32_t slot, int16_t texture);
// The small, medium and large digit pictures (-1 for a character that is not a digit).
int16_t hudSmallDigit(char c);
int16_t hudMediumDigit(int32_t digit);
int16_t hudLargeDigit(char c);
// The map position of a world point (x, y): 10 + trunc(200 x / S), (H - 216) + 199 - trunc(200 y / S)
// with S the terrain's world size, each trunc held within 0 to 199, so that a point beyond the venue's
// ground stands on the map's edge, not outside its frame over the view.
void hudMapPosition(float x, float y, float* mapX, float* mapY);

// Overlay 38's picture (the race-over picture) by texture name. The name is kept (gRaceOverPictureName)
// and the slot changed while the HUD port exists (not on a dedicated host without the race view).
void setRaceOverOverlayPicture(const char* fileName);
extern char gRaceOverPictureName[64];

// The race HUD's overlay port: its set-up with every slot, the per-frame hiding and the slot helpers
// the HUD routines share (see hud_overlays.h).
#include "game/race/hud/hud_overlays.h"

#include <algorithm>
#include <cstdio>

#include "engine/base/errors.h"
#include "engine/data/texture_table.h"
#include "game/race/camera/camera_view.h"
#include "game/race/hud/hud_popups.h"
#include "game/race/hud/racer_list.h"
#include "game/race/race_setup.h"
#include "game/race/race_state.h"
#include "game/settings/race_lap_count.h"
#include "game/shell/engine_setup.h"
#include "game/world/checkpoints.h"
#include "game/world/level_resources.h"
#include "game/world/terrain.h"
#include "game/world/texture_loader.h"

// Builds the overlay port of the HUD and holds the helpers that change its slots afterwards.
// setupRaceHud fixes the layout once from the view size, the race style and the counts of gates,
// racers and laps, so these must be known before it runs; later passes mostly swap pictures and
// visibility. The slot helpers work on the current port, which the caller has to select, while the
// functions that select the port themselves first check that its state is 34. The map origin in
// gHudOrigins is shared by the set-up and hudMapPosition, which keeps gate marks and map picture
// aligned.
qv_OverlayPort gHudOverlayPort = {};
HudOrigins gHudOrigins;
// Filled in by setupRaceHud; drawLapTimes puts it in the best-lap slots until a lap is complete.
int16_t gHudDashTexture = -1;
// Holds at most 63 characters, longer names being cut. setupRaceHud empties it, so a name stored
// before the set-up does not outlive it.
char gRaceOverPictureName[64] = {};

namespace {

// One engine value with two uses: as a pivot it centres the picture on its position, as a width or
// height it takes the texture's own size.
constexpr float kCentre = qv_kOverlayTextureSize;
constexpr float kHudPanelDepth = -19.0f;

int16_t named(const char* name) { return qv_GetTextureIDFromName(name); }
int16_t commonSprite(int32_t n) { return static_cast<int16_t>(gHighestCommonTextureId + n); }

// One slot of the set-up table. The pivot is the picture's top-left corner unless given.
struct Slot {
  int32_t index;
  int16_t texture;
  float x;
  float y;
  float depth;
  bool hidden = false;
  float pivotX = 0.0f;
  float pivotY = 0.0f;
  float width = qv_kOverlayTextureSize;
  float height = qv_kOverlayTextureSize;
  // In units of 65536 to the turn, so 16384 is a quarter turn.
  int16_t rotation = 0;
};

void create(const Slot& s) {
  qv_NewOverlay(s.index);
  qv_Overlay o;
  qv_InitOverlay(&o);
  // Starts from the record the engine holds for the new slot, so fields the table does not name,
  // such as the colour, keep the engine's values when the record is written back.
  qv_GetOverlayInfo(s.index, &o);
  o.texture = s.texture;
  o.x = s.x;
  o.y = s.y;
  o.depth = s.depth;
  o.pivotX = s.pivotX;
  o.pivotY = s.pivotY;
  o.width = s.width;
  o.height = s.height;
  o.rotation = s.rotation;
  if (s.hidden) o.flags = static_cast<uint8_t>(o.flags & ~qv_kOverlayVisible);
  qv_SetOverlayInfo(s.index, &o);
}

void createCentred(int32_t index, int16_t texture, float x, float y, float depth, bool hidden = false) {
  create({index, texture, x, y, depth, hidden, kCentre, kCentre});
}

}  // namespace

int16_t hudSmallDigit(char c) {
  // The cast to unsigned keeps a negative char from indexing in front of the table. The entry is
  // read for any character, but only digits return it; others give -1.
  const int32_t t = gHudGlyphTextures[static_cast<uint8_t>(c)];
  return c >= '0' && c <= '9' ? static_cast<int16_t>(t) : -1;
}

int16_t hudMediumDigit(int32_t digit) {
  if (digit < 0 || digit > 9) return -1;
  // The medium digits lie in the same table as the small ones, at the ten characters from '&' to
  // '/', directly before '0': digit 3 is the entry of ')'.
  return static_cast<int16_t>(gHudGlyphTextures['&' + digit]);
}

int16_t hudLargeDigit(char c) {
  return c >= '0' && c <= '9' ? static_cast<int16_t>(gHudLargeDigitTextures[c - '0']) : -1;
}

void hudMapPosition(float x, float y, float* mapX, float* mapY) {
  const float size = terrainWorldSize();
  // A point off the venue's ground (a sled beyond its edge) stands at the map's edge nearest to it.
  auto toMap = [size](float v) { return size > 0.0f ? std::clamp(static_cast<int32_t>(200.0f * v / size), 0, 199) : 0; };
  // The map is 200 pixels wide and high, and its y axis is flipped because world y grows upwards
  // and screen y downwards. In a world of size 1000 the point (250, 250) gives 50 and 50, which is
  // 50 from the map's left edge and 149 below its top. A size of 0 puts everything in the lower
  // left corner.
  const int32_t dx = toMap(x), dy = toMap(y);
  *mapX = static_cast<float>(gHudOrigins.mapX + dx);
  *mapY = static_cast<float>(gHudOrigins.mapY + 199 - dy);
}

void setHudSlotPicture(int32_t slot, int16_t texture) {
  qv_Overlay o;
  qv_GetOverlayInfo(slot, &o);
  // The recompute flag is set only when the picture really changes, so writing the same digit in
  // each pass does not ask the engine for a recompute.
  if (o.texture != texture) {
    o.texture = texture;
    o.flags = static_cast<uint8_t>(o.flags | qv_kOverlayRecompute);
  }
  qv_SetOverlayInfo(slot, &o);
  qv_SetOverlayVisibility(slot, true);
}

void setRaceOverOverlayPicture(const char* fileName) {
  if (fileName == nullptr) return;
  std::snprintf(gRaceOverPictureName, sizeof gRaceOverPictureName, "%s", fileName);
  // Without a live port only the name is kept and no slot is touched.
  if (gHudOverlayPort.state != 34) return;
  qv_OverlayPort* previous = qv_GetCurrentOverlayPort();
  qv_SetCurrentOverlayPort(&gHudOverlayPort);
  qv_Overlay o;
  qv_GetOverlayInfo(kHudRaceOver, &o);
  o.texture = named(fileName);
  o.flags = static_cast<uint8_t>(o.flags | qv_kOverlayRecompute);
  qv_SetOverlayInfo(kHudRaceOver, &o);
  // Gives the caller back the port it was working with; if none was current, the HUD port stays
  // selected.
  if (previous != nullptr && previous != &gHudOverlayPort) qv_SetCurrentOverlayPort(previous);
}

void hideAllSprites() {
  for (int32_t slot = 0; slot < kHudSlotCount; ++slot) {
    // While the pre-start camera flag is set the start picture keeps whatever visibility it was
    // given, because no routine of the pass would switch it on again.
    if (slot == kHudStartPicture && gPreStartCameraFlag != 0) continue;
    qv_SetOverlayVisibility(slot, false);
  }
}

void addViewToHudPort() {
  if (gHudOverlayPort.state != 34) return;
  qv_SetCurrentOverlayPort(&gHudOverlayPort);
  qv_AddViewPortToOverlayPort(&gGameViewPort);
}

void setHudViewSize(int32_t width, int32_t height) {
  // The map and meter corners repeat the positions that setupRaceHud gives the map and the speed
  // dial, so they have to be changed together. A view of 800 by 600 gives 10, 384 for the map and
  // 500, 464 for the meters.
  gHudOrigins = HudOrigins{10, height - 216, width - 300, height - 136};
}

void releaseRaceHud() {
  if (gHudOverlayPort.state == 34) qv_ReleaseOverlayPort(&gHudOverlayPort);
}

// Does not release a port that is still live; releaseRaceHud has to do that before a second
// set-up.
void setupRaceHud() {
  const qv_ViewPort& view = gGameViewPort;
  const float W = static_cast<float>(view.width);
  const float H = static_cast<float>(view.height);
  const int32_t w = view.width, h = view.height;
  // Must precede the gate marks below, whose places hudMapPosition works out from these origins.
  setHudViewSize(w, h);

  qv_InitOverlayPort(&gHudOverlayPort);
  gHudOverlayPort.imageBuffer = view.imageBuffer;
  gHudOverlayPort.rowBytes = view.rowBytes;
  gHudOverlayPort.portRect[0] = view.x;
  gHudOverlayPort.portRect[1] = view.y;
  // The rectangle holds left, top, right and bottom edges, not a width and a height.
  gHudOverlayPort.portRect[2] = view.x + w;
  gHudOverlayPort.portRect[3] = view.y + h;
  gHudOverlayPort.capacity = 512;
  gHudOverlayPort.recomputeAll = 0;
  gHudOverlayPort.backgroundClearing = 0;
  qv_NewOverlayPort(&gHudOverlayPort);
  qv_SetCurrentOverlayPort(&gHudOverlayPort);

  const bool lapRace = gRaceStyle == 0;
  const int32_t gates = gCheckPointList != nullptr ? gCheckPointList->getCount() : 0;
  gHudDashTexture = named("s-.jpg");
  gRaceOverPictureName[0] = 0;

  // Starts with no width; drawRaceHud stretches it around its centre at the left edge as a replay
  // advances.
  create({kHudReplayBar, named("redblob.bmp"), 0, H - 26, -20, true, kCentre, kCentre, 0.0f});
  create({kHudSpeedDial, named("mph.jpg"), W - 300, H - 136, -10});
  // The needle turns about a point near its own end, placed 64 to the right of and 64 below the
  // dial's corner; the rev needle sits the same way on its dial. Moving a dial means moving its
  // needle too.
  create({kHudSpeedNeedle, named("meter.jpg"), W - 236, H - 72, -20, false, 4, 2, qv_kOverlayTextureSize,
          qv_kOverlayTextureSize, 16384});
  gRacerList.init();
  gHudPopups.init();
  create({kHudRevDial, named("rpm.jpg"), W - 150, H - 136, -10});
  create({kHudRevNeedle, named("meter.jpg"), W - 86, H - 72, -20, false, 4, 2});
  create({6, 1, -22, 14, -20});
  create({kHudCountdownLabel, named("h_timeout.jpg"), W / 2 - 64, 5, -20});
  for (int32_t i = 0; i < 4; ++i) {
    // The digits stand 9 apart with 4 more after the second, at offsets 0, 9, 22 and 31, which
    // sets minutes and seconds apart.
    create({kHudCountdownSlots + i, hudSmallDigit('1'), W / 2 - 24 + 9 * i + (i >= 2 ? 4 : 0), 35, -20});
  }
  // The panel stands a little behind the digits on it: the engine's depth sort keeps no order among
  // equal depths, and at the digits' own -20 some of them would fall under the panel.
  if (lapRace) {
    create({kHudStatusPanel, named("RightCorner.jpg"), W - 265, 0, kHudPanelDepth});
  } else {
    create({kHudStatusPanel, named("RightCornerStunt.jpg"), W - 265, -4, kHudPanelDepth});
  }
  create({kHudMap, named("VenueMap.jpg"), 10, H - 216, -10});
  if (!lapRace) {
    // Eight rows of seven digits, numbered row by row: row 2, column 3 is the 18th slot, at x 58
    // and y 45.
    for (int32_t r = 0; r < 8; ++r)
      for (int32_t c = 0; c < 7; ++c)
        create({kHudRowScoreSlots + 7 * r + c, hudSmallDigit('0'), 31.0f + 9 * c, 13.0f + 16 * r, -20, true});
  }
  create({kHudPosition, hudLargeDigit('1'), lapRace ? W - 172 : W - 134, lapRace ? 33.0f : 41.0f, -20});
  // This picture is chosen once, here, so the racer count must be final by now; it has a single
  // digit and stops at 9.
  create({kHudRacerCount, hudMediumDigit(gRace.racerCount > 9 ? 9 : gRace.racerCount), lapRace ? W - 126 : W - 76,
          lapRace ? 49.0f : 57.0f, -20});
  if (lapRace) {
    create({kHudGateTens, hudLargeDigit('1'), W - 128, -5, -20});
    create({kHudGateUnits, hudLargeDigit('6'), W - 100, -5, -20});
    // With 12 gates this slot shows the 1 and the next one the 2; with 7 gates it shows the 7 and
    // the next one stays hidden.
    create({kHudGateCount, hudMediumDigit(gates >= 10 ? gates / 10 % 10 : gates % 10), W - 52, 11, -20});
    create({kHudGateCount2, hudMediumDigit(gates % 10), W - 41, 11, -20, true});
    create({kHudLapNumber, hudLargeDigit('1'), W - 90, 70, -20});
    create({kHudLapCount, hudMediumDigit(gRaceLapCount > 9 ? 9 : gRaceLapCount), W - 42, 86, -20});
  }
  // Distances from the right edge for the six digits of a time, in steps of 10 within a pair and
  // 13 between pairs, so minutes, seconds and hundredths stand apart.
  static const float kTimeX[6] = {84, 74, 61, 51, 38, 28};
  if (lapRace) {
    for (int32_t i = 0; i < 6; ++i) create({kHudLapTimeSlots + i, hudSmallDigit('1'), W - kTimeX[i], 145, -20});
    for (int32_t i = 0; i < 6; ++i) create({kHudBestLapSlots + i, gHudDashTexture, W - kTimeX[i], 167, -20});
    for (int32_t i = 0; i < 6; ++i) create({kHudRaceTimeSlots + i, hudSmallDigit('1'), W - kTimeX[i], 189, -20});
    for (int32_t i = 0; i < 7; ++i) create({kHudStuntScoreSlots + i, hudSmallDigit('0'), W - 88 + 10.0f * i, 233, -20});
  } else {
    create({kHudLapTimeSlots, hudSmallDigit('1'), W - 83, 157, -20});
    create({kHudLapTimeSlots + 1, hudSmallDigit('1'), W - 73, 157, -20});
    // The label's picture reaches under the first digit of the limit (a limit of five or six digits
    // starts at W - 100): like the panel, it stands behind the digits.
    create({kHudScoreLimitLabel, named("Scorelimit.jpg"), W - 220, 148, kHudPanelDepth});
    for (int32_t i = 0; i < 6; ++i) create({kHudBestLapSlots + i, hudSmallDigit('0'), W - 100 + 10.0f * i, 156, -20});
    static const float kContestX[4] = {160, 137, 104, 81};
    for (int32_t i = 0; i < 4; ++i) create({kHudRaceTimeSlots + i, hudLargeDigit('1'), W - kContestX[i], 0, -20});
    // Unlike in a lap race, slot 0 is the rightmost here and the numbers run to the left;
    // drawStuntScore depends on this direction.
    for (int32_t i = 0; i < 7; ++i) create({kHudStuntScoreSlots + i, hudLargeDigit('0'), W - 50 - 23.0f * i, 84, -20});
  }
  for (int32_t i = 0; i < 8; ++i) create({kHudRowMarkSlots + i, named("h_checker.jpg"), 2, 15.0f + 16 * i, -20});
  if (lapRace) {
    const int32_t marks = gates < kHudMaxGateMarks ? gates : kHudMaxGateMarks;
    const int16_t check = named("mapCheck.jpg"), goal = named("mapGoal.jpg");
    for (int32_t i = 0; i < marks; ++i) {
      Vector3 p;
      gCheckPointList->getPosition(&p, i);
      float x = 0.0f, y = 0.0f;
      hudMapPosition(p.x, p.y, &x, &y);
      // The pivot of 3 shifts the mark up and to the left, so that the gate's point falls inside
      // the picture and not on its corner.
      create({kHudGateMarkSlots + i, i == gates - 1 ? goal : check, x, y, -15, false, 3, 3});
    }
    // Position 0, 0 is only a start value: drawSpeedAndTimes moves the circle to the next gate
    // whenever it shows it.
    create({kHudNextGateCircle, named("mapCircle.jpg"), 0, 0, -15, false, 7, 7});
  }
  create({0, commonSprite(16), 61, H - 22, -20});
  static const float kSpriteX[4] = {23, 42, 69, 88};
  for (int32_t i = 0; i < 4; ++i) create({15 + i, commonSprite(30), kSpriteX[i], H - 22, -20});
  createCentred(kHudStartPicture, commonSprite(62), W / 2, H / 2, -20, true);
  create({28, commonSprite(55), W / 2 - 161, H - 40, -15});
  create({29, commonSprite(56), W / 2 + 95, H - 40, -15});
  create({30, commonSprite(57), W / 2, 7, -15, false, kCentre, 0});
  createCentred(kHudStartPrompt, named("press_space_to_start_race"), W / 2, H / 2, -100);
  // A quarter larger than the view, so its edges stay outside. At depth -120 it covers the start
  // prompt and the waiting picture at -100, while the race-over picture at -200 stays readable in
  // front of the dark screen.
  create({kHudFade, commonSprite(106), W / 2, H / 2, -120, false, kCentre, kCentre, 1.25f * W, 1.25f * H});
  createCentred(kHudWaiting, named("waiting_for_players"), W / 2, H / 4, -100);
  create({kHudLabelBar, commonSprite(40), 0, H - 32, -10, false, 0, 0, W});
  createCentred(kHudBadConnection, named("bad_connection"), W / 2, 54, -10, true);
  createCentred(kHudRaceOver, named("race_over_timelimit"), W / 2, H / 4, -200, true);
  createCentred(kHudWatchOthers, named("watch_other_players"), W / 2, H / 4 + 64, -200, true);
  createCentred(39, named("near_limit"), W / 2, H - 116, -10, true);
  for (int32_t i = 0; i < 8; ++i) {
    createCentred(kHudMarkerSlots + i, commonSprite(78), W / 2, static_cast<float>(view.y) + H / 2, -10, true);
  }
  for (int32_t i = 0; i < 8; ++i) {
    qv_NewOverlay(kHudFlareSlots + i);
    qv_Overlay o;
    qv_GetOverlayInfo(kHudFlareSlots + i, &o);
    o.texture = commonSprite(6);
    // Depths run from -30 to -51 in steps of 3, so no two flares share a depth and their drawing
    // order stays defined.
    o.depth = -30.0f - 3.0f * i;
    o.flags = static_cast<uint8_t>(o.flags & ~qv_kOverlayVisible);
    qv_SetOverlayInfo(kHudFlareSlots + i, &o);
  }
}

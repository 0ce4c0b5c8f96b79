// The race HUD's per-frame routines: the race step's HUD pass, the status display of a running race
// (meters, status panel, map marks, times, stunt score, messages), the pre-start display, the race-over
// fade and the camera label line.
#include "game/race/hud/hud_draw.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/game_clock.h"
#include "engine/base/game_hooks.h"
#include "engine/data/texture_table.h"
#include "game/audio/commentator.h"
#include "game/audio/sound.h"
#include "game/race/camera/camera_view.h"
#include "game/race/camera/producer.h"
#include "game/race/camera/producer_scenes.h"
#include "game/race/hud/hud_overlays.h"
#include "game/race/replay_store.h"
#include "game/race/hud/hud_popups.h"
#include "game/race/hud/message_lines.h"
#include "game/race/hud/racer_list.h"
#include "game/race/hud/text_port_hud.h"
#include "game/race/race_hooks.h"
#include "game/race/race_limits.h"
#include "game/race/race_setup.h"
#include "game/race/race_state.h"
#include "game/race/race_time_text.h"
#include "game/racer/game_object.h"
#include "game/settings/game_settings.h"
#include "game/settings/menu_string_table.h"
#include "game/shell/engine_setup.h"
#include "game/shell/frame_clock.h"
#include "game/sim/fsm_rider.h"
#include "game/sim/physical_object.h"
#include "game/sim/rider_state.h"
#include "game/sim/sim_hooks.h"
#include "game/sim/sled_body.h"
#include "game/world/checkpoints.h"
#include "game/world/collision_hooks.h"
#include "platform/random.h"

namespace {

// Turns the state of the race into overlay slots of the HUD port. drawRaceHud makes the port
// current and hides the slots, then the camera mode decides which routine runs; the routines write
// pictures, rotations, positions and alpha into slots and switch them visible again, so a slot
// that nobody touches in a pass stays off the screen. drawHudOverlays has the engine draw the
// result, so it belongs after the routines that fill the slots. drawRaceOverFade selects no port
// itself and relies on the HUD port being current. The waiting list and the camera label go to
// text ports of their own instead.
constexpr float kFrozenRaceTime = 2580.0f;  // the race time shown stops at 43:00.00

int16_t gMphTexture = -1;
int16_t gKmhTexture = -1;
// The bits record that a lookup was made, not that it succeeded, so a name is looked up once and
// its result is kept whatever it was.
uint8_t gMeterLookups = 0;  // bit 0: "mph.jpg" looked up, bit 1: "kmh.jpg"

// Setting 1 picks the mph dial and any other value the km/h dial; drawMeters has already returned
// for 0.
int16_t meterDial(int32_t setting) {
  if (setting == 1) {
    if ((gMeterLookups & 1) == 0) gMphTexture = qv_GetTextureIDFromName("mph.jpg");
    gMeterLookups |= 1;
    return gMphTexture;
  }
  if ((gMeterLookups & 2) == 0) gKmhTexture = qv_GetTextureIDFromName("kmh.jpg");
  gMeterLookups |= 2;
  return gKmhTexture;
}

// Reads the whole record back first so that only the rotation changes, then shows the slot,
// because the pass began by hiding it. A full turn is 65536 units.
void setRotation(int32_t slot, int16_t rotation) {
  qv_Overlay o;
  qv_GetOverlayInfo(slot, &o);
  o.rotation = rotation;
  qv_SetOverlayInfo(slot, &o);
  qv_SetOverlayVisibility(slot, true);
}

void setAlpha(int32_t slot, float factor) {
  // The clamp keeps the product within 0 to 255 before the cast to a byte. The callers count on
  // it: the race-over fade passes factors above 1 once its five seconds are over.
  const float f = factor < 0.0f ? 0.0f : (factor > 1.0f ? 1.0f : factor);
  qv_Overlay o;
  qv_GetOverlayInfo(slot, &o);
  o.color[3] = static_cast<uint8_t>(f * 255.0f);
  qv_SetOverlayInfo(slot, &o);
  qv_SetOverlayVisibility(slot, true);
}

void setPosition(int32_t slot, float x, float y) {
  qv_Overlay o;
  qv_GetOverlayInfo(slot, &o);
  o.x = x;
  o.y = y;
  qv_SetOverlayInfo(slot, &o);
  qv_SetOverlayVisibility(slot, true);
}

// The six characters "MMSShh" of a time, each part 0 when negative.
void timeDigits(float seconds, char out[7]) {
  int32_t m = RaceTimeMinutes(seconds), s = RaceTimeSeconds(seconds), h = RaceTimeHundredths(seconds);
  if (m < 0) m = 0;
  if (s < 0) s = 0;
  if (h < 0) h = 0;
  // The remainders hold each part to two characters, so the text fills exactly six plus the
  // terminator: 1 minute, 23 seconds and 45 hundredths give "012345", and minute 100 shows as 00.
  std::snprintf(out, 7, "%02d%02d%02d", m % 100, s % 60, h % 100);
}

// Character i goes to slot firstSlot + i, so the slots of a number must be consecutive and the
// text must hold at least count characters.
void showSmallDigits(int32_t firstSlot, const char* text, int32_t count) {
  for (int32_t i = 0; i < count; ++i) setHudSlotPicture(firstSlot + i, hudSmallDigit(text[i]));
}

void showLargeDigits(int32_t firstSlot, const char* text, int32_t count) {
  for (int32_t i = 0; i < count; ++i) setHudSlotPicture(firstSlot + i, hudLargeDigit(text[i]));
}

// The race-end countdown: after the first finisher of a network race, or after the 2400-s limit.
void drawRaceEndCountdown() {
  const RaceLimitState& s = gRaceLimits;
  const bool started = (gNetworkGame != 0 && s.firstFinisher != 0) || s.limit2400Reached != 0;
  // The countdown disappears once the timeout has run out or the race is declared over; its label
  // and digits then simply stay hidden, as the pass left them.
  if (!started || s.firstFinishTime + s.finishTimeout < gGameClock || gRace.raceOver != 0) return;
  qv_SetOverlayVisibility(kHudCountdownLabel, true);
  // Adding 1 after the truncation makes the last second read 1 instead of 0: with 59.5 s left the
  // display says 60, with 0.5 s left it says 1.
  int32_t remaining = static_cast<int32_t>(s.finishTimeout - (gGameClock - s.firstFinishTime)) + 1;
  if (remaining < 0) remaining = 0;
  char text[16];
  std::snprintf(text, sizeof text, "%02d%02d", remaining / 60 % 100, remaining % 60);
  showSmallDigits(kHudCountdownSlots, text, 4);
}

void drawMeters(const GameObject* me) {
  const int32_t setting = gGameSettings.show_meters;
  if (setting == 0) return;
  setHudSlotPicture(kHudSpeedDial, meterDial(setting));
  qv_SetOverlayVisibility(kHudRevDial, true);
  // A racer without a body keeps both values at 0, which leaves the needles at their low ends
  // instead of hiding the meters.
  float v = 0.0f, e = 0.0f;
  if (me->body != nullptr) {
    const auto* sled = static_cast<const PhysicalKVShipObject*>(me->body);
    v = sled->velocity.length();
    e = sled->track.speed * 100.0f;
  }
  // The angle is 310 degrees minus 0.045 per unit of speed, so 1000 units turn the needle by 45
  // degrees, to 265. At rest 310 degrees are 56433 units, too many for 16 bits; going through
  // int32_t first lets the value wrap to -9103, which is the same direction.
  setRotation(kHudSpeedNeedle, static_cast<int16_t>(static_cast<int32_t>((180.0f - 2.0f * (0.0225f * v - 65.0f)) *
                                                                         65536.0f / 360.0f)));
  // A fresh random term in each pass makes the rev needle tremble.
  const float j = platform::gameRandomUnit() / 10.0f - 0.05f;
  const float kmh = e * 3.6f / 100.0f / 2.0f;
  // Two straight lines, steep at low track speed and flatter above it. They meet at the switch:
  // for e = 7.94, kmh is about 0.143 and both give about -1.5, so the needle does not jump there.
  // Changing one line means moving the other or the threshold.
  float r = e >= 7.94f ? kmh * 6.8f - 2.472f + j : kmh * 14.0f - 3.5f + j;
  // Both stops get a random term of their own, since clamping discards j and the needle would
  // otherwise freeze there. A standing track gives about -3.5 and so ends up at the lower stop.
  if (r > 3.3f) r = 3.3f + platform::gameRandomUnit() / 10.0f;
  if (r < -3.0f) r = -3.0f + platform::gameRandomUnit() / 10.0f;
  // Nine units of r span 260 degrees, and a larger r means a smaller angle: the lower stop at -3
  // lies near 262 degrees, the upper one at 3.3 near 80.
  setRotation(kHudRevNeedle,
              static_cast<int16_t>(static_cast<int32_t>((45.0f - (r - 4.5f) * 260.0f / 9.0f) * 65536.0f / 360.0f)));
}

// A new stunt score of the local racer: the stunt pop-up and its digits.
void spawnStuntPopups(GameObject* me) {
  FSMRider* rider = riderMachine(me);
  if (rider == nullptr) return;
  uint8_t combo = 0;
  const int32_t score = rider->takeLastComboScore(&combo);
  // -1 means there is no new score. A score of 0 still gets the pop-up but no digits, because the
  // loop below skips leading zeros and finds nothing else.
  if (score == -1) return;
  const float W = static_cast<float>(gGameViewPort.width);
  gHudPopups.spawn(3, gGameViewPort.width / 2, gGameViewPort.height / 3, 80, 20, 16, 4, 1, 0.8f, 0.0f);
  commentLapTime(combo != 0, score);
  char text[16];
  std::snprintf(text, sizeof text, "%06d", score < 0 ? 0 : score % 1000000);
  int32_t first = 0;
  while (first < 6 && text[first] == '0') ++first;
  const int32_t n = 6 - first;
  const int32_t step = static_cast<int32_t>(W * 0.1f);
  // The digits are centred on the view and placed from the right. For 450 in a view 800 wide, step
  // is 80 and x starts at 480: the 0 stands at 480, the 5 at 400 and the 4 at 320.
  int32_t x = (step * (n - 1)) / 2 + gGameViewPort.width / 2;
  for (int32_t i = 5; i >= first; --i) {
    // The digits 0 to 9 use the ten consecutive numbers 13 to 22 as first argument, so these must
    // stay together and in order.
    gHudPopups.spawn(13 + (text[i] - '0'), x, gGameViewPort.height / 3, 15, 7, 15, 7, 1, 1.4f, 0.4f);
    x -= step;
  }
}

// The contest's time counts down to its time limit, with or without a score limit: a contest that
// ends at a score ends at the time limit too when nobody reaches it, and a clock counting up from
// 00:00 would not tell when. Once the score limit is reached the time stands where it was then.
void drawContestStatus() {
  const int32_t limit = static_cast<int32_t>(gRaceTimeLimit);
  const float clock = gScoreLimitOn != 0 && gRaceLimits.scoreLimitReached != 0 ? gRaceLimits.scoreLimitTime : gGameClock;
  // Adding 1 before truncating rounds the remaining time up: with a limit of 300 and the clock at
  // 299.5 the display says 1, and it reaches 0 at 301. The clamp to the limit covers the first
  // second and the negative clock before the start.
  int32_t t = static_cast<int32_t>(static_cast<float>(limit) - clock + 1.0f);
  if (t > limit) t = limit;
  if (t < 0) t = 0;
  char text[16];
  std::snprintf(text, sizeof text, "%02d%02d", t / 60 % 100, t % 60);
  showLargeDigits(kHudRaceTimeSlots, text, 4);
  if (gScoreLimitOn != 0) {
    std::snprintf(text, sizeof text, "%d", gScoreLimit);
    // A contest has no best lap, so setupRaceHud places these six slots beside the score limit
    // label. The number is written from the left, and slots beyond its last digit stay hidden.
    for (int32_t i = 0; text[i] != 0 && i < 6; ++i) setHudSlotPicture(kHudBestLapSlots + i, hudSmallDigit(text[i]));
    qv_SetOverlayVisibility(kHudScoreLimitLabel, true);
  }
}

void drawLapTimes(const GameObject* me) {
  const bool frozen = gGameClock >= kFrozenRaceTime;
  char text[8];
  // For a finished racer the clock stops at the time of the last gate.
  float raceTime = me->finished != 0 ? me->lastGateTime : gGameClock;
  if (frozen) raceTime = kFrozenRaceTime;
  timeDigits(raceTime, text);
  showSmallDigits(kHudRaceTimeSlots, text, 6);
  if (me->laps > 0) {
    timeDigits(me->bestLap, text);
    showSmallDigits(kHudBestLapSlots, text, 6);
  } else {
    for (int32_t i = 0; i < 6; ++i) setHudSlotPicture(kHudBestLapSlots + i, gHudDashTexture);
  }
  const float lap = gGameClock - me->lapStartTime;
  // For the first five seconds of a new lap the time of the lap just completed stays up: with a
  // lap start at 95 the display holds the last lap at clock 98 and runs again from 100. The first
  // lap has no predecessor, hence the test on laps below.
  const bool young = RaceTimeMinutes(lap) == 0 && RaceTimeSeconds(lap) < 5;
  if (me->laps > 0 && (young || me->finished != 0)) {
    timeDigits(me->lastLapTime, text);
  } else {
    timeDigits(frozen ? kFrozenRaceTime - me->lapStartTime : lap, text);
  }
  showSmallDigits(kHudLapTimeSlots, text, 6);
}

void drawStuntScore(const GameObject* me) {
  char text[16];
  const int32_t score = riderStuntScore(me);
  std::snprintf(text, sizeof text, "%07d", score < 0 ? 0 : score % 10000000);
  bool shown = false;
  int32_t k = 0;
  for (int32_t i = 0; i < 7; ++i) {
    // Leading zeros are skipped, but the last digit is shown even when it is 0, so a score of 0
    // reads "0".
    shown = shown || text[i] != '0' || i == 6;
    if (!shown) continue;
    if (gRaceStyle == 0) {
      setHudSlotPicture(kHudStuntScoreSlots + i, hudSmallDigit(text[i]));
    } else {
      ++k;
      // In a contest setupRaceHud lays the score slots out from right to left, so counting down
      // from the slot after them starts at the leftmost place: 450 puts its 4 at W - 188, the 5 at
      // W - 165 and the 0 at W - 142. This depends on the row-mark slots following directly after
      // the seven score slots.
      setHudSlotPicture(kHudRowMarkSlots - k, hudLargeDigit(text[i]));
    }
  }
}

int32_t gateCount() { return gCheckPointList != nullptr ? gCheckPointList->getCount() : 0; }

void drawGateStatus(const GameObject* me) {
  const int32_t gates = gateCount();
  // After the finish the gate count itself is shown, so the display ends on a full count such as
  // 12 of 12.
  const int32_t n = me->finished != 0 ? gates : me->nextGate;
  // Below ten the tens slot is not touched and stays hidden, so no leading zero appears.
  if (n >= 10) setHudSlotPicture(kHudGateTens, hudLargeDigit(static_cast<char>('0' + n / 10 % 10)));
  setHudSlotPicture(kHudGateUnits, hudLargeDigit(static_cast<char>('0' + n % 10)));
  // After the finish the picture is left alone and the slot only shown, which keeps the last lap's
  // number instead of counting one further.
  if (me->finished == 0) {
    const int32_t lap = me->laps + 1 > 9 ? 9 : me->laps + 1;
    setHudSlotPicture(kHudLapNumber, hudLargeDigit(static_cast<char>('0' + (lap < 0 ? 0 : lap))));
  }
  qv_SetOverlayVisibility(kHudLapNumber, true);
  qv_SetOverlayVisibility(kHudLapCount, true);
  qv_SetOverlayVisibility(kHudGateCount, true);
  // setupRaceHud puts the tens digit in the first count slot when there are ten gates or more and
  // the only digit there otherwise, so the second slot is needed just for two-digit counts.
  if (gates >= 10) qv_SetOverlayVisibility(kHudGateCount2, true);
}

// The host counts as ready at once. Another machine asks the hook about its own slot and counts as
// still loading while the hook or the local racer is missing.
bool localRacerReady() {
  if (raceNetIsHost()) return true;
  return gLocalPlayer != nullptr && gRaceHooks.playerReady != nullptr && gRaceHooks.playerReady(gLocalPlayer->slot);
}

void checkText(const char* text) {
  if (gErrorCode != 0) FatalClientError(text);
}

void printWaitingList() {
  qvu_LLTSetCurrentTextPort(&gWaitingTextPort);
  checkText("qvu_LLTSetCurrentTextPort error");
  qvu_LLTSetCursorPos(0, 0);
  checkText("qvu_LLTSetCursorPos error");
  qvu_LLTClearTextPort();
  checkText("qvu_LLTClearTextPort error");
  qvu_LLTSetCursorPos(0, 0);
  checkText("qvu_LLTSetCursorPos error");
  const GameObject* last = gPlayerList;
  while (last != nullptr && last->next != nullptr) last = last->next;
  // Starts at the tail and follows prev, so the racers are printed in the reverse order of
  // gPlayerList.
  for (const GameObject* r = last; r != nullptr; r = r->prev) {
    // A remote racer counts as ready as soon as one state of his has arrived.
    const bool ready = r == gLocalPlayer ? localRacerReady() : r->net.statesReceived > 0;
    char line[128];
    std::snprintf(line, sizeof line, "%16s : %s\n", r->name,
                  gMenuStringTable.getMenuString(ready ? "GameWaitingReady" : "GameWaitingLoading"));
    qvu_LLTPrintString(line);
  }
  qvu_LLTRedrawTextPort();
  checkText("qvu_LLTRedrawTextPort error");
}

}  // namespace

void drawSpeedAndTimes() {
  GameObject* me = gLocalPlayer;
  // Comes first because the list drawn below and the place taken from indexOf both read the
  // standings.
  gRacerList.updateStandings();
  drawRaceEndCountdown();
  if (gGameSettings.show_status != 0) qv_SetOverlayVisibility(kHudStatusPanel, true);
  if (gGameSettings.show_map != 0) qv_SetOverlayVisibility(kHudMap, true);
  if (me != nullptr) drawMeters(me);
  gRacerList.draw();
  gHudPopups.update();
  // The pop-ups run their course while a menu is open over the race, but unseen: they would stand in
  // the middle of the screen under the menu's rows and texts (the countdown's bands, stunt scores).
  if (gMenuActive != 0) {
    for (int32_t i = 0; i < kHudPopupRecords; ++i) qv_SetOverlayVisibility(kHudPopupFirstSlot + i, false);
  }
  // Runs after the pop-ups' update, so a new stunt pop-up gets its first update in a later pass.
  // Replays spawn none.
  if (me != nullptr && gReplayPlaying == 0) spawnStuntPopups(me);
  const bool lapRace = gRaceStyle == 0;
  if (me != nullptr && gGameSettings.show_status != 0) {
    const int32_t place = gRacerList.indexOf(me);
    // The slot holds a single digit, so the place is limited to 1 to 9; the lower limit also
    // covers the 0 that indexOf gives for an empty list.
    setHudSlotPicture(kHudPosition, hudLargeDigit(static_cast<char>('0' + (place < 1 ? 1 : (place > 9 ? 9 : place)))));
    qv_SetOverlayVisibility(kHudRacerCount, true);
    if (lapRace) {
      drawLapTimes(me);
    } else {
      drawContestStatus();
    }
    drawStuntScore(me);
  }
  const int32_t gates = gateCount();
  if (lapRace && gGameSettings.show_map != 0) {
    // The same limit as in setupRaceHud, so only mark slots that were created are shown.
    const int32_t marks = gates < kHudMaxGateMarks ? gates : kHudMaxGateMarks;
    for (int32_t i = 0; i < marks; ++i) qv_SetOverlayVisibility(kHudGateMarkSlots + i, true);
  }
  if (me != nullptr && lapRace && gGameSettings.show_status != 0) drawGateStatus(me);
  // The range test must come before getPosition, since nextGate is used as an index into the gate
  // list.
  if (me != nullptr && lapRace && gGameSettings.show_map != 0 && me->finished == 0 && gCheckPointList != nullptr &&
      me->nextGate >= 0 && me->nextGate < gates) {
    Vector3 p;
    gCheckPointList->getPosition(&p, me->nextGate);
    float x = 0.0f, y = 0.0f;
    hudMapPosition(p.x, p.y, &x, &y);
    setPosition(kHudNextGateCircle, x, y);
  }
  if (me != nullptr && !raceNetIsHost()) qv_SetOverlayVisibility(kHudBadConnection, me->net.silent != 0);
  if (me != nullptr) {
    // (The race-over flag also stands for the race-over fade, which runs from the moment it is set.)
    const bool watch = gNetworkGame != 0 && gRace.raceOver == 0 && me->lastGateTime + 3.0f < gGameClock &&
                       (riderInState10(me) || gReplayPlaying != 0) && gRace.racerCount > 1 &&
                       gGameSettings.show_status != 0;
    // Called with false as well, so the hint is switched off explicitly when one of the conditions
    // no longer holds.
    qv_SetOverlayVisibility(kHudWatchOthers, watch);
  }
  if (gMenuActive == 0) drawMessageLines();
  if (gRace.preStart == 0) qv_SetOverlayVisibility(kHudLabelBar, gProducerLabelFlag != 0);
}

void drawWaitingText() {
  if (gRace.preStart != 0) {
    // While a menu is open over the race its rows and texts stand where these messages do, and the
    // space bar goes to the menu: the prompt and the waiting list wait until it is closed.
    const bool menuOpen = gMenuActive != 0;
    if (!menuOpen && gNetworkGame != 0) {
      qv_SetOverlayVisibility(kHudWaiting, true);
      printWaitingList();
    } else if (!menuOpen && gNetworkGame == 0 && gGameClock > -61.0f) {
      qv_SetOverlayVisibility(kHudStartPrompt, true);
    }
    const float a = gFrameTime - gRace.raceLoadedTime;
    // Five seconds after loading the fade slot is no longer touched and so stays hidden; from then
    // on the master gain follows the volume setting, a volume of 80 giving 0.8.
    if (a >= 5.0f) {
      setMasterGainValue(static_cast<float>(gGameSettings.game_volume) / 100.0f);
    } else {
      // Nearly opaque for three seconds, then linear to clear at five: 4 s after loading the
      // factor is 0.5.
      const float f = a <= 3.0f ? 0.99f : 1.0f - (a - 3.0f) / 2.0f;
      setAlpha(kHudFade, f);
    }
  }
  gRacerList.updateStandings();
}

void drawRaceOverFade() {
  if (gRace.raceOver != 0) {
    // x counts down from 5 to 0. At 4 s it is 1 and the factor 0.5; after 5 s it goes negative,
    // the factor exceeds 1 and setAlpha holds it at full, so the screen stays dark.
    const float x = 5.0f - (gFrameTime - gRace.raceOverTime);
    const float f = x > 2.0f ? 0.0f : 1.0f - x / 2.0f;
    setAlpha(kHudFade, f);
    qv_SetOverlayVisibility(kHudRaceOver, true);
  } else if (gRaceStyle != 0 && (gRaceLimits.timeLimitReached != 0 || gRaceLimits.scoreLimitReached != 0)) {
    qv_SetOverlayVisibility(kHudRaceOver, true);
  }
}

void drawCameraLabel() {
  qvu_LLTSetCurrentTextPort(&gCameraLabelTextPort);
  checkText("qvu_LLTSetCurrentTextPort error");
  qvu_LLTClearTextPort();
  if (gProducerLabelFlag != 0) {
    qvu_LLTSetCursorPos(0, 0);
    checkText("qvu_LLTSetCursorPos error");
    // Forces a terminator into the last byte, so printing stops inside the array even when the
    // text fills it completely.
    gProducerLabelText[sizeof gProducerLabelText - 1] = 0;
    qvu_LLTPrintString(gProducerLabelText);
  }
  qvu_LLTRedrawTextPort();
  checkText("qvu_LLTRedrawTextPort error");
}

void drawRaceHud(bool preStart) {
  // setupRaceHud may not have run or the port may be released already; state 34 is the condition
  // under which this code touches the port.
  if (gHudOverlayPort.state != 34) return;
  qv_SetCurrentOverlayPort(&gHudOverlayPort);
  hideAllSprites();
  if (gCameraMode == 0 || gCameraMode == 1) {
    // While a replay still moves the local racer along the scripted path, the slots stay hidden as
    // hideAllSprites left them.
    const bool startRun = gReplayPlaying != 0 && gLocalPlayer != nullptr && gLocalPlayer->sim.onScriptedPath != 0;
    if (!startRun) drawSpeedAndTimes();
  } else if (gCameraMode == 2) {
    if (gSceneHudMode == 0) {
      drawWaitingText();
    } else if (gSceneHudMode == 1 && gReplayPlaying == 0) {
      drawSpeedAndTimes();
    }
  }
  if (preStart) return;
  if (gProducerLabelFlag != 0) {
    qv_SetOverlayVisibility(kHudLabelBar, true);
    const float length = gReplayStore.header.length;
    if (gReplayPlaying != 0 && gGameClock > 0.0f) {
      qv_Overlay o;
      qv_GetOverlayInfo(kHudReplayBar, &o);
      // The bar is centred on the left edge of the view, so half of it lies outside and the width
      // is doubled to make up for it: at 30 s of 120 in a view 800 wide it is 400 wide and covers
      // the left 200. A length of 0 gives an empty bar instead of a division by zero.
      o.width = length > 0.0f ? 2.0f * static_cast<float>(gGameViewPort.width) * (gGameClock / length) : 0.0f;
      qv_SetOverlayInfo(kHudReplayBar, &o);
      qv_SetOverlayVisibility(kHudReplayBar, true);
    }
  }
}

void drawHudOverlays() {
  if (gHudOverlayPort.state != 34) return;
  qv_SetCurrentOverlayPort(&gHudOverlayPort);
  qv_DrawOverlays(1);
}

void hudSoundStep() {}

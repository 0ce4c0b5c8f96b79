// The race HUD on the sample venue with the engine's real overlay port (test back end): the slots and
// pictures the status display shows for scripted race states, the stunt contest's panel, the race-end
// countdown, the meters, the gate marks of a long course, the fades, the race step's choice by camera
// mode, and the direction arrow's aim.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/game_clock.h"
#include "engine/data/texture_table.h"
#include "engine/scene/instance.h"
#include "game/race/camera/camera_view.h"
#include "game/race/camera/producer.h"
#include "game/race/camera/producer_scenes.h"
#include "game/race/hud/direction_arrow.h"
#include "game/race/hud/hud_draw.h"
#include "game/race/hud/hud_overlays.h"
#include "game/race/hud/racer_list.h"
#include "game/race/race_limits.h"
#include "game/race/race_setup.h"
#include "game/race/race_state.h"
#include "game/race/racer_pool.h"
#include "game/racer/game_object.h"
#include "game/settings/game_settings.h"
#include "game/settings/race_lap_count.h"
#include "game/shell/engine_setup.h"
#include "game/shell/frame_clock.h"
#include "game/sim/sim_hooks.h"
#include "game/world/checkpoints.h"
#include "game/world/collision_hooks.h"
#include "game/world/level_resources.h"
#include "game/world/texture_loader.h"
#include "game/world/pose_transform.h"
#include "tests/game/support/world_fixture.h"

namespace {

class RaceHud : public world_testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    loadSampleVenueForRace();
    if (HasFatalFailure()) return;
    setUpLevelResources();
    const std::string fatal = fatalMessage([] {
      gCheckPointList = new CheckPointList(64);
      gCheckPointList->loadFile();
    });
    ASSERT_EQ(fatal, "");
    ASSERT_EQ(gErrorCode, 0);
    gGameViewPort.width = 640;
    gGameViewPort.height = 480;
    gGameViewPort.rowBytes = 1280;
    gRace = RaceContext{};
    gRace.racerCount = 1;
    gRaceStyle = 0;
    gRaceLapCount = 3;
    gNetworkGame = 0;
    gReplayPlaying = 0;
    gMenuActive = 0;
    gScoreLimitOn = 0;
    gScoreLimit = 0;
    gRaceTimeLimit = 0.0f;
    resetRaceLimitState();
    gGameSettings.show_meters = 2;
    gGameSettings.show_status = 1;
    gGameSettings.show_map = 1;
    gCameraMode = 0;
    gSceneHudMode = 0;
    gPreStartCameraFlag = 0;
    gProducerLabelFlag = 0;
    initRacerObject(&me_);
    std::strcpy(me_.name, "Local");
    me_.kind = kRacerLocal;
    gPlayerList = nullptr;
    insertRacer(&gPlayerList, &me_);
    gLocalPlayer = &me_;
    indexRacersBySlot();
    buildRaceOrderList();
    gGameClock = 10.0f;
    gFrameTime = 100.0f;
    ASSERT_EQ(fatalMessage([] { setupRaceHud(); }), "");
    ASSERT_EQ(gErrorCode, 0);
  }
  void TearDown() override {
    qv_ClearError();
    releaseRaceHud();
    delete gCheckPointList;
    gCheckPointList = nullptr;
    gPlayerList = nullptr;
    gLocalPlayer = nullptr;
    gRaceOrder = nullptr;
    for (GameObject*& e : gRacersBySlot) e = nullptr;
    gRace = RaceContext{};
    gRaceStyle = 0;
    gGameClock = 0.0f;
    resetRaceLimitState();
    WorldFixture::TearDown();
  }

  // The picture a slot shows ("s1", "xl0", "m3" ...; a common sprite, which has no name, as "#" and its
  // number), "" when it is hidden.
  static std::string shown(int32_t slot) {
    qv_Overlay o;
    qv_GetOverlayInfo(slot, &o);
    if ((o.flags & qv_kOverlayVisible) == 0 || (o.flags & qv_kOverlayInUse) == 0) return "";
    const char* name = qv_GetTextureName(o.texture);
    if (name == nullptr) return "?";
    return name[0] != 0 ? name : "#" + std::to_string(o.texture - gHighestCommonTextureId);
  }
  // The digits (or '-') of a run of digit slots; '_' for a hidden one.
  static std::string digits(int32_t first, int32_t count) {
    std::string out;
    for (int32_t i = 0; i < count; ++i) {
      const std::string name = shown(first + i);
      out += name.empty() ? '_' : name.back();
    }
    return out;
  }
  static qv_Overlay info(int32_t slot) {
    qv_Overlay o;
    qv_GetOverlayInfo(slot, &o);
    return o;
  }
  static void frame() {
    hideAllSprites();
    drawSpeedAndTimes();
    ASSERT_EQ(gErrorCode, 0);
  }
  GameObject me_;
};

TEST_F(RaceHud, LapRaceTimesFollowTheRaceState) {
  struct Case {
    const char* what;
    float clock;
    int16_t laps;
    uint8_t finished;
    float lapStart, lastLap, bestLap, lastGate;
    const char* raceTime;
    const char* bestTime;
    const char* lapTime;
  } cases[] = {
      {"running", 83.45f, 0, 0, 0.0f, 0.0f, 99999.9f, 0.0f, "012345", "------", "012345"},
      {"before the start", -4.2f, 0, 0, 0.0f, 0.0f, 99999.9f, 0.0f, "000000", "------", "000000"},
      {"a new lap shows the last", 83.0f, 1, 0, 80.0f, 75.3f, 75.3f, 80.0f, "012300", "011530", "011530"},
      {"past 5 s the lap runs", 90.0f, 1, 0, 80.0f, 75.3f, 75.3f, 80.0f, "013000", "011530", "001000"},
      {"finished: the finish time", 300.0f, 3, 1, 200.0f, 66.0f, 65.25f, 266.5f, "042650", "010525", "010600"},
      {"frozen at 43:00.00", 2600.0f, 2, 0, 2500.0f, 70.0f, 70.0f, 2500.0f, "430000", "011000", "012000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gGameClock = c.clock;
    me_.laps = c.laps;
    me_.finished = c.finished;
    me_.lapStartTime = c.lapStart;
    me_.lastLapTime = c.lastLap;
    me_.bestLap = c.bestLap;
    me_.lastGateTime = c.lastGate;
    frame();
    EXPECT_EQ(digits(kHudRaceTimeSlots, 6), c.raceTime);
    EXPECT_EQ(digits(kHudBestLapSlots, 6), c.bestTime);
    EXPECT_EQ(digits(kHudLapTimeSlots, 6), c.lapTime);
  }
}

TEST_F(RaceHud, StatusPanelGatesLapsAndStuntScore) {
  const int32_t gates = gCheckPointList->getCount();
  ASSERT_GT(gates, 1);
  ASSERT_LT(gates, 10);
  me_.nextGate = 1;
  frame();
  EXPECT_EQ(shown(kHudStatusPanel), "RightCorner");
  EXPECT_EQ(shown(kHudMap), "VenueMap");
  EXPECT_EQ(shown(kHudPosition), "xl1");
  EXPECT_EQ(shown(kHudRacerCount), "m1");
  EXPECT_EQ(shown(kHudGateUnits), "xl1");
  EXPECT_EQ(shown(kHudLapNumber), "xl1");
  EXPECT_EQ(shown(kHudLapCount), "m3");
  EXPECT_EQ(shown(kHudGateCount), "m" + std::to_string(gates)) << "below 10 gates one digit";
  EXPECT_EQ(shown(kHudGateCount2), "");
  // A score of 0 shows one "0" at the right end.
  EXPECT_EQ(digits(kHudStuntScoreSlots, 7), "______0");
  // Every gate has its mark, the last the goal; the circle stands on the next gate's mark.
  for (int32_t i = 0; i < gates; ++i) EXPECT_EQ(shown(kHudGateMarkSlots + i), i == gates - 1 ? "mapGoal" : "mapCheck");
  EXPECT_EQ(shown(kHudGateMarkSlots + gates), "");
  EXPECT_EQ(info(kHudNextGateCircle).x, info(kHudGateMarkSlots + 1).x);
  EXPECT_EQ(info(kHudNextGateCircle).y, info(kHudGateMarkSlots + 1).y);
  // Marks stand inside the 200 x 200 map at (10, 264).
  for (int32_t i = 0; i < gates; ++i) {
    EXPECT_GE(info(kHudGateMarkSlots + i).x, 10.0f);
    EXPECT_LT(info(kHudGateMarkSlots + i).x, 210.0f);
    EXPECT_GE(info(kHudGateMarkSlots + i).y, 264.0f);
    EXPECT_LT(info(kHudGateMarkSlots + i).y, 464.0f);
  }
  // Finished: all gates counted, no circle, the lap number kept.
  me_.finished = 1;
  me_.laps = 3;
  frame();
  EXPECT_EQ(shown(kHudGateUnits), "xl" + std::to_string(gates));
  EXPECT_EQ(shown(kHudNextGateCircle), "");
  EXPECT_EQ(shown(kHudLapNumber), "xl1");
  // Without status and map nothing of them shows.
  gGameSettings.show_status = 0;
  gGameSettings.show_map = 0;
  frame();
  for (int32_t slot : {int32_t{kHudStatusPanel}, int32_t{kHudMap}, int32_t{kHudPosition}, int32_t{kHudGateMarkSlots},
                       int32_t{kHudRaceTimeSlots}, int32_t{kHudLapNumber}}) {
    EXPECT_EQ(shown(slot), "") << slot;
  }
}

// The position digit is the local racer's place by gates passed over the race: a racer ahead by a gate
// leads, however early the others reached their last gate and on whichever lap; one gate behind gives
// the place below.
TEST_F(RaceHud, PositionFollowsTheGatesPassed) {
  const int16_t gates = static_cast<int16_t>(gCheckPointList->getCount());
  ASSERT_GT(gates, 2);
  GameObject others[3];
  gRace.racerCount = 4;
  ASSERT_EQ(gRacerList.addRacer(&me_), 1);
  for (int i = 0; i < 3; ++i) {
    GameObject& o = others[i];
    initRacerObject(&o);
    std::snprintf(o.name, sizeof o.name, "Rider%d", i + 1);
    o.kind = kRacerComputer;
    o.slot = static_cast<uint8_t>(i + 1);
    insertRacer(&gPlayerList, &o);
    ASSERT_EQ(gRacerList.addRacer(&o), i + 2);
  }
  struct Case {
    const char* what;
    int16_t myLaps, myGate;
    float myGateTime;
    int16_t theirLaps, theirGate;
    float theirGateTime;
    const char* position;
  } cases[] = {
      {"two gates ahead", 0, 2, 30.0f, 0, 0, 0.0f, "xl1"},
      {"one gate ahead, reached later", 0, 2, 40.0f, 0, 1, 5.0f, "xl1"},
      {"ahead over the lap line", 1, 0, 90.0f, 0, static_cast<int16_t>(gates - 1), 60.0f, "xl1"},
      {"a lap ahead", 2, 1, 200.0f, 1, 1, 120.0f, "xl1"},
      {"one gate behind", 0, 1, 10.0f, 0, 2, 30.0f, "xl4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gGameClock = c.myGateTime + 1.0f;
    me_.laps = c.myLaps;
    me_.nextGate = c.myGate;
    me_.lastGateTime = c.myGateTime;
    for (GameObject& o : others) {
      o.laps = c.theirLaps;
      o.nextGate = c.theirGate;
      o.lastGateTime = c.theirGateTime;
    }
    frame();
    EXPECT_EQ(shown(kHudPosition), c.position);
    EXPECT_EQ(gRacerList.racerAt(1) == &me_, std::string(c.position) == "xl1");
  }
  gPlayerList = &me_;
  me_.next = me_.prev = nullptr;
}

TEST_F(RaceHud, TenLapsOrMoreShowNine) {
  releaseRaceHud();
  gRaceLapCount = 12;
  setupRaceHud();
  me_.laps = 10;
  frame();
  EXPECT_EQ(shown(kHudLapCount), "m9");
  EXPECT_EQ(shown(kHudLapNumber), "xl9");
}

TEST_F(RaceHud, LongCourseMarksTheFirst46GatesAndTheCircleFollowsTheNextGate) {
  releaseRaceHud();
  std::string text;
  for (int i = 0; i < 50; ++i) {
    char line[96];
    std::snprintf(line, sizeof line, "%s%d 1000 300 %d 1400 300", i ? "\r\n" : "", 2000 + 200 * i, 2000 + 200 * i);
    text += line;
  }
  delete gCheckPointList;
  gCheckPointList = new CheckPointList(64);
  gCheckPointList->loadText(text.data(), text.size());
  ASSERT_EQ(gCheckPointList->getCount(), 50);
  setupRaceHud();
  ASSERT_EQ(gErrorCode, 0);
  me_.nextGate = 48;
  frame();
  for (int32_t i = 0; i < kHudMaxGateMarks; ++i) EXPECT_EQ(shown(kHudGateMarkSlots + i), "mapCheck") << i;
  EXPECT_EQ(info(kHudGateMarkSlots + kHudMaxGateMarks).flags & qv_kOverlayInUse, 0) << "no 47th mark";
  Vector3 p;
  gCheckPointList->getPosition(&p, 48);
  float x = 0.0f, y = 0.0f;
  hudMapPosition(p.x, p.y, &x, &y);
  EXPECT_EQ(info(kHudNextGateCircle).x, x);
  EXPECT_EQ(info(kHudNextGateCircle).y, y);
  EXPECT_EQ(shown(kHudGateTens), "xl4");
  EXPECT_EQ(shown(kHudGateUnits), "xl8");
  EXPECT_EQ(shown(kHudGateCount), "m5");
  EXPECT_EQ(shown(kHudGateCount2), "m0");
}

TEST_F(RaceHud, RaceEndCountdownShowsItsLastSecondAndEnds) {
  gRaceLimits.limit2400Reached = 1;
  gRaceLimits.firstFinishTime = 2400.0f;
  gRaceLimits.finishTimeout = 180.0f;
  struct Case {
    float clock;
    uint8_t over;
    const char* shownDigits;
  } cases[] = {{2400.5f, 0, "0300"}, {2519.0f, 0, "0102"}, {2579.5f, 0, "0001"}, {2580.2f, 0, ""}, {2500.0f, 1, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clock);
    gGameClock = c.clock;
    gRace.raceOver = c.over;
    frame();
    const bool on = c.shownDigits[0] != 0;
    EXPECT_EQ(shown(kHudCountdownLabel), on ? "h_timeout" : "");
    EXPECT_EQ(digits(kHudCountdownSlots, 4), on ? c.shownDigits : "____");
  }
  // Outside network races a first finisher starts no countdown.
  resetRaceLimitState();
  gRaceLimits.firstFinisher = 1;
  gRaceLimits.firstFinishTime = 100.0f;
  gRaceLimits.finishTimeout = 60.0f;
  gGameClock = 110.0f;
  gRace.raceOver = 0;
  frame();
  EXPECT_EQ(shown(kHudCountdownLabel), "");
  gNetworkGame = 1;
  frame();
  EXPECT_EQ(digits(kHudCountdownSlots, 4), "0051");
  gNetworkGame = 0;
}

TEST_F(RaceHud, MetersSettingChoosesTheDialOnly) {
  struct Case {
    int32_t setting;
    const char* dial;
  } cases[] = {{0, ""}, {1, "mph"}, {2, "kmh"}, {1, "mph"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    gGameSettings.show_meters = c.setting;
    frame();
    EXPECT_EQ(shown(kHudSpeedDial), c.dial);
    const bool on = c.setting != 0;
    EXPECT_EQ(shown(kHudSpeedNeedle), on ? "meter" : "");
    EXPECT_EQ(shown(kHudRevDial), on ? "rpm" : "");
    EXPECT_EQ(shown(kHudRevNeedle), on ? "meter" : "");
  }
  // Standing still: the speed needle at trunc((180 + 130) x 65536 / 360); the rev needle at its lowest
  // reading, -3 plus a tremble below a tenth: between the angles of -2.9 and -3.
  EXPECT_EQ(info(kHudSpeedNeedle).rotation, static_cast<int16_t>(56433));
  const uint16_t rev = static_cast<uint16_t>(info(kHudRevNeedle).rotation);
  EXPECT_GE(rev, 47108);
  EXPECT_LE(rev, 47633);
}

TEST_F(RaceHud, StuntContestCountsItsTimeDownWithOrWithoutAScoreLimitAndShowsTheLimit) {
  releaseRaceHud();
  gRaceStyle = 1;
  gRaceTimeLimit = 120.0f;
  setupRaceHud();
  ASSERT_EQ(gErrorCode, 0);
  struct Case {
    float clock;
    const char* time;
  } countdown[] = {{30.0f, "0131"}, {-10.0f, "0200"}, {119.5f, "0001"}, {200.0f, "0000"}};
  // A contest with a score limit ends at its time limit too when nobody reaches the score: its time
  // counts down to that limit as a time-limit contest's does.
  for (const int32_t scoreLimit : {0, 50000}) {
    gScoreLimitOn = scoreLimit != 0 ? 1 : 0;
    gScoreLimit = scoreLimit;
    for (const Case& c : countdown) {
      SCOPED_TRACE(testing::Message() << "score limit " << scoreLimit << ", clock " << c.clock);
      gGameClock = c.clock;
      frame();
      EXPECT_EQ(digits(kHudRaceTimeSlots, 4), c.time);
      EXPECT_EQ(shown(kHudScoreLimitLabel), scoreLimit != 0 ? "Scorelimit" : "");
    }
  }
  EXPECT_EQ(shown(kHudStatusPanel), "RightCornerStunt");
  EXPECT_EQ(shown(kHudStuntScoreSlots + 6), "xl0") << "a score of 0: one large 0, leftmost";
  EXPECT_EQ(shown(kHudStuntScoreSlots + 5), "");
  EXPECT_EQ(shown(kHudGateMarkSlots), "") << "no map marks in a contest";
  // Every limit the host offers, digit by digit from the left.
  struct Limit {
    int32_t limit;
    const char* digits;
  } limits[] = {{50000, "50000_"}, {100000, "100000"}, {200000, "200000"}, {500000, "500000"}};
  for (const Limit& l : limits) {
    gScoreLimit = l.limit;
    frame();
    EXPECT_EQ(digits(kHudBestLapSlots, 6), l.digits);
  }
  // Once the score limit is reached the time stands where it was at that moment.
  gScoreLimit = 50000;
  gGameClock = 75.9f;
  frame();
  const std::string reachedAt = digits(kHudRaceTimeSlots, 4);
  EXPECT_EQ(reachedAt, "0045");
  gRaceLimits.scoreLimitReached = 1;
  gRaceLimits.scoreLimitTime = 75.9f;
  gGameClock = 90.0f;
  frame();
  EXPECT_EQ(digits(kHudRaceTimeSlots, 4), reachedAt);
}

TEST_F(RaceHud, RaceStepChoosesByCameraModeAndFades) {
  // The producer's pre-start scene: the start prompt and the dark screen of the first 3 s.
  gRace.preStart = 1;
  gRace.raceLoadedTime = gFrameTime - 1.0f;
  gGameClock = -50.0f;
  gCameraMode = 2;
  gSceneHudMode = 0;
  drawRaceHud(true);
  EXPECT_EQ(shown(kHudStartPrompt), "press_space_to_start_race");
  EXPECT_EQ(shown(kHudStatusPanel), "");
  EXPECT_EQ(info(kHudFade).color[3], 252);
  // Not while a menu is open over the race (the space bar is the menu's then).
  gMenuActive = 1;
  drawRaceHud(true);
  EXPECT_EQ(shown(kHudStartPrompt), "");
  EXPECT_EQ(info(kHudFade).color[3], 252) << "the fade-in runs on";
  gMenuActive = 0;
  gRace.raceLoadedTime = gFrameTime - 4.0f;  // half-way through the fade-in
  drawRaceHud(true);
  EXPECT_EQ(info(kHudFade).color[3], 127);
  // Other camera procedures draw no HUD; the producer's label brings its bar.
  gRace.preStart = 0;
  gCameraMode = 3;
  gProducerLabelFlag = 1;
  drawRaceHud(false);
  EXPECT_EQ(shown(kHudStatusPanel), "");
  EXPECT_EQ(shown(kHudLabelBar), "#40");
  gProducerLabelFlag = 0;
  gCameraMode = 1;
  drawRaceHud(false);
  EXPECT_EQ(shown(kHudStatusPanel), "RightCorner");
  EXPECT_EQ(shown(kHudLabelBar), "");
  // The race-over fade: clear for 3 s, dark after 5 s, the picture shown throughout.
  setRaceOverOverlayPicture("race_over.jpg");
  gRace.raceOver = 1;
  for (float since : {1.0f, 4.0f, 6.0f}) {
    gRace.raceOverTime = gFrameTime - since;
    drawRaceHud(false);
    drawRaceOverFade();
    EXPECT_EQ(shown(kHudRaceOver), "race_over");
    EXPECT_EQ(info(kHudFade).color[3], since < 3.0f ? 0 : (since < 5.0f ? 127 : 255)) << since;
  }
  // The start picture survives the hiding while the pre-start camera runs.
  qv_SetOverlayVisibility(kHudStartPicture, true);
  gPreStartCameraFlag = 1;
  hideAllSprites();
  EXPECT_NE(shown(kHudStartPicture), "");
  gPreStartCameraFlag = 0;
  hideAllSprites();
  EXPECT_EQ(shown(kHudStartPicture), "");
}

TEST_F(RaceHud, ArrowAimsAtTheNearestPointOfTheGateLine) {
  const int32_t last = gCheckPointList->getCount() - 1;
  Vector3 c;
  gCheckPointList->getPosition(&c, 1);
  const float w = gCheckPointList->getWidth(1) / 2.0f;
  const float h = gCheckPointList->getHeading(1);
  const Vector3 axis{-std::sin(h), std::cos(h), 0.0f};
  const Vector3 across{std::cos(h), std::sin(h), 0.0f};
  struct Case {
    float along;  // the racer's place along the gate line, in half widths
    float expected;
  } cases[] = {{0.0f, 0.0f}, {0.5f, 0.5f}, {-0.9f, -0.9f}, {3.0f, 1.0f}, {-7.0f, -1.0f}};
  for (const Case& k : cases) {
    const Vector3 p{c.x + k.along * w * axis.x + 900.0f * across.x, c.y + k.along * w * axis.y + 900.0f * across.y, c.z};
    const Vector3 aim = directionArrowAim(p, 1);
    EXPECT_NEAR(aim.x, c.x + k.expected * w * axis.x, 0.5f) << k.along;
    EXPECT_NEAR(aim.y, c.y + k.expected * w * axis.y, 0.5f) << k.along;
  }
  // Before the start gate is crossed the arrow points at the last gate; after it at the next one.
  createDirectionArrow();
  ASSERT_NE(gDirectionArrow, nullptr);
  DynamicOrientedPositionObject body;
  body.position = Vector3{c.x - 3000.0f * axis.x, c.y - 3000.0f * axis.y, c.z + 50.0f};
  me_.body = &body;
  gGameSettings.show_direction_arrow = 1;
  const auto yawTowards = [&](int32_t gate) {
    const Vector3 aim = directionArrowAim(body.position, gate);
    OrientedObject o;
    o.setFromPoints(body.position.x, body.position.y, body.position.z, aim.x, aim.y, aim.z);
    o.wrap();
    return static_cast<uint16_t>(static_cast<int32_t>(o.yaw * 32768.0f / 3.14159f));
  };
  updateDirectionArrow();
  EXPECT_EQ(gDirectionArrow->flags & 1, 1);
  EXPECT_NEAR(gDirectionArrow->pos.angles[0], yawTowards(last), 2);
  EXPECT_EQ(gDirectionArrowStartPassed, 0);
  me_.nextGate = 2;
  updateDirectionArrow();
  EXPECT_EQ(gDirectionArrowStartPassed, 1);
  EXPECT_NEAR(gDirectionArrow->pos.angles[0], yawTowards(2), 2);
  // Hidden by the setting, after the finish and before the start.
  for (int k = 0; k < 3; ++k) {
    gGameSettings.show_direction_arrow = k == 0 ? 0 : 1;
    me_.finished = k == 1 ? 1 : 0;
    gRace.preStart = k == 2 ? 1 : 0;
    updateDirectionArrow();
    EXPECT_EQ(gDirectionArrow->flags & 1, 0) << k;
  }
  resetDirectionArrowGuide();
  EXPECT_EQ(gDirectionArrowStartPassed, 0);
  me_.body = nullptr;
  destroyDirectionArrow();
  EXPECT_EQ(gDirectionArrow, nullptr);
}

}  // namespace

// The race standings on the sample venue with gates of the test's own: the order by progress and
// arrival, finished and dropped-out racers, progress past 2^31 / 2^20 gates, the list rows and map
// arrows, and the commentator's position remarks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "game/audio/commentator.h"
#include "game/race/hud/hud_overlays.h"
#include "game/race/hud/racer_list.h"
#include "game/race/race_setup.h"
#include "game/race/racer_pool.h"
#include "game/racer/game_object.h"
#include "game/racer/session_player.h"
#include "game/settings/game_settings.h"
#include "game/world/checkpoints.h"
#include "game/world/pose_transform.h"
#include "game/world/terrain.h"
#include "engine/base/game_clock.h"
#include "tests/game/race/hud/hud_fixture.h"
#include "tests/game/world/venue_content_fixture.h"

namespace {

constexpr int kRacers = 4;

class Standings : public hud_testing::HudFixture<world_testing::VenueContent> {
 protected:
  void SetUp() override {
    HudFixture::SetUp();
    if (HasFatalFailure()) return;
    loadVenue();
    if (HasFatalFailure()) return;
    gGameViewPort.width = hud_testing::kViewWidth;  // the venue's load made its own view port
    gGameViewPort.height = hud_testing::kViewHeight;
    setHudViewSize(hud_testing::kViewWidth, hud_testing::kViewHeight);  // the map's origin, as the set-up keeps it
    useGates(8);
    for (int s = 0; s <= 9; ++s) picture(("arrow_HUD_" + std::to_string(s) + ".jpg").c_str());
    picture("h_dnf.jpg");
    picture("h_checker.jpg");
    for (int k = 0; k < 8; ++k) {
      qv_NewOverlay(kRowMarkSlots + k);
      qv_Overlay o = slot(kRowMarkSlots + k);
      o.texture = qv_GetTextureIDFromName("h_checker.jpg");
      o.flags = static_cast<uint8_t>(o.flags & ~qv_kOverlayVisible);
      qv_SetOverlayInfo(kRowMarkSlots + k, &o);
    }
    gPlayerList = nullptr;
    for (int i = kRacers - 1; i >= 0; --i) {
      initRacerObject(&racers[i]);
      racers[i].slot = static_cast<uint8_t>(i);
      std::snprintf(racers[i].name, sizeof racers[i].name, "Racer %d", i);
      racers[i].body = &bodies[i];
      insertRacer(&gPlayerList, &racers[i]);
    }
    gLocalPlayer = &racers[0];
    gRaceOrder = nullptr;
    gRacerList.init();
    for (GameObject& r : racers) gRacerList.addRacer(&r);
    gGameSettings.show_score = 1;
    gGameSettings.show_map = 1;
    gGameSettings.voice_on = 1;
    gGameClock = 100.0f;
    resetCommentator();
    ASSERT_EQ(gErrorCode, 0);
  }
  void TearDown() override {
    gRacerList.releaseSprites();
    gRacerList.init();
    delete gCheckPointList;
    gCheckPointList = nullptr;
    gPlayerList = nullptr;
    gRaceOrder = nullptr;
    gRaceStyle = 0;
    gLocalPlayer = nullptr;
    for (SessionPlayer& p : gSessionPlayers) p = SessionPlayer{};
    HudFixture::TearDown();
  }
  // `count` gates in a row up the venue, 1000 units apart.
  static void useGates(int count) {
    delete gCheckPointList;
    gCheckPointList = new CheckPointList(64);
    std::string text;
    for (int i = 0; i < count; ++i) {
      text += std::to_string(4000 + 100 * i) + " " + std::to_string(2000 + 1000 * i) + " 0 " +
              std::to_string(4800 + 100 * i) + " " + std::to_string(2000 + 1000 * i) + " 0";
      if (i + 1 < count) text += "\n";
    }
    gCheckPointList->loadText(text.data(), text.size());
    ASSERT_EQ(gCheckPointList->getCount(), count);
  }
  std::vector<int> order() const {
    std::vector<int> out;
    for (int p = 1; p <= gRacerList.count(); ++p) out.push_back(gRacerList.racerAt(p)->slot);
    return out;
  }
  void place(int i, float x, float y, float yaw = 0.0f) {
    bodies[i].position = Vector3{x, y, 0.0f};
    bodies[i].setAngles(yaw, 0.0f, 0.0f);
  }
  GameObject racers[kRacers];
  DynamicOrientedPositionObject bodies[kRacers];
};

TEST(CompareScores, HighestFirst) {
  EXPECT_EQ(compareScoresDescending({0, 5.0}, {1, 3.0}), -1);
  EXPECT_EQ(compareScoresDescending({0, 3.0}, {1, 5.0}), 1);
  EXPECT_EQ(compareScoresDescending({0, 3.0}, {1, 3.0}), 0);
}

TEST_F(Standings, ProgressThenArrivalFinishedFirstDroppedOutLast) {
  // Racers 1 and 2 on the same lap and gate: 2 got there first. Racer 3 is further on but drops out.
  racers[0].laps = 0, racers[0].nextGate = 5, racers[0].lastGateTime = 30.0f;
  racers[1].laps = 1, racers[1].nextGate = 3, racers[1].lastGateTime = 50.0f;
  racers[2].laps = 1, racers[2].nextGate = 3, racers[2].lastGateTime = 48.0f;
  racers[3].laps = 2, racers[3].nextGate = 6, racers[3].lastGateTime = 70.0f;
  gRacerList.updateStandings();
  EXPECT_EQ(order(), (std::vector<int>{3, 2, 1, 0}));
  gSessionPlayers[3].resultValue = 75;
  gRacerList.markDidNotFinish(&racers[3]);
  EXPECT_TRUE(visible(kRowMarkSlots + 3));  // the last row shows the mark
  EXPECT_EQ(slot(kRowMarkSlots + 3).texture, qv_GetTextureIDFromName("h_dnf.jpg"));
  racers[0].laps = 3, racers[0].nextGate = 0, racers[0].finished = 1, racers[0].lastGateTime = 200.0f;
  gRacerList.updateStandings();
  EXPECT_EQ(order(), (std::vector<int>{0, 2, 1, 3}));
  EXPECT_EQ(gRacerList.indexOf(&racers[0]), 1);
  EXPECT_EQ(gRacerList.indexOf(&racers[3]), 4);
  GameObject stranger;
  EXPECT_EQ(gRacerList.indexOf(&stranger), 4);  // not in the list: the count
  EXPECT_EQ(gRacerList.racerAt(0), nullptr);
  EXPECT_EQ(gRacerList.racerAt(5), nullptr);
  // A finished racer is never marked.
  gRacerList.markDidNotFinish(&racers[0]);
  EXPECT_EQ(gRacerList.didNotFinishOrder[0], 0);
}

// Racers with equal scores stand in the race order, the order the race's results list: a stunt
// contest that stays 0 to 0, and a lap race whose racers stand level.
TEST_F(Standings, EqualScoresStandInTheRaceOrder) {
  for (const int16_t style : {1, 0}) {
    SCOPED_TRACE(style == 0 ? "lap race" : "stunt contest");
    gRaceStyle = style;
    for (int i = 0; i < kRacers; ++i) place(i, 5000, 3000);
    // The race order as the gates left it (racer 0 through first, racer 1 last), then everyone level.
    const float gateTimes[kRacers] = {10.0f, 40.0f, 20.0f, 30.0f};
    for (int i = 0; i < kRacers; ++i) racers[i].nextGate = 1, racers[i].lastGateTime = gateTimes[i];
    const int16_t styleNow = gRaceStyle;
    gRaceStyle = 0;
    buildRaceOrderList();
    for (GameObject& r : racers) sortRacerIntoOrder(&r);
    gRaceStyle = styleNow;
    for (GameObject& r : racers) r.nextGate = 0;
    std::vector<int> raceOrder;
    for (const GameObject* o = gRaceOrder; o != nullptr; o = o->orderNext) raceOrder.push_back(o->slot);
    ASSERT_EQ(raceOrder, (std::vector<int>{0, 2, 3, 1}));
    gRacerList.updateStandings();
    EXPECT_EQ(order(), raceOrder);
  }
}

TEST_F(Standings, SixtyLapsOfFortyGatesStillRankByProgress) {
  useGates(40);
  racers[0].laps = 59, racers[0].nextGate = 30, racers[0].lastGateTime = 3000.0f;  // 2390 gates
  racers[1].laps = 59, racers[1].nextGate = 39, racers[1].lastGateTime = 3100.0f;  // 2399
  racers[2].laps = 51, racers[2].nextGate = 10, racers[2].lastGateTime = 2600.0f;  // 2050
  racers[3].laps = 40, racers[3].nextGate = 0, racers[3].lastGateTime = 2000.0f;   // 1600
  gRacerList.updateStandings();
  EXPECT_EQ(order(), (std::vector<int>{1, 0, 2, 3}));
}

TEST_F(Standings, RowsFollowTheStandingsAndArrowsTheRacers) {
  const float size = terrainWorldSize();
  ASSERT_GT(size, 0.0f);
  // The local racer's arrow is the larger one, drawn above the others.
  EXPECT_EQ(slot(kMapArrowSlots + 0).texture, qv_GetTextureIDFromName("arrow_HUD_9.jpg"));
  EXPECT_EQ(slot(kMapArrowSlots + 0).width, 16.0f);
  EXPECT_EQ(slot(kMapArrowSlots + 0).depth, -20.0f);
  EXPECT_EQ(slot(kMapArrowSlots + 2).texture, qv_GetTextureIDFromName("arrow_HUD_2.jpg"));
  EXPECT_EQ(slot(kMapArrowSlots + 2).width, 12.0f);
  EXPECT_EQ(slot(kMapArrowSlots + 2).depth, -17.0f);
  racers[2].nextGate = 4;
  racers[2].instance.pos.angles[0] = 16384;
  place(2, size / 2, size / 4);
  gRacerList.updateStandings();
  gRacerList.draw();
  EXPECT_EQ(order()[0], 2);
  EXPECT_EQ(slot(kStandingsTagSlots + 2).y, 14.0f);  // first row
  EXPECT_TRUE(visible(kStandingsTagSlots + 2));
  EXPECT_EQ(slot(kMapArrowSlots + 2).x, 10.0f + 100.0f);
  EXPECT_EQ(slot(kMapArrowSlots + 2).y, (480.0f - 216.0f) + 199.0f - 50.0f);
  EXPECT_EQ(slot(kMapArrowSlots + 2).rotation, 16384);
  EXPECT_TRUE(visible(kMapArrowSlots + 2));
  EXPECT_FALSE(visible(kRowMarkSlots + 0));  // nobody finished
  // A racer beyond the venue's ground stands on the map's edge nearest to it, inside its frame
  // (x 10 to 209, y H - 216 to H - 17), never over the view around the map.
  struct Off {
    float x, y, mapX, mapY;
  };
  const float top = 480.0f - 216.0f, bottom = top + 199.0f;
  for (const Off& off : {Off{size / 2, size + 3000.0f, 110.0f, top}, Off{-800.0f, size / 4, 10.0f, bottom - 50.0f},
                         Off{size + 10.0f, -5000.0f, 209.0f, bottom}}) {
    SCOPED_TRACE(std::to_string(off.x) + ", " + std::to_string(off.y));
    place(2, off.x, off.y);
    gRacerList.draw();
    EXPECT_EQ(slot(kMapArrowSlots + 2).x, off.mapX);
    EXPECT_EQ(slot(kMapArrowSlots + 2).y, off.mapY);
  }
}

TEST_F(Standings, TheCommentatorRemarksOnTheLocalRacersPlace) {
  // Racer 1 just ahead of the local racer, 1000 units up the course; the others far behind.
  place(0, 5000, 3000);
  place(1, 5000, 4000);
  place(2, 5000, 100);
  place(3, 5000, 100);
  racers[0].nextGate = 2;
  racers[1].nextGate = 3;
  gRacerList.updateStandings();
  EXPECT_EQ(gRacerList.indexOf(&racers[0]), 2);
  EXPECT_TRUE(lastRemarkSound() >= 99 && lastRemarkSound() <= 101) << lastRemarkSound();  // overtaken
  // The local racer passes it: first place with nobody of its lap ahead.
  gGameClock = 110.0f;
  place(0, 5000, 4600);
  racers[0].nextGate = 4;
  gRacerList.updateStandings();
  EXPECT_EQ(gRacerList.indexOf(&racers[0]), 1);
  EXPECT_TRUE(lastRemarkSound() == 124 || lastRemarkSound() == 127) << lastRemarkSound();  // takes the lead
  // Racer 2 takes the lead far away a lap ahead and racer 1 passes again: third.
  gGameClock = 120.0f;
  racers[2].nextGate = 6, racers[2].laps = 1;
  racers[1].nextGate = 5;
  place(1, 5000, 5200);
  gRacerList.updateStandings();
  EXPECT_EQ(gRacerList.indexOf(&racers[0]), 3);
  // The local racer overtakes racer 1, which is close behind it then.
  resetCommentator();
  gGameClock = 130.0f;
  racers[0].nextGate = 6;
  place(0, 5000, 5800);
  gRacerList.updateStandings();
  EXPECT_EQ(gRacerList.indexOf(&racers[0]), 2);
  EXPECT_TRUE(lastRemarkSound() >= 125 && lastRemarkSound() <= 127) << lastRemarkSound();  // overtakes
}

TEST_F(Standings, NoRemarkWithTheLocalRacerLastAndNobodyNear) {
  place(0, 5000, 100);
  for (int i = 1; i < kRacers; ++i) {
    place(i, 5000, 9000);
    racers[i].nextGate = 6;
  }
  gRacerList.updateStandings();
  EXPECT_EQ(gRacerList.indexOf(&racers[0]), 4);
  EXPECT_EQ(lastRemarkSound(), 0);
  EXPECT_EQ(gRacerList.lastPosition, 4);  // taken silently
}

}  // namespace

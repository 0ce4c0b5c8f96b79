// The race screen's text ports with the engine's real text ports (software kind, test back end, a
// frame buffer in memory): their places on a 640 x 480 display, the speed port current after the race
// set-up, the camera label and waiting lines, and the texts of the displays nothing calls.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/vram.h"
#include "engine/scene/color_port.h"
#include "engine/soft/soft_color_port.h"
#include "game/race/camera/camera_view.h"
#include "game/race/camera/producer.h"
#include "game/race/camera/producer_scenes.h"
#include "game/race/hud/hud_draw.h"
#include "game/race/hud/hud_overlays.h"
#include "game/race/hud/racer_list.h"
#include "game/race/hud/text_port_hud.h"
#include "game/race/race_hooks.h"
#include "game/race/race_state.h"
#include "game/race/racer_pool.h"
#include "game/racer/game_object.h"
#include "game/settings/menu_string_table.h"
#include "game/shell/display_modes.h"
#include "game/shell/engine_setup.h"
#include "game/world/collision_hooks.h"
#include "tests/game/support/world_fixture.h"

namespace {

class TextPortHud : public world_testing::WorldFixture {
 protected:
  int16_t rendererKind() const override { return qv_kRendererSoftware; }
  void SetUp() override {
    WorldFixture::SetUp();
    qv_InitColorPort(&colorPort_);
    colorPort_.depth = 16;
    colorPort_.redMask = 0x7C00;
    colorPort_.greenMask = 0x03E0;
    colorPort_.blueMask = 0x001F;
    ASSERT_TRUE(qv_NewColorPort(&colorPort_));
    qv_SetColorPort(&colorPort_);
    savedScreen_ = gScreen;
    savedView_ = gViewSize;
    frame_.assign(640 * 480, 0);
    gScreen.baseAddress = frame_.data();
    gScreen.rowBytes = 1280;
    gScreen.width = 640;
    gScreen.height = 480;
    gScreen.depth = 16;
    gScreen.valid = 1;
    gViewSize = ViewSize{640, 480, 0};
    gGameViewPort.width = 640;
    gGameViewPort.height = 480;
    gRacerList.init();  // no standings from an earlier race: the waiting list reads them
    InitTextPortHud();
    ASSERT_EQ(gErrorCode, 0);
  }
  void TearDown() override {
    qv_ClearError();
    releaseRaceHud();
    releaseTextPortHud();
    gScreen = savedScreen_;
    gViewSize = savedView_;
    gPlayerList = nullptr;
    gLocalPlayer = nullptr;
    gRaceOrder = nullptr;
    gRacerList.init();
    gRaceHooks = RaceHooks{};
    gNetworkGame = 0;
    gRace = RaceContext{};
    gProducerLabelFlag = 0;
    gProducerLabelText[0] = 0;
    if (colorPort_.state == kColorPortCreated) qv_Soft_ReleaseColorPort(&colorPort_);
    qv_ClearError();
    WorldFixture::TearDown();
  }
  // The rows a port drew at its last redraw, trailing blanks cut.
  static std::vector<std::string> drawnRows(const qv_TextPort& port) {
    const uint8_t* cells = port.buffers[port.bufferIndex ^ 1];
    std::vector<std::string> rows;
    for (int r = 0; r < port.rows; ++r) {
      std::string row(reinterpret_cast<const char*>(cells + r * port.columns), static_cast<size_t>(port.columns));
      row.erase(row.find_last_not_of(' ') + 1);
      rows.push_back(row);
    }
    return rows;
  }
  void addRacers(int count) {
    static const char* const kNames[] = {"Alpha", "Bravo", "Charlie"};
    gPlayerList = nullptr;
    for (int i = count - 1; i >= 0; --i) {
      initRacerObject(&racers_[i]);
      std::strcpy(racers_[i].name, kNames[i]);
      racers_[i].slot = static_cast<uint8_t>(i);
      racers_[i].kind = i == 0 ? kRacerLocal : kRacerNetwork;
      insertRacer(&gPlayerList, &racers_[i]);
    }
    gLocalPlayer = &racers_[0];
    buildRaceOrderList();
  }

  qv_ColorPort colorPort_{};
  qvu_VRAMRecord savedScreen_{};
  ViewSize savedView_{};
  std::vector<uint16_t> frame_;
  GameObject racers_[3];
};

TEST_F(TextPortHud, PortsStandWhereTheDisplayPutsThem) {
  struct Case {
    const qv_TextPort* port;
    int width, height, x, y;
  } cases[] = {
      {&gWaitingTextPort, 240, 80, 184, 248}, {&gHudTextPort2, 192, 96, 208, 48}, {&gHudTextPort3, 176, 96, 400, 48},
      {&gCameraLabelTextPort, 632, 16, 1, 464}, {&gHudTextPort5, 200, 128, 120, 192}, {&gHudTextPort6, 256, 32, 216, 400},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.port->state, qvu_kTextPortCreated);
    EXPECT_EQ(c.port->width, c.width);
    EXPECT_EQ(c.port->height, c.height);
    EXPECT_EQ(c.port->screenX, c.x);
    EXPECT_EQ(c.port->screenY, c.y);
  }
  // Every race set-up makes the two race ports again and leaves the speed port current, red on black.
  for (int race = 0; race < 2; ++race) {
    prepareRaceTextPorts();
    ASSERT_EQ(gErrorCode, 0);
    EXPECT_EQ(qvu_LLTGetCurrentTextPort(), &gSpeedTextPort);
    EXPECT_EQ(gSpeedTextPort.screenY, 252);
    EXPECT_EQ(gSpeedTextPort.foreColor[0], 255);
    EXPECT_EQ(gSpeedTextPort.foreColor[1], 0);
    EXPECT_EQ(gStatisticsTextPort.screenX, 212);
  }
  releaseRaceTextPorts();
  EXPECT_EQ(gSpeedTextPort.state, 0);
  EXPECT_EQ(gStatisticsTextPort.state, 0);
}

TEST_F(TextPortHud, CameraLabelAndWaitingList) {
  std::strcpy(gProducerLabelText, "F1: Follow: PLR1");
  gProducerLabelFlag = 1;
  drawCameraLabel();
  EXPECT_EQ(drawnRows(gCameraLabelTextPort)[0], "F1: Follow: PLR1");
  gProducerLabelFlag = 0;
  drawCameraLabel();
  EXPECT_EQ(drawnRows(gCameraLabelTextPort)[0], "");
  ASSERT_EQ(gErrorCode, 0);

  // A network race waiting for its start: the racers from the last of the list back, names right
  // aligned in 16 columns; the host itself is ready, the others once their states arrive.
  addRacers(3);
  racers_[2].net.statesReceived = 4;
  gNetworkGame = 1;
  gRace.preStart = 1;
  gRaceHooks.isHost = [] { return true; };
  // The HUD's port, bare, for the waiting message and the fade that come with the list.
  qv_InitOverlayPort(&gHudOverlayPort);
  gHudOverlayPort.imageBuffer = frame_.data();
  gHudOverlayPort.rowBytes = 1280;
  gHudOverlayPort.portRect[0] = gHudOverlayPort.portRect[1] = 0;
  gHudOverlayPort.portRect[2] = 640;
  gHudOverlayPort.portRect[3] = 480;
  qv_NewOverlayPort(&gHudOverlayPort);
  qv_SetCurrentOverlayPort(&gHudOverlayPort);
  for (int32_t slot = 0; slot < kHudSlotCount; ++slot) qv_NewOverlay(slot);
  ASSERT_EQ(gErrorCode, 0);
  ASSERT_EQ(fatalMessage([] { drawWaitingText(); }), "");
  const std::string ready = gMenuStringTable.getMenuString("GameWaitingReady");
  const std::string loading = gMenuStringTable.getMenuString("GameWaitingLoading");
  const std::vector<std::string> rows = drawnRows(gWaitingTextPort);
  std::string all;
  for (const std::string& row : rows) all += row;
  const std::string expected = "         Charlie : " + ready + "           Bravo : " + loading + "           Alpha : " + ready;
  EXPECT_EQ(all.substr(0, expected.size()), expected);
}

TEST_F(TextPortHud, DisplaysNothingCallsPrintTheirLines) {
  addRacers(2);
  racers_[0].sim.health = 87;
  prepareRaceTextPorts();
  printHealthLine();
  EXPECT_EQ(drawnRows(gSpeedTextPort)[0], " HEALTH: 087");
  qvu_LLTSetCurrentTextPort(&gSpeedTextPort);
  qvu_LLTSetCursorPos(0, 0);
  printVectorLine();
  EXPECT_EQ(drawnRows(gSpeedTextPort)[0], "gMecul=0 mid=0 vec=0 0 0");
  printNetworkStatistics();
  EXPECT_EQ(drawnRows(gStatisticsTextPort)[0].rfind("FPS: ", 0), 0u);
  EXPECT_NE(drawnRows(gStatisticsTextPort)[0].find(" GE: 0"), std::string::npos);
  printScoreBoard();
  ASSERT_EQ(gErrorCode, 0);
  EXPECT_EQ(gStatisticsTextPort.width, 320);
  EXPECT_EQ(gStatisticsTextPort.screenX, 160);
  std::string all;
  for (const std::string& row : drawnRows(gStatisticsTextPort)) all += row + "|";
  EXPECT_NE(all.find("2   Bravo      000"), std::string::npos) << all;

  // The radar: 100000 units straight ahead is 50 pixels above its centre (W - 70, 66); beyond 60
  // pixels nothing; the local heading turns the picture.
  struct Case {
    float dx, dy, heading;
    bool inside;
    int x, y;
  } cases[] = {{0, 100000, 0, true, 570, 16},        {0, 130000, 0, false, 570, 1},
               {40000, 0, 0, true, 590, 66},         {0, 100000, 1.5707963f, true, 620, 66},
               {-20000, -20000, 0, true, 560, 76}};
  for (const Case& c : cases) {
    int x = 0, y = 0;
    EXPECT_EQ(radarPoint(c.dx, c.dy, c.heading, &x, &y), c.inside);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
}

}  // namespace

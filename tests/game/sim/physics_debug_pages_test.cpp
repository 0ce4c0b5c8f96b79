// The physics debug pages and the debug page overlay with the engine's real text ports (software kind,
// test back end, a frame buffer in memory): the first page and the paging, held keys stepping and
// clamping values, flags switching once per press, the printed lines read back from the ports, the
// sub-step count handed to the local sled, the registration's two groups, the fatal exits of failing
// text-port calls, the overlay's bounds, and the tuning sweep's end state.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/base/vram.h"
#include "engine/draw2d/text_port.h"
#include "engine/scene/color_port.h"
#include "engine/soft/soft_color_port.h"
#include "game/input/debug_keys.h"
#include "game/racer/game_object.h"
#include "game/settings/physics_tunables.h"
#include "game/settings/sled_tuning.h"
#include "game/shell/display_modes.h"
#include "game/sim/debug_pages.h"
#include "game/sim/dynamic_spring.h"
#include "game/sim/physics_debug_page.h"
#include "game/sim/sim_hooks.h"
#include "game/sim/sim_page_hooks.h"
#include "game/sim/sled_body.h"
#include "game/sim/vehicle_physics.h"
#include "game/world/collision_hooks.h"
#include "tests/game/support/world_fixture.h"

namespace {

// These tests run the physics debug pages and the overlay as a frame would, then read back what
// they did. The fixture builds a colour port, a screen record over a vector of pixels and this
// text port, then a local sled with hooks, keys and tunables reset. A test writes the global key
// or control state, calls a draw or update, and checks the tunables and the characters in the
// port's buffers. Since most of this is global state, TearDown puts it back. The port sits at file
// level because the hook's lambda captures nothing.
qv_TextPort gTestSpeedPort = {};

class PhysicsPages : public world_testing::WorldFixture {
 protected:
  int16_t rendererKind() const override { return qv_kRendererSoftware; }
  void SetUp() override {
    WorldFixture::SetUp();
    // The colour port has to be current before a text port is made: with none, setting up a text
    // port fails, as the overlay test without one shows.
    qv_InitColorPort(&colorPort_);
    colorPort_.depth = 16;
    colorPort_.redMask = 0x7C00;
    colorPort_.greenMask = 0x03E0;
    colorPort_.blueMask = 0x001F;
    ASSERT_TRUE(qv_NewColorPort(&colorPort_));
    qv_SetColorPort(&colorPort_);
    savedScreen_ = gScreen;
    frame_.assign(640 * 480, 0);
    gScreen.baseAddress = frame_.data();
    // 640 pixels of 2 bytes each. The screen record points into frame_, so the vector must not be
    // resized while it is in use.
    gScreen.rowBytes = 1280;
    gScreen.width = 640;
    gScreen.height = 480;
    gScreen.depth = 16;
    gScreen.valid = 1;
    qvu_LLTInitTextPort(&gTestSpeedPort);
    gTestSpeedPort.vram = &gScreen;
    gTestSpeedPort.width = 224;
    gTestSpeedPort.height = 160;
    gTestSpeedPort.screenY = 252;
    qvu_LLTNewTextPort(&gTestSpeedPort);
    ASSERT_EQ(gErrorCode, 0);
    gSimHooks = SimHooks{};
    gSimPageHooks = SimPageHooks{};
    gDebugKeys = DebugKeys{};
    gSimPageHooks.speedTextPort = [] { return &gTestSpeedPort; };
    InitVehiclePhysics();
    resetPhysicsTunables();
    resetPhysicsDebugPage();
    racer_.kind = kRacerLocal;
    body_ = std::make_unique<PhysicalKVShipObject>(250.0f, Vector3{1133333.4f, 600000.0f, 1133333.4f}, 1, 9, &racer_);
    racer_.body = body_.get();
    gLocalPlayer = &racer_;
    // A tenth of a second per frame, so a held key that moves a value by 50 a second adds 5 each
    // frame.
    gFrameStep = 0.1f;
  }
  void TearDown() override {
    qv_ClearError();
    // The pages hold addresses inside the body and draw through a text port, so they go before the
    // body and the colour port.
    releaseDebugPages();
    if (gTestSpeedPort.state == qvu_kTextPortCreated) qvu_LLTReleaseTextPort(&gTestSpeedPort);
    gTestSpeedPort = qv_TextPort{};
    gLocalPlayer = nullptr;
    racer_.body = nullptr;
    body_.reset();
    gSimHooks = SimHooks{};
    gSimPageHooks = SimPageHooks{};
    gDebugKeys = DebugKeys{};
    gFrameStep = 0.0f;
    resetPhysicsTunables();
    resetPhysicsDebugPage();
    DeletePhysicalObjectList();
    // frame_ dies with the fixture, so the global screen record must stop pointing at it first.
    gScreen = savedScreen_;
    if (colorPort_.state == kColorPortCreated) qv_Soft_ReleaseColorPort(&colorPort_);
    qv_ClearError();
    WorldFixture::TearDown();
  }
  // The rows a port drew at its last redraw, trailing blanks cut.
  static std::vector<std::string> drawnRows(const qv_TextPort& port) {
    // The port has two text buffers and switches after a redraw, so the one just drawn is the
    // other one: index 0 reads buffer 1, index 1 reads buffer 0.
    const uint8_t* cells = port.buffers[port.bufferIndex ^ 1];
    std::vector<std::string> rows;
    for (int r = 0; r < port.rows; ++r) {
      std::string row(reinterpret_cast<const char*>(cells + r * port.columns), static_cast<size_t>(port.columns));
      // For a row of blanks the search gives npos, and npos + 1 wraps to 0, so the whole row is
      // erased and an empty string remains.
      row.erase(row.find_last_not_of(' ') + 1);
      rows.push_back(row);
    }
    return rows;
  }
  static bool hasRow(const std::vector<std::string>& rows, const std::string& row) {
    for (const std::string& r : rows) {
      if (r == row) return true;
    }
    return false;
  }
  // One frame with the keys given held (F1 ... F12 as 1 ... 12, digits as 100 + d).
  void frame(std::initializer_list<int> keys = {}, bool next = false, bool previous = false) {
    DebugKeys& c = gDebugKeys;
    // Keys not named in this call are released, so a plain frame() is what arms a once-per-press
    // key again.
    c = DebugKeys{};
    for (int k : keys) {
      if (k >= 100) {
        c.digit[k - 100] = 1;
      } else {
        c.function[k - 1] = 1;
      }
    }
    c.nextPage = next ? 1 : 0;
    c.previousPage = previous ? 1 : 0;
    DrawPhysicsDebugPage();
  }
  // Pages forward only and counts on the wrap after page 12, so a page outside 0 to 12 would loop
  // forever. The release frame after each press is needed because a held key pages once, and it
  // also redraws the target page with no key down. If the page is already current, nothing is
  // drawn.
  void goToPage(int page) {
    while (gPhysicsDebugPage != page) {
      frame({}, true);
      frame();
    }
  }

  qv_ColorPort colorPort_{};
  qvu_VRAMRecord savedScreen_{};
  std::vector<uint16_t> frame_;
  GameObject racer_;
  std::unique_ptr<PhysicalKVShipObject> body_;
};

TEST_F(PhysicsPages, FirstPageIsElevenAndPagingWraps) {
  frame();
  EXPECT_EQ(gPhysicsDebugPage, 11);
  EXPECT_TRUE(hasRow(drawnRows(gTestSpeedPort), "Quad friction:"));
  frame({}, true);
  EXPECT_EQ(gPhysicsDebugPage, 12);  // shows nothing
  frame({}, true);                   // still held: once per press
  EXPECT_EQ(gPhysicsDebugPage, 12);
  frame();
  frame({}, true);
  EXPECT_EQ(gPhysicsDebugPage, 0);  // past 12
  EXPECT_TRUE(hasRow(drawnRows(gTestSpeedPort), "General info:"));
  frame();
  frame({}, false, true);
  EXPECT_EQ(gPhysicsDebugPage, 12);  // below 0
  frame();
  frame({}, false, true);
  EXPECT_EQ(gPhysicsDebugPage, 11);
}

TEST_F(PhysicsPages, HeldKeysStepAndClampFlagsSwitchOncePerPress) {
  goToPage(1);
  frame({1});
  frame({1});
  EXPECT_NEAR(gener_susp, 84.0f + 2 * 50.0f * 0.1f, 1e-3f);
  frame({4});
  EXPECT_NEAR(front_susp, 2.75f - 0.1f, 1e-5f);
  for (int i = 0; i < 20; ++i) frame({6});  // start_impact down past 0
  EXPECT_EQ(start_impact, 0.0f);
  // Flags: once per press, however long held.
  ASSERT_EQ(damping, 1);
  frame({101});
  frame({101});
  frame({101});
  EXPECT_EQ(damping, 0);
  frame();
  frame({101});
  EXPECT_EQ(damping, 1);
  frame({102});
  EXPECT_EQ(suspension, 0);

  goToPage(4);  // the sound values stay within 0 and 1.4
  // Six seconds with both keys down, long enough to reach the upper limit of one value and the
  // lower limit of the other.
  for (int i = 0; i < 60; ++i) frame({1, 4});
  EXPECT_FLOAT_EQ(track_vol, 1.4f);
  EXPECT_EQ(var_vol, 0.0f);

  goToPage(10);  // digit keys 1 to 6 step the tuning options
  const int32_t model = gSledTuning.getModel();
  // Two frames with the keys held count as one press, so the model moves on by one of its three
  // values and the clutch goes from 0 to 1.
  frame({101, 106});
  frame({101, 106});
  EXPECT_EQ(gSledTuning.getModel(), (model + 1) % 3);
  EXPECT_EQ(gSledTuning.getClutch(), 1);
  EXPECT_TRUE(hasRow(drawnRows(gTestSpeedPort), " Clutch(6): 2"));
  gSledTuning.setModel(0);
  gSledTuning.setClutch(0);
}

TEST_F(PhysicsPages, PrintedLinesAndTheSubStepsHandedToTheSled) {
  body_->localVelocity.y = 1000.0f;  // 36 km/h
  body_->track.speed = 10.0f;        // m/s: 36 km/h
  body_->track.sliding = 1;
  g_snow_sink = 2.5f;
  g_snow_fact = -0.5f;
  goToPage(1);
  const std::vector<std::string> rows = drawnRows(gTestSpeedPort);
  ASSERT_GE(rows.size(), 13u);
  // Both speeds come out as 36 km/h from different units: 1000 x 0.036 and 10 x 3.6.
  EXPECT_EQ(rows[0], " Speed:  036");
  EXPECT_EQ(rows[1], " Track speed:  036");
  // Values are scaled before they are printed as whole numbers: 2.5 x 10 gives 0025, -0.5 x 100
  // gives -050 and, below, 2.75 x 100 gives 0275.
  EXPECT_EQ(rows[2], " g_snow_sink:  0025");
  EXPECT_EQ(rows[3], " g_snow_fact: -050");
  EXPECT_EQ(rows[4], " Sliding!");
  EXPECT_EQ(rows[5], "Suspension:");
  EXPECT_EQ(rows[6], " suspension:  0084");
  EXPECT_EQ(rows[7], " front susp:  0275");
  EXPECT_EQ(rows[11], " Damping: on");

  goToPage(0);
  frame({1});  // no_sub_frames 4 + 1 x 0.1
  EXPECT_NEAR(no_sub_frames, 4.1f, 1e-5f);
  // With a step of a whole second one frame moves the value by 1, and the sled gets 5.1 as 5.
  gFrameStep = 1.0f;
  frame({1});
  EXPECT_NEAR(no_sub_frames, 5.1f, 1e-5f);
  EXPECT_EQ(body_->getMaxSubSteps(), 5);
  // Ten frames down would take 5.1 to -4.9; the floor of 1 keeps at least one sub-step.
  for (int i = 0; i < 10; ++i) frame({2});
  EXPECT_FLOAT_EQ(no_sub_frames, 1.0f);
  EXPECT_EQ(body_->getMaxSubSteps(), 1);
  EXPECT_TRUE(hasRow(drawnRows(gTestSpeedPort), " no_sub_frames:  01"));
}

TEST_F(PhysicsPages, PageWithoutItsPortLeavesThroughTheQuitPoint) {
  // The null port makes the first text-port call fail, so the message names that call and not the
  // redraw.
  gSimPageHooks.speedTextPort = [] { return static_cast<qv_TextPort*>(nullptr); };
  EXPECT_EQ(fatalMessage([] { DrawPhysicsDebugPage(); }), "qvu_LLTSetCurrentTextPort error");
}

TEST_F(PhysicsPages, PageThatCannotBeDrawnLeavesThroughTheQuitPoint) {
  DaColorPort = nullptr;  // the port is made current, but nothing can be drawn
  EXPECT_EQ(fatalMessage([] { DrawPhysicsDebugPage(); }), "qvu_LLTRedrawTextPort error");
}

TEST_F(PhysicsPages, OverlayWithoutItsPortLeavesThroughTheQuitPoint) {
  DebugPages* pages = debugPages();
  pages->addPage("page");
  pages->finishPages();
  gDebugKeys.nextPage = 1;
  // Released only after the pages were built, so the failure comes from update and not from making
  // the overlay.
  qvu_LLTReleaseTextPort(&pages->port);
  EXPECT_EQ(fatalMessage([&] { pages->update(0.1f); }), "qvu_LLTSetCurrentTextPort error");
}

TEST_F(PhysicsPages, OverlayWithoutAColourPortCannotMakeItsPort) {
  DaColorPort = nullptr;
  EXPECT_EQ(fatalMessage([] { debugPages(); }), "qvu_LLTInitTextPort error");
  EXPECT_EQ(gDebugPages, nullptr);
}

TEST_F(PhysicsPages, RegistrationBuildsTwoGroupsWithLimitsOnTheLastVariable) {
  RegisterPhysicsDebugVariables();
  DebugPages& p = *gDebugPages;
  ASSERT_EQ(p.pageCount, 2);
  EXPECT_EQ(p.selectedPage, 2);  // finished: no page shown
  EXPECT_STREQ(p.pages[0].name, "Speeds");
  ASSERT_EQ(p.pages[0].count, 2);
  EXPECT_STREQ(p.pages[0].variables[0].name, "vehicle speed");
  EXPECT_EQ(p.pages[0].variables[0].floatValue, &body_->localVelocity.y);
  EXPECT_FLOAT_EQ(p.pages[0].variables[0].scale, 0.036f);
  EXPECT_EQ(p.pages[0].variables[1].floatValue, &body_->track.speed);
  EXPECT_EQ(p.pages[0].hasEditable, 0);
  const DebugPage& s = p.pages[1];
  EXPECT_STREQ(s.name, "Suspension");
  ASSERT_EQ(s.count, 7);
  const char* names[] = {"gener susp", "front susp", "start_impact", "end_impact", "max_amp", "damping", "suspension"};
  // The scales apply to the printed number only: front susp prints 2.75 as 275, while steps and
  // limits stay in the variable's own units.
  const float scales[] = {1.0f, 100.0f, 100.0f, 100.0f, 10.0f, 1.0f, 1.0f};
  for (int i = 0; i < 7; ++i) {
    EXPECT_STREQ(s.variables[i].name, names[i]);
    EXPECT_EQ(s.variables[i].editable, 1) << i;
    EXPECT_FLOAT_EQ(s.variables[i].scale, scales[i]) << i;
  }
  EXPECT_EQ(s.variables[5].flagValue, &damping);
  // The three values land on start_impact, the variable added just before them.
  EXPECT_FLOAT_EQ(s.variables[2].step, 0.5f);
  EXPECT_FLOAT_EQ(s.variables[2].minimum, 0.0f);
  EXPECT_FLOAT_EQ(s.variables[2].maximum, 1.0f);
  EXPECT_FLOAT_EQ(s.variables[3].step, 1.0f);
  EXPECT_FLOAT_EQ(s.variables[3].minimum, 1.1754944e-38f);
  EXPECT_EQ(s.selected, 0);
}

TEST_F(PhysicsPages, OverlayPagesSelectsEditsAndPrints) {
  RegisterPhysicsDebugVariables();
  DebugPages& p = *gDebugPages;
  RacerControls& c = racer_.controls;
  // Each call sets all five inputs, so nothing stays held by accident. On the pitch axis 127 is
  // the rest position, 20 moves to the next variable and 230 to the one before.
  auto update = [&](bool next, bool previous, int16_t pitch, uint8_t down, uint8_t up) {
    gDebugKeys.nextPage = next;
    gDebugKeys.previousPage = previous;
    c.pitch = pitch;
    c.trick = down;
    c.trick2 = up;
    p.update(0.5f);
  };
  update(true, false, 127, 0, 0);
  EXPECT_EQ(p.selectedPage, 0);
  std::vector<std::string> rows = drawnRows(p.port);
  EXPECT_EQ(rows[0], " 1:Speeds");
  // A blank row follows the name, so variable i stands on row i + 2.
  EXPECT_EQ(rows[1], "");
  EXPECT_EQ(rows[2], " vehicle speed 0.000000");
  update(false, false, 127, 0, 0);
  update(true, false, 127, 0, 0);
  rows = drawnRows(p.port);
  EXPECT_EQ(rows[0], " 2:Suspension");
  EXPECT_EQ(rows[2], ">gener susp 84.000000");
  EXPECT_EQ(rows[3], " front susp 275.000000");
  EXPECT_EQ(rows[7], " damping true");

  // Editing the selected float: by step x dt while held, clamped.
  update(false, false, 127, 0, 1);
  EXPECT_FLOAT_EQ(gener_susp, 84.5f);
  // The axis moves the selection once per push, wrapping backwards from the first.
  update(false, false, 20, 0, 0);
  // Still pushed: the selection does not move again until the axis has been back at rest.
  update(false, false, 20, 0, 0);
  EXPECT_EQ(p.pages[1].selected, 1);
  update(false, false, 127, 0, 0);
  update(false, false, 20, 0, 0);
  EXPECT_EQ(p.pages[1].selected, 2);  // start_impact: step 0.5, 0 to 1
  // Each update adds 0.5 x 0.5 = 0.25; six add 1.5, more than the whole range, so the maximum of 1
  // must hold.
  for (int i = 0; i < 6; ++i) update(false, false, 127, 0, 1);
  EXPECT_FLOAT_EQ(start_impact, 1.0f);
  // Three pushes from 2 give 1, 0 and then 6.
  update(false, false, 230, 0, 0);
  update(false, false, 127, 0, 0);
  update(false, false, 230, 0, 0);
  update(false, false, 127, 0, 0);
  update(false, false, 230, 0, 0);
  EXPECT_EQ(p.pages[1].selected, 6);  // wrapped to the last
  update(false, false, 127, 1, 0);
  EXPECT_EQ(suspension, 0);
  EXPECT_EQ(drawnRows(p.port)[8], ">suspension false");

  // Paging past the end shows nothing, then the first page.
  update(true, false, 127, 0, 0);
  EXPECT_EQ(p.selectedPage, 2);
  update(false, false, 127, 0, 0);
  update(true, false, 127, 0, 0);
  EXPECT_EQ(p.selectedPage, 0);
  update(false, false, 127, 0, 0);
  update(false, true, 127, 0, 0);
  EXPECT_EQ(p.selectedPage, 2);
}

TEST_F(PhysicsPages, OverlayBoundsAndIntegerVariables) {
  DebugPages& p = *debugPages();
  const std::string longName(80, 'x');
  int32_t count = 7;
  ASSERT_TRUE(p.addPage(longName.c_str()));
  EXPECT_EQ(std::strlen(p.pages[0].name), 63u);
  ASSERT_TRUE(p.addIntVariable("count", &count, 1, 2.0f));
  p.setLimits(4.0f, 0.0f, 9.5f);
  // An integer is edited through a float shadow, which can hold the fractions that small steps add
  // and the integer cannot.
  EXPECT_FLOAT_EQ(p.pages[0].variables[0].shadow, 7.0f);
  for (int i = 1; i < kDebugVariableLimit; ++i) ASSERT_TRUE(p.addFlagVariable("flag", nullptr, 0));
  EXPECT_FALSE(p.addFloatVariable("33rd", nullptr, 1, 1.0f));
  for (int i = 1; i < kDebugPageLimit; ++i) ASSERT_TRUE(p.addPage("more"));
  EXPECT_FALSE(p.addPage("33rd"));
  EXPECT_EQ(p.pageCount, kDebugPageLimit);
  p.finishPages();
  EXPECT_EQ(p.selectedPage, kDebugPageLimit);

  gDebugKeys.previousPage = 1;  // back from none shown: the last page
  p.update(0.25f);
  EXPECT_EQ(p.selectedPage, kDebugPageLimit - 1);
  gDebugKeys.previousPage = 0;
  gDebugKeys.nextPage = 1;
  p.update(0.25f);
  EXPECT_EQ(p.selectedPage, kDebugPageLimit);
  gDebugKeys.nextPage = 0;
  p.update(0.25f);
  gDebugKeys.nextPage = 1;  // past the end: the first page
  p.update(0.25f);
  EXPECT_EQ(p.selectedPage, 0);
  gDebugKeys.nextPage = 0;
  racer_.controls.trick2 = 1;
  p.update(0.25f);  // shadow 8: count 8
  EXPECT_EQ(count, 8);
  p.update(0.25f);  // 9
  p.update(0.25f);  // 10 held to 9.5: count 9
  // The limit applies to the shadow, and the integer takes its whole part. The printed line uses
  // the integer: 9 x 2 = 18, where the shadow would give 19.
  EXPECT_EQ(count, 9);
  EXPECT_TRUE(hasRow(drawnRows(p.port), ">count 18"));  // after the page's name, wrapped over two rows
  racer_.controls.trick2 = 0;
}

TEST_F(PhysicsPages, TuningSweepEndsAtTheLastCombination) {
  sweepTuningCombinations();
  const SledTuning& t = gSledTuning;
  EXPECT_EQ(t.getModel(), 2);
  EXPECT_EQ(t.getLugHeight(), 2);
  EXPECT_EQ(t.getStuds(), 1);
  EXPECT_EQ(t.getFrontCouple(), 2);
  EXPECT_EQ(t.getStabilizerStiffness(), 2);
  EXPECT_EQ(t.getClutch(), 2);
  const float swept[] = {gas_acc, pow_train_fric, ski_fric, track_speed_limit, acc_steer_red, tip_fact, trans_fact};
  // The same combination set from the defaults rescales the constants the same way.
  gSledTuning.setModel(0);
  gSledTuning.setLugHeight(0);
  // Shows that the constants really moved away, so finding them equal again below means something.
  EXPECT_NE(gas_acc, swept[0]);
  gSledTuning.setModel(2);
  gSledTuning.setLugHeight(2);
  const float again[] = {gas_acc, pow_train_fric, ski_fric, track_speed_limit, acc_steer_red, tip_fact, trans_fact};
  // Equal values mean that the factors work from fixed base values; were they applied to the
  // current ones, the sweep's many changes would pile up.
  for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(again[i], swept[i]) << i;
  EXPECT_NE(swept[0], 55.0f);  // rescaled from the base
  gSledTuning.setModel(0);
  gSledTuning.setLugHeight(0);
  gSledTuning.setFrontCouple(0);
  gSledTuning.setStabilizerStiffness(0);
  gSledTuning.setClutch(0);
}

}  // namespace

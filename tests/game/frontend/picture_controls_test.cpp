// The picture and overlay controls: click timing per class, consumed clicks, disabled buttons, hover
// sounds, the overlay entries buttons take and the overlay-only setters.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "game/frontend/picture_controls.h"
#include "game/frontend/text_controls.h"
#include "tests/game/frontend/front_end_fixture.h"

namespace {

using front_end_test::FrontEndFixture;
using front_end_test::kSpriteA;
using front_end_test::kSpriteB;
using front_end_test::kSpriteC;
using front_end_test::playedSounds;

struct ClassCase {
  const char* name;
  std::function<std::unique_ptr<AbstractControl>(int16_t x)> make;
  bool consumes;  // the click clears the released flag
};

class PictureControls : public FrontEndFixture {
 protected:
  std::vector<ClassCase> classes() {
    return {
        {"Image", [](int16_t x) { return std::make_unique<Image>(3, x, 10, 40, 20, 0); }, false},
        {"ImageButton", [](int16_t x) { return std::make_unique<ImageButton>(3, 4, x, 10, 40, 20, 0); }, true},
        {"OverlayButton",
         [](int16_t x) { return std::make_unique<OverlayButton>(kSpriteA, kSpriteB, kSpriteC, x, 10, 40, 20); },
         true},
        {"TabButton",
         [](int16_t x) { return std::make_unique<TabButton>(kSpriteA, kSpriteB, kSpriteC, x, 10, 84, 24); }, true},
        {"TextButton", [](int16_t x) { return std::make_unique<TextButton>("Go", x, 10, 40, 20); }, false},
    };
  }

  static int16_t click(AbstractControl& control, MouseState& mouse, uint32_t now) {
    uint8_t a = 0;
    uint8_t b = 0;
    return control.HandleMouse(mouse, control.x + 1, control.y + 1, now, a, b, 0);
  }
};

// Each class keeps one click time for all its instances: a second click 80 ms later, on another
// control of the same class, is ignored; one 101 ms after the last counted click passes; another class
// is not held back.
TEST_F(PictureControls, ClickTimingIsSharedPerClass) {
  const std::vector<ClassCase> cases = classes();
  uint32_t now = 1000;
  for (const ClassCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto first = c.make(10);
    auto second = c.make(100);
    MouseState mouse = released();
    EXPECT_NE(click(*first, mouse, now), 0);
    mouse = released();
    EXPECT_EQ(click(*second, mouse, now + 80), 0);
    mouse = released();
    EXPECT_EQ(click(*second, mouse, now + 100), 0) << "exactly 100 ms is not more than 100 ms";
    mouse = released();
    EXPECT_NE(click(*second, mouse, now + 101), 0);
    // Without a release nothing clicks.
    MouseState none;
    EXPECT_EQ(click(*first, none, now + 500), 0);
    now += 50;  // the next class clicks 50 ms after this one: no shared time across classes
  }
}

TEST_F(PictureControls, ConsumingClassesClearTheReleaseSoASecondControlMissesIt) {
  for (const ClassCase& c : classes()) {
    SCOPED_TRACE(c.name);
    resetControlTimers();
    auto control = c.make(10);
    MouseState mouse = released();
    ASSERT_NE(click(*control, mouse, 5000), 0);
    EXPECT_EQ(mouse.released[0] == 0, c.consumes);
    // A control of another consuming class under the same pointer, in the same frame:
    ImageButton other(3, 4, 10, 10, 40, 20, 0);
    EXPECT_EQ(click(other, mouse, 5000) != 0, !c.consumes);
  }
}

TEST_F(PictureControls, AClickOnAnImageRemembersTheCursorOffset) {
  Image image(3, 100, 50, 40, 20, 0);
  MouseState mouse = released();
  uint8_t a = 0;
  uint8_t b = 0;
  ASSERT_EQ(image.HandleMouse(mouse, 117, 61, 1000, a, b, 0), 1);
  EXPECT_EQ(image.clickOffsetX, 17);
  EXPECT_EQ(image.clickOffsetY, 11);
}

TEST_F(PictureControls, ADisabledButtonNeverHighlightsAndShowsItsThirdPicture) {
  OverlayButton button(kSpriteA, kSpriteB, kSpriteC, 100, 100, 40, 20);
  button.state = 1;
  EXPECT_FALSE(button.HitTest(110, 110, 0));
  EXPECT_EQ(button.highlight, 0);
  button.highlight = 1;  // even a stale highlight does not answer in keyboard mode
  EXPECT_FALSE(button.HitTest(0, 0, 1));
  button.Redraw();
  const qv_Overlay shown = entry(button.overlayIndex);
  EXPECT_EQ(shown.texture, textures_[2]);
  EXPECT_TRUE(shown.flags & qv_kOverlayVisible);
  EXPECT_EQ(shown.x, 100.0f);
}

TEST_F(PictureControls, HoverSoundsOnceEachWayOnAnOverlayButtonAndNeverOnATab) {
  OverlayButton button(kSpriteA, kSpriteB, kSpriteC, 100, 100, 40, 20);
  TabButton tab(kSpriteA, kSpriteB, kSpriteC, 300, 100, 84, 24);
  for (int frame = 0; frame < 3; ++frame) {
    button.HitTest(110, 110, 0);
    tab.HitTest(310, 110, 0);
  }
  EXPECT_EQ(playedSounds(), std::vector<int>{5});
  for (int frame = 0; frame < 3; ++frame) {
    button.HitTest(10, 10, 0);
    tab.HitTest(10, 10, 0);
  }
  EXPECT_EQ(playedSounds(), (std::vector<int>{5, 5}));
  // The edge itself is outside (strict test).
  EXPECT_FALSE(button.HitTest(100, 110, 0));
  EXPECT_FALSE(button.HitTest(140, 110, 0));
  EXPECT_TRUE(button.HitTest(139, 119, 0));
}

TEST_F(PictureControls, ButtonsTakeEntriesFromTheTopOfThePortTwoForATab) {
  OverlayButton button(kSpriteA, kSpriteB, kSpriteC, 100, 100, 40, 20);
  TabButton tab(kSpriteA, kSpriteB, kSpriteC, 300, 100, 84, 24);
  EXPECT_EQ(button.overlayIndex, 511);
  EXPECT_EQ(tab.overlayIndex, 510);
  EXPECT_EQ(tab.plateIndex, 509);
  EXPECT_EQ(nextOverlaySpriteId(), 508);

  const qv_Overlay label = entry(button.overlayIndex);
  EXPECT_EQ(label.texture, textures_[1]) << "created with the second picture";
  EXPECT_TRUE(label.flags & qv_kOverlayInUse);
  EXPECT_FALSE(label.flags & qv_kOverlayVisible);
  EXPECT_EQ(label.depth, -50.0f);
  const qv_Overlay plate = entry(tab.plateIndex);
  EXPECT_EQ(plate.depth, -40.0f);
  EXPECT_EQ(plate.width, 84.0f);
  EXPECT_EQ(tab.state, 3);
}

// Label and plate by state: (state, highlighted) -> (label picture, plate sprite 200 or 201).
TEST_F(PictureControls, TabButtonShowsLabelAndPlateByState) {
  TabButton tab(kSpriteA, kSpriteB, kSpriteC, 300, 100, 84, 24);
  struct Case {
    int32_t state;
    uint8_t highlight;
    int label;  // index into the fixture's textures: 0 first, 1 second, 2 third
    int plate;  // 3 current-tab plate (200), 4 other-tab plate (201)
  };
  const Case cases[] = {{0, 1, 1, 3}, {0, 0, 0, 4}, {3, 1, 0, 4}, {1, 0, 2, 4}, {2, 0, 1, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << " highlight " << int(c.highlight));
    tab.state = c.state;
    tab.highlight = c.highlight;
    tab.Move(320, -1);
    tab.Redraw();
    EXPECT_EQ(entry(tab.overlayIndex).texture, textures_[c.label]);
    EXPECT_EQ(entry(tab.plateIndex).texture, textures_[c.plate]);
    EXPECT_EQ(entry(tab.plateIndex).x, 320.0f);
    EXPECT_EQ(entry(tab.overlayIndex).y, 100.0f);
  }
}

TEST_F(PictureControls, OverlaySettersWorkOnOverlayImagesOnly) {
  Image picture(3, 10, 10, 40, 20, 0);
  EXPECT_FALSE(picture.SetWidth(99));
  EXPECT_FALSE(picture.SetHeight(99));

  Image sprite(kSpriteA, 10, 10, 40, 20, 1);
  EXPECT_TRUE(sprite.SetWidth(99));
  EXPECT_TRUE(sprite.SetHeight(33));
  const float depth = -7.5f;
  uint32_t raw;
  std::memcpy(&raw, &depth, sizeof raw);
  EXPECT_TRUE(sprite.SetDepth(raw));
  const qv_Overlay shown = entry(kSpriteA);
  EXPECT_EQ(shown.width, 99.0f);
  EXPECT_EQ(shown.height, 33.0f);
  EXPECT_EQ(shown.depth, -7.5f);
  EXPECT_TRUE(shown.flags & qv_kOverlayVisible);

  gDedicatedHost = 1;  // without the race view nothing is drawn
  EXPECT_FALSE(sprite.SetWidth(10));
  gDedicatedHost = 0;
}

TEST_F(PictureControls, AnOverlayImageMovesItsEntryAtOnceAndShowsItAtRedraw) {
  Image sprite(kSpriteB, 10, 10, 40, 20, 1);
  sprite.Move(-1, 77);
  EXPECT_EQ(entry(kSpriteB).x, 10.0f);
  EXPECT_EQ(entry(kSpriteB).y, 77.0f);
  EXPECT_FALSE(entry(kSpriteB).flags & qv_kOverlayVisible);
  sprite.Redraw();
  EXPECT_TRUE(entry(kSpriteB).flags & qv_kOverlayVisible);
}

}  // namespace

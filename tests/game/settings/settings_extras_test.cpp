// The settings routines nothing in the game calls: the handling clamps, the control-binding check, the
// text replacement of one table entry and the table's own layouts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/settings/game_settings.h"
#include "game/settings/key_bindings.h"
#include "game/settings/menu_string_table.h"
#include "game/settings/startup_flags.h"

namespace {

TEST(ClampHandlingSettings, PutsEverySetIntoRangeAndResetsUnknownWeapons) {
  GameSettings settings{};
  settings.cfm1.stabilizationtype = 5;
  settings.cfm1.rollprotectionstrength = -2;
  settings.cfm1.rollprotectionangle = 3;
  settings.cfm1.turnforce = 1.5f;
  settings.cfm1.keysimpact = -0.25f;
  settings.cfm2.rollprotectionstrength = 4;
  settings.cfm2.brakeflaps = 0.4f;
  settings.cfm3.stabilizationtype = -1;
  settings.cfm3.harrierforce = 2.0f;
  const uint8_t kept[kWeaponPriorityCount] = {1, 2, 3, 4, 5, 7, 8, 9, 15};
  std::memcpy(settings.weaponOfPriority, kept, sizeof kept);
  clampHandlingSettings(settings);
  EXPECT_EQ(settings.cfm1.stabilizationtype, 2);
  EXPECT_EQ(settings.cfm1.rollprotectionstrength, 0);
  EXPECT_EQ(settings.cfm1.rollprotectionangle, 1);
  EXPECT_EQ(settings.cfm1.turnforce, 1.0f);
  EXPECT_EQ(settings.cfm1.keysimpact, 0.0f);
  EXPECT_EQ(settings.cfm2.rollprotectionstrength, 3);
  EXPECT_EQ(settings.cfm2.brakeflaps, 0.4f);
  EXPECT_EQ(settings.cfm3.stabilizationtype, 0);
  EXPECT_EQ(settings.cfm3.harrierforce, 1.0f);
  // No 6, 13 or 14 among the priorities: they stay.
  EXPECT_EQ(std::memcmp(settings.weaponOfPriority, kept, sizeof kept), 0);

  const uint8_t defaults[kWeaponPriorityCount] = {7, 10, 9, 15, 5, 8, 11, 12, 4};
  for (uint8_t unknown : {6, 13, 14}) {
    std::memcpy(settings.weaponOfPriority, kept, sizeof kept);
    settings.weaponOfPriority[4] = unknown;
    clampHandlingSettings(settings);
    EXPECT_EQ(std::memcmp(settings.weaponOfPriority, defaults, sizeof defaults), 0) << int(unknown);
  }
}

// Every slot on its own key (scan code slot + 1, so no two share one).
KeyBindings distinctBindings() {
  KeyBindings bindings{};
  for (int slot = 0; slot < kKeyBindingSlotCount; ++slot) bindSlot(bindings, slot, kDeviceKeyboard, slot + 1);
  return bindings;
}

TEST(CheckControlBindings, NeedsEverySlotBoundAndEachInputOnce) {
  char text[64] = "old";
  KeyBindings bindings = distinctBindings();
  EXPECT_TRUE(checkControlBindings(bindings, text, sizeof text));
  EXPECT_STREQ(text, "");

  bindings.slots[30].bound = 0;
  EXPECT_FALSE(checkControlBindings(bindings, text, sizeof text));
  EXPECT_STREQ(text, "All controls must\nbe defined\n");

  bindings = distinctBindings();
  bindSlot(bindings, 12, kDeviceKeyboard, 41);  // slot 40's key
  EXPECT_FALSE(checkControlBindings(bindings, text, sizeof text));
  EXPECT_STREQ(text, "All controls must\nbe unique\n");

  // The same number on another device is another input.
  bindings = distinctBindings();
  ASSERT_TRUE(bindSlot(bindings, 12, kDeviceMouse, 2));  // slot 1 is on key 2
  EXPECT_TRUE(checkControlBindings(bindings, text, sizeof text));

  // Accelerate and brake may share the pedals (or any joystick input), but not a key, and no other pair
  // may share the pedals.
  bindings = distinctBindings();
  bindSlot(bindings, kActionAccelerate, kDeviceJoystick, kJoystickPedalsInput);
  bindSlot(bindings, kActionBrake, kDeviceJoystick, kJoystickPedalsInput);
  EXPECT_TRUE(checkControlBindings(bindings, text, sizeof text));
  bindSlot(bindings, kActionTurnLeft, kDeviceJoystick, kJoystickPedalsInput);
  EXPECT_FALSE(checkControlBindings(bindings, text, sizeof text));
  bindings = distinctBindings();
  bindSlot(bindings, kActionBrake, kDeviceKeyboard, kActionAccelerate + 1);
  EXPECT_FALSE(checkControlBindings(bindings, text, sizeof text));

  // The default keys share one key between superboost and trick2.
  setDefaultKeyBindings(bindings);
  EXPECT_FALSE(checkControlBindings(bindings, text, sizeof text));
  EXPECT_STREQ(text, "All controls must\nbe unique\n");
  // The text is cut to the buffer.
  char small[8];
  EXPECT_FALSE(checkControlBindings(bindings, small, sizeof small));
  EXPECT_STREQ(small, "All con");
}

TEST(MenuStringExtras, SetTextReplacesOnlyTheText) {
  MenuStringTable table;
  ASSERT_TRUE(table.parseLine("MenuOK;C10;OK"));
  const int index = table.findKey("MenuOK");
  ASSERT_GT(index, 0);
  MenuStringEntry* entry = table.entryAt(index);
  ASSERT_NE(entry, nullptr);
  entry->setText("Fine");
  EXPECT_STREQ(table.getMenuString("MenuOK"), "   Fine   ");
  EXPECT_EQ(table.getWidth(index), 10);
  EXPECT_EQ(table.findKey("MenuOK"), index);
  EXPECT_EQ(table.entryAt(0), nullptr);
  EXPECT_EQ(table.entryAt(kMenuStringEntryCount), nullptr);
}

TEST(MenuStringExtras, TheLayoutTableOverridesTheFileAndLeftAlignsOnAHost) {
  for (uint8_t host : {0, 1}) {
    gDedicatedHost = host;
    MenuStringTable table;
    ASSERT_TRUE(table.parseLine("Title;L5;Snow"));    // entry 1
    for (int i = 2; i < 250; ++i) ASSERT_TRUE(table.parseLine(("K" + std::to_string(i) + ";L4;x").c_str()));
    ASSERT_TRUE(table.parseLine("Score;L9;42"));      // entry 250
    EXPECT_EQ(setMenuStringLayouts(table), kMenuStringEntryCount - 1);
    EXPECT_EQ(table.getWidth(1), 32);
    EXPECT_EQ(std::string(table.getMenuString("Title")), std::string(14, ' ') + "Snow" + std::string(14, ' '));
    EXPECT_EQ(table.getWidth(250), 16);
    EXPECT_EQ(std::string(table.getMenuString("Score")), host ? "42" : std::string(14, ' ') + "42");
    EXPECT_EQ(table.entry(700).width, 24);
    EXPECT_EQ(table.entry(700).alignment, host ? kAlignLeft : kAlignRight);
    EXPECT_EQ(table.entry(450).alignment, kAlignLeft);
  }
  gDedicatedHost = 0;
}

}  // namespace

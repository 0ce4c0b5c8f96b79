/*
 * Checks how menu texts become input names and how those names bind action slots to keys, joystick
 * inputs and mouse buttons. buildKeyNameTables fills the global name tables from gMenuStringTable,
 * applyBindingValue looks a name up in them to set a slot's device and code, and bindingInputName
 * goes the other way for writing. A test that changes the texts must therefore rebuild the tables
 * before it binds by name. The pedal and throttle flags are global too, and change as a side
 * effect of binding the accelerate and brake slots.
 */
#include "game/settings/key_bindings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/game/support/sample_texts.h"

namespace {

class KeyBindingsTest : public ::testing::Test {
 protected:
  // Texts and axis flags live outside the fixture and would carry over from the test before, so
  // they are reset here along with the bindings.
  void SetUp() override {
    testing_support::loadSampleTexts();
    bindings = KeyBindings{};
    InitActionNames(bindings);
    setDefaultKeyBindings(bindings);
    clearThrottleBinding();
    clearPedalBindings();
  }
  KeyBindings bindings;
};

TEST_F(KeyBindingsTest, ActionNamesAndDefaults) {
  EXPECT_STREQ(bindings.actionNames[0], "turn_left");
  EXPECT_STREQ(bindings.actionNames[18], "spagettistring");
  EXPECT_STREQ(bindings.actionNames[36], "fast_chat_10");
  EXPECT_STREQ(bindings.actionNames[48], "camera_matrix_switch");
  EXPECT_STREQ(bindings.actionNames[49], "");
  for (int slot = 0; slot < kKeyBindingSlotCount; ++slot) {
    EXPECT_EQ(bindings.slots[slot].device, kDeviceKeyboard);
    EXPECT_EQ(bindings.slots[slot].bound, 1);
    // Comparing the two conditions checks both directions: the screenshot slot has no name, and
    // every other slot has one.
    EXPECT_EQ(bindings.actionNames[slot][0] != '\0', slot != kActionScreenshot);
  }
  // Two actions may share a key by default; binding does not demand unique codes.
  EXPECT_EQ(bindings.slots[kActionSuperboost].code, bindings.slots[kActionTrick2].code);
  EXPECT_EQ(bindings.slots[kActionScreenshot].code, 70);
  EXPECT_EQ(bindings.slots[kActionFastChat1 + 9].code, 68);
  int written = 0;
  for (const auto& info : kActionSlots) written += info.written ? 1 : 0;
  EXPECT_EQ(written, 34);
}

TEST_F(KeyBindingsTest, NameTables) {
  struct Case {
    int code;
    const char* name;
  };
  const Case keys[] = {{2, "1"},       {11, "0"},         {16, "q"},          {50, "m"},  {59, "F1"},
                       {87, "F11"},    {102, "F15"},      {1, "Esc"},         {203, "Left arrow"},
                       {156, "Numpad Enter"}, {86, "Less/Greater than"}, {70, ""}, {0, ""}, {220, ""}};
  // Codes follow the keyboard's layout, not the characters: "1" is code 2 and "0" is code 11,
  // while code 1 is Esc. Codes without a text, such as 70, have an empty name.
  for (const auto& c : keys) EXPECT_STREQ(gKeyNames[c.code], c.name) << c.code;
  EXPECT_STREQ(gJoystickInputNames[0], "Joystick button 0");
  EXPECT_STREQ(gJoystickInputNames[30], "Joystick button 30");
  // The two axes follow button 30 in the same table, which leaves no name for a button 31.
  EXPECT_STREQ(gJoystickInputNames[31], "Pedals");
  EXPECT_STREQ(gJoystickInputNames[32], "Throttle");
  // Mouse names count from 1 but their indexes from 0, unlike joystick buttons, whose number
  // equals the index.
  EXPECT_STREQ(gMouseButtonNames[3], "Mouse button 4");
}

TEST_F(KeyBindingsTest, NamesAreCutTo31Characters) {
  gMenuStringTable.clear();
  ASSERT_TRUE(gMenuStringTable.parseLine("InputSpace;L100;The very long name of the space bar key"));
  ASSERT_TRUE(gMenuStringTable.parseLine("InputJoystickbtn;L100;A much longer joystick button text"));
  buildKeyNameTables();
  // The 31 characters end just after "The very long name of the space".
  EXPECT_EQ(std::string(gKeyNames[57]), std::string("The very long name of the space bar key").substr(0, 31));
  // The text alone has 34 characters, so the cut falls inside it and the button number is lost.
  EXPECT_EQ(std::strlen(gJoystickInputNames[30]), 31u);
  // The table was cleared and only two lines were added, so the mouse names fall back to the
  // missing-text marker.
  EXPECT_STREQ(gMouseButtonNames[0], kMenuStringMissing);
}

TEST_F(KeyBindingsTest, BindingStepByName) {
  struct Case {
    int slot;
    const char* value;
    int32_t device;
    int32_t code;
  };
  const Case cases[] = {
      {kActionTurnLeft, "Joystick button 3", kDeviceJoystick, 3},
      {kActionTurnLeft, "1", kDeviceKeyboard, 2},
      {kActionTurnRight, "Right mouse button", kDeviceMouse, 1},
      {kActionFire, "Space", kDeviceKeyboard, 57},
      {kActionRestart, "F12", kDeviceKeyboard, 88},
      {kActionBrake, "Throttle", kDeviceJoystick, 32},
  };
  for (const auto& c : cases) {
    // Defaults are restored for each case because several use the same slot, and an earlier result
    // could hide a failure.
    setDefaultKeyBindings(bindings);
    EXPECT_TRUE(applyBindingValue(bindings, c.slot, c.value)) << c.value;
    EXPECT_EQ(bindings.slots[c.slot].device, c.device) << c.value;
    EXPECT_EQ(bindings.slots[c.slot].code, c.code) << c.value;
    EXPECT_EQ(bindings.slots[c.slot].bound, 1);
  }
}

TEST_F(KeyBindingsTest, UnknownOrEmptyNamesLeaveTheSlot) {
  // The default is 1, so a 0 here reveals a failed lookup that still marks the slot as bound.
  bindings.slots[kActionTurnLeft].bound = 0;
  // The empty value must not match the empty names of nameless keys, and "space" fails because the
  // comparison is case-sensitive.
  for (const char* value : {"", "Linkspfeil", "space", "Joystick button 33"}) {
    EXPECT_FALSE(applyBindingValue(bindings, kActionTurnLeft, value)) << value;
    EXPECT_EQ(bindings.slots[kActionTurnLeft].code, 203);
    EXPECT_EQ(bindings.slots[kActionTurnLeft].bound, 0);
  }
  EXPECT_FALSE(applyBindingValue(bindings, 50, "Space"));
  EXPECT_FALSE(applyBindingValue(bindings, -1, "Space"));
}

TEST_F(KeyBindingsTest, PedalAndThrottleFlags) {
  EXPECT_TRUE(applyBindingValue(bindings, kActionAccelerate, "Pedals"));
  EXPECT_EQ(bindings.slots[kActionAccelerate].code, kJoystickPedalsInput);
  EXPECT_TRUE(isAcceleratePedalBound());
  EXPECT_FALSE(isBrakePedalBound());
  EXPECT_TRUE(applyBindingValue(bindings, kActionBrake, "Pedals"));
  EXPECT_TRUE(isBrakePedalBound());
  // Binding "Pedals" sets only the pedal flag of its slot; the throttle flag waits for "Throttle".
  EXPECT_EQ(gThrottleAxisBound, 0);
  EXPECT_TRUE(applyBindingValue(bindings, kActionAccelerate, "Throttle"));
  EXPECT_EQ(gThrottleAxisBound, 1);
  // Other slots never set the flags.
  clearThrottleBinding();
  clearPedalBindings();
  EXPECT_TRUE(applyBindingValue(bindings, kActionTurnLeft, "Pedals"));
  EXPECT_TRUE(applyBindingValue(bindings, kActionTurnRight, "Throttle"));
  EXPECT_FALSE(isAcceleratePedalBound());
  EXPECT_EQ(gThrottleAxisBound, 0);
  // Joystick button 31 and the pedals axis share input 31.
  ASSERT_TRUE(applyBindingValue(bindings, kActionTurnLeft, "Pedals"));
  KeyBinding button31{kDeviceJoystick, 31, 1};
  char name[kBindingNameBufferSize];
  // Code 31 is written as "Pedals" whichever control it was meant for, since the name depends only
  // on device and code.
  EXPECT_STREQ(bindingInputName(button31, name), "Pedals");
  setAcceleratePedalBinding(true);
  setBrakePedalBinding(true);
  EXPECT_TRUE(isAcceleratePedalBound() && isBrakePedalBound());
}

TEST_F(KeyBindingsTest, TheHighestEqualKeyNameWins) {
  gMenuStringTable.clear();
  ASSERT_TRUE(gMenuStringTable.parseLine("InputLeftControl;L31;Ctrl"));
  ASSERT_TRUE(gMenuStringTable.parseLine("InputRightcontrol;L31;Ctrl"));
  buildKeyNameTables();
  EXPECT_TRUE(applyBindingValue(bindings, kActionTrick, "Ctrl"));
  // Both Ctrl keys carry the same name, so a binding saved as "Ctrl" always reads back as the
  // right one, code 157.
  EXPECT_EQ(bindings.slots[kActionTrick].code, 157);
}

TEST_F(KeyBindingsTest, NamelessKeysUseOurFixedNameAndReadBack) {
  char name[kBindingNameBufferSize];
  const int32_t nameless[] = {0, 70, 89, 220};
  for (int32_t code : nameless) {
    ASSERT_STREQ(gKeyNames[code], "");
    KeyBinding binding{kDeviceKeyboard, code, 1};
    // A key without a name still needs a value that can be read back, because an empty one would
    // be refused and the binding lost.
    std::string written = bindingInputName(binding, name);
    ASSERT_FALSE(written.empty());
    EXPECT_TRUE((written[0] >= 'a' && written[0] <= 'z') || (written[0] >= 'A' && written[0] <= 'Z'));
    // Longer than any input name can be, so it never equals one.
    EXPECT_GE(written.size(), static_cast<size_t>(kInputNameSize));
    KeyBindings other = bindings;
    ASSERT_TRUE(applyBindingValue(other, kActionTurnLeft, written.c_str())) << written;
    EXPECT_EQ(other.slots[kActionTurnLeft].device, kDeviceKeyboard);
    EXPECT_EQ(other.slots[kActionTurnLeft].code, code);
  }
  // Not a name of ours: trailing text, out of range, signs.
  for (const char* value : {"unnamed_input_of_device_0_number_70x", "unnamed_input_of_device_0_number_221",
                            "unnamed_input_of_device_3_number_1", "unnamed_input_of_device_0_number_-1",
                            "unnamed_input_of_device_0_number_", "unnamed_input_of_device_2_number_4"}) {
    // Numbers 221 and 4 and device 3 lie just past the limits that bindSlot enforces, so a
    // generated name cannot get round them.
    EXPECT_FALSE(applyBindingValue(bindings, kActionTurnLeft, value)) << value;
  }
  // Named inputs are written under their names.
  KeyBinding named{kDeviceMouse, 2, 1};
  EXPECT_STREQ(bindingInputName(named, name), "Middle mouse button");
}

TEST_F(KeyBindingsTest, BindSlotChecksRanges) {
  EXPECT_TRUE(bindSlot(bindings, 0, kDeviceMouse, 3));
  EXPECT_FALSE(bindSlot(bindings, 0, kDeviceMouse, 4));
  EXPECT_FALSE(bindSlot(bindings, 0, kDeviceJoystick, 33));
  EXPECT_FALSE(bindSlot(bindings, 0, kDeviceKeyboard, 221));
  EXPECT_FALSE(bindSlot(bindings, 0, 3, 0));
  EXPECT_FALSE(bindSlot(bindings, 50, kDeviceKeyboard, 1));
  // The refused calls left slot 0 as the first one set it. The highest accepted codes are 220 for
  // keys, 32 for the joystick and 3 for the mouse.
  EXPECT_EQ(bindings.slots[0].device, kDeviceMouse);
  EXPECT_EQ(bindings.slots[0].code, 3);
}

}  // namespace

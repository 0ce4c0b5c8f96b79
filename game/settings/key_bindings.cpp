/*
 * Binds the action slots to keys, mouse buttons and joystick inputs, and turns bindings into names
 * and back for storage. The name tables start empty and are filled by buildKeyNameTables, which
 * has to run before a binding can be found by its key or button name. An input without a name is
 * written as a fixed text holding its device and code, which the reader recognizes without the
 * tables. Three flags kept beside the bindings tell whether accelerate or brake was put on the
 * throttle or pedal input. A final check reports unbound and doubled controls.
 */
#include "game/settings/key_bindings.h"

#include <cstdio>
#include <cstring>

#include "game/settings/menu_string_table.h"

// The row number is the slot number: names and default keys are both taken by index, so moving a
// row gives its slot another action.
const ActionSlotInfo kActionSlots[kKeyBindingSlotCount] = {
    {"turn_left", 203, true},
    {"turn_right", 205, true},
    {"lean_backward", 208, true},
    {"lean_forward", 200, true},
    {"roll", 46, false},
    {"accelerate", 45, true},
    {"brake", 44, true},
    {"superboost", 29, false},
    {"fire", 57, false},
    {"next_weapon", 31, false},
    {"prev_weapon", 30, false},
    {"change_target", 33, false},
    {"rotate", 20, true},
    {"talk", 28, true},
    {"change_view", 47, true},
    {"smokepuff", 2, false},
    {"inflator", 3, false},
    {"ballsnatcher", 4, false},
    {"spagettistring", 5, false},
    {"backdraft", 6, false},
    {"inversecontrol", 7, false},
    {"tractorbeam", 8, false},
    {"shockwave", 9, false},
    {"gravitator", 10, false},
    {"trick", 42, true},
    {"trick2", 29, true},
    {"restart", 19, true},
    {"fast_chat_1", 59, true},
    {"fast_chat_2", 60, true},
    {"fast_chat_3", 61, true},
    {"fast_chat_4", 62, true},
    {"fast_chat_5", 63, true},
    {"fast_chat_6", 64, true},
    {"fast_chat_7", 65, true},
    {"fast_chat_8", 66, true},
    {"fast_chat_9", 67, true},
    {"fast_chat_10", 68, true},
    {"camera_zoom_out", 78, true},
    {"camera_zoom_in", 74, true},
    {"camera_lift", 72, true},
    {"camera_lower", 76, true},
    {"camera_rotate_right", 77, true},
    {"camera_rotate_left", 75, true},
    {"camera_reset", 82, true},
    {"camera_responsiveness_decrease", 79, true},
    {"camera_responsiveness_increase", 80, true},
    {"camera_switch_beta_linkage", 81, true},
    {"camera_matrix_step", 83, true},
    {"camera_matrix_switch", 156, true},
    {"", 70, false},  // the screenshot key
};

// An empty entry means that the input has no name; bindingInputName then falls back to the fixed
// text.
char gKeyNames[kKeyNameCount][kInputNameSize];
char gJoystickInputNames[kJoystickInputCount][kInputNameSize];
char gMouseButtonNames[kMouseButtonCount][kInputNameSize];

// These flags are separate from the slots. bindSlot does not touch them, so code that binds
// directly has to set or clear them itself.
uint8_t gThrottleAxisBound = 0;
uint8_t gAcceleratePedalBound = 0;
uint8_t gBrakePedalBound = 0;

namespace {

// Keys whose names are the same in every language.
struct LiteralKeyName {
  int code;
  const char* name;
};
constexpr LiteralKeyName kLiteralKeyNames[] = {
    {2, "1"},   {3, "2"},   {4, "3"},   {5, "4"},   {6, "5"},   {7, "6"},    {8, "7"},    {9, "8"},
    {10, "9"},  {11, "0"},  {16, "q"},  {17, "w"},  {18, "e"},  {19, "r"},   {20, "t"},   {21, "y"},
    {22, "u"},  {23, "i"},  {24, "o"},  {25, "p"},  {30, "a"},  {31, "s"},   {32, "d"},   {33, "f"},
    {34, "g"},  {35, "h"},  {36, "j"},  {37, "k"},  {38, "l"},  {44, "z"},   {45, "x"},   {46, "c"},
    {47, "v"},  {48, "b"},  {49, "n"},  {50, "m"},  {59, "F1"}, {60, "F2"},  {61, "F3"},  {62, "F4"},
    {63, "F5"}, {64, "F6"}, {65, "F7"}, {66, "F8"}, {67, "F9"}, {68, "F10"}, {87, "F11"}, {88, "F12"},
    {100, "F13"}, {101, "F14"}, {102, "F15"},
};

// Keys named by the localized text table.
struct LocalizedKeyName {
  int code;
  const char* textKey;
};
// No code stands in both lists, so the order in which they are copied does not matter. Code 70,
// the default of the screenshot slot, is in neither, so that binding is written in the fixed form.
constexpr LocalizedKeyName kLocalizedKeyNames[] = {
    {1, "InputEscape"},          {12, "InputMinus"},          {13, "InputEquals"},
    {14, "InputBackspace"},      {15, "InputTab"},            {26, "InputLeftbracket"},
    {27, "InputRightbracket"},   {28, "InputReturn"},         {29, "InputLeftControl"},
    {39, "InputSemicolon"},      {40, "InputApostrophe"},     {41, "InputGraveaccent"},
    {42, "InputLeftshift"},      {43, "InputBackslash"},      {51, "InputComma"},
    {52, "InputPeriod"},         {53, "InputSlash"},          {54, "InputRightshift"},
    {55, "InputNumpadmultiply"}, {56, "InputLeftalt"},        {57, "InputSpace"},
    {58, "InputCapslock"},       {69, "InputNumlock"},        {71, "InputNumpad7"},
    {72, "InputNumpad8"},        {73, "InputNumpad9"},        {74, "InputNumpadminus"},
    {75, "InputNumpad4"},        {76, "InputNumpad5"},        {77, "InputNumpad6"},
    {78, "InputNumpadplus"},     {79, "InputNumpad1"},        {80, "InputNumpad2"},
    {81, "InputNumpad3"},        {82, "InputNumpad0"},        {83, "InputNumpadperiod"},
    {86, "InputBigger/Smaller than"},                         {112, "InputKana"},
    {121, "InputConvert"},       {123, "InputNoconvert"},     {125, "InputYen"},
    {141, "InputNumpadequals"},  {144, "InputCircumflex"},    {145, "InputAt"},
    {146, "InputColon"},         {147, "InputUnderline"},     {148, "InputKanji"},
    {149, "InputStop"},          {150, "InputAx"},            {151, "InputUnlabeled"},
    {156, "InputNumpadenter"},   {157, "InputRightcontrol"},  {179, "InputNumpadcomma"},
    {181, "InputNumpaddivide"},  {183, "InputSysRq"},         {184, "InputRightalt"},
    {199, "InputHome"},          {200, "InputUparrow"},       {201, "InputPageup"},
    {203, "InputLeftarrow"},     {205, "InputRightarrow"},    {207, "InputEnd"},
    {208, "InputDownarrow"},     {209, "InputPagedown"},      {210, "InputInsert"},
    {211, "InputDelete"},
};

constexpr const char* kMouseButtonTextKeys[kMouseButtonCount] = {
    "InputLeftmousebtn", "InputRightmousebtn", "InputMiddlemousebtn", "InputMousebtn4"};

// Reader and writer share this prefix, but each spells "_number_" itself, so a change to that part
// must be made in both. Either change would leave stored values of the old form unreadable.
constexpr const char kUnnamedPrefix[] = "unnamed_input_of_device_";

// Copies a name, cut to 31 characters.
void copyName(char (&target)[kInputNameSize], const char* text) {
  // strnlen stops at the cut, which leaves room for the terminator. A null text is stored as an
  // empty name.
  const size_t length = text ? strnlen(text, kInputNameSize - 1) : 0;
  if (length > 0) std::memcpy(target, text, length);
  target[length] = '\0';
}

int inputCount(int32_t device) {
  switch (device) {
    case kDeviceKeyboard: return kKeyNameCount;
    case kDeviceJoystick: return kJoystickInputCount;
    case kDeviceMouse: return kMouseButtonCount;
    // An unknown device has no inputs, so the range checks against this count refuse all of its
    // codes without a separate device test.
    default: return 0;
  }
}

// Reads "<digits>" at p into value (no sign, at most 9 digits); returns the end or nullptr.
const char* readSmallNumber(const char* p, int32_t* value) {
  if (*p < '0' || *p > '9') return nullptr;
  int32_t result = 0;
  int count = 0;
  while (*p >= '0' && *p <= '9') {
    // Nine digits reach at most 999999999, which fits in int32_t; a tenth could overflow the
    // multiplication. The value is stored only on success.
    if (++count > 9) return nullptr;
    result = result * 10 + (*p++ - '0');
  }
  *value = result;
  return p;
}

// Parses our fixed name of an unnamed input; false when `value` is not exactly one.
bool parseUnnamedInput(const char* value, int32_t* device, int32_t* code) {
  // "unnamed_input_of_device_2_number_3" gives device 2 and code 3. The outputs may already be
  // written when a later part fails, so the caller may use them only after true.
  const size_t prefixLength = sizeof kUnnamedPrefix - 1;
  if (std::strncmp(value, kUnnamedPrefix, prefixLength) != 0) return false;
  const char* p = readSmallNumber(value + prefixLength, device);
  if (!p) return false;
  static constexpr char kMiddle[] = "_number_";
  if (std::strncmp(p, kMiddle, sizeof kMiddle - 1) != 0) return false;
  p = readSmallNumber(p + sizeof kMiddle - 1, code);
  if (!p || *p != '\0') return false;
  // The digits carry no sign, so the code cannot be negative and only the upper limit needs a
  // test.
  return *code < inputCount(*device);
}

void noteAxisBinding(int slot, int32_t device, int32_t code) {
  // Only accelerate and brake count here, and only on the joystick. Either action raises the one
  // throttle flag, while the pedal input has a flag for each. Nothing is lowered here: that is
  // left to the clear functions and setters below.
  if (device != kDeviceJoystick || (slot != kActionAccelerate && slot != kActionBrake)) return;
  if (code == kJoystickThrottleInput) gThrottleAxisBound = 1;
  if (code == kJoystickPedalsInput) {
    if (slot == kActionAccelerate) gAcceleratePedalBound = 1;
    else gBrakePedalBound = 1;
  }
}

}  // namespace

void InitActionNames(KeyBindings& bindings) {
  for (int slot = 0; slot < kKeyBindingSlotCount; ++slot) copyName(bindings.actionNames[slot], kActionSlots[slot].name);
}

void setDefaultKeyBindings(KeyBindings& bindings) {
  for (int slot = 0; slot < kKeyBindingSlotCount; ++slot) {
    // The nameless screenshot slot is bound as well, so the test for undefined controls passes
    // after this. The throttle and pedal flags keep their values.
    bindings.slots[slot] = {kDeviceKeyboard, kActionSlots[slot].defaultScanCode, 1};
  }
}

void buildKeyNameTables() {
  // Clearing first leaves codes that are in neither list empty. The lists index the table
  // directly, so their codes must stay below kKeyNameCount.
  for (auto& name : gKeyNames) name[0] = '\0';
  for (const auto& key : kLiteralKeyNames) copyName(gKeyNames[key.code], key.name);
  for (const auto& key : kLocalizedKeyNames) copyName(gKeyNames[key.code], getMenuString(key.textKey));

  char text[kMenuStringOutputSize + 16];
  const char* buttonText = getMenuString("InputJoystickbtn");
  // The inputs below kJoystickPedalsInput are plain buttons numbered from zero, so button 3 gets
  // the localized word followed by 3. The pedals and the throttle get names of their own
  // afterwards.
  for (int button = 0; button < kJoystickPedalsInput; ++button) {
    std::snprintf(text, sizeof text, "%s %d", buttonText, button);
    copyName(gJoystickInputNames[button], text);
  }
  copyName(gJoystickInputNames[kJoystickPedalsInput], getMenuString("InputPedals"));
  copyName(gJoystickInputNames[kJoystickThrottleInput], getMenuString("InputThrottle"));
  for (int button = 0; button < kMouseButtonCount; ++button) {
    copyName(gMouseButtonNames[button], getMenuString(kMouseButtonTextKeys[button]));
  }
}

bool bindSlot(KeyBindings& bindings, int slot, int32_t device, int32_t code) {
  if (slot < 0 || slot >= kKeyBindingSlotCount) return false;
  // Both checks come before the write, so a refused input leaves the slot with its previous
  // binding.
  if (code < 0 || code >= inputCount(device)) return false;
  bindings.slots[slot] = {device, code, 1};
  return true;
}

bool applyBindingValue(KeyBindings& bindings, int slot, const char* value) {
  // An empty value must be refused here: it would equal every unnamed entry of the tables and bind
  // the slot to one of those.
  if (slot < 0 || slot >= kKeyBindingSlotCount || !value || value[0] == '\0') return false;
  bool bound = false;
  int32_t device = 0;
  int32_t code = 0;
  // The fixed form is tried first, and a value that parses as one is not looked up in the tables.
  if (parseUnnamedInput(value, &device, &code)) {
    bound = bindSlot(bindings, slot, device, code);
  } else {
    // The searches do not stop at a match, so when several inputs share a name the last one wins:
    // a mouse button replaces a key, and a joystick input replaces both. The comparison is exact,
    // including case.
    for (int key = 0; key < kKeyNameCount; ++key) {
      if (std::strcmp(gKeyNames[key], value) == 0) bound = bindSlot(bindings, slot, kDeviceKeyboard, key);
    }
    for (int button = 0; button < kMouseButtonCount; ++button) {
      if (std::strcmp(gMouseButtonNames[button], value) == 0) bound = bindSlot(bindings, slot, kDeviceMouse, button);
    }
    for (int input = 0; input < kJoystickInputCount; ++input) {
      if (std::strcmp(gJoystickInputNames[input], value) == 0) bound = bindSlot(bindings, slot, kDeviceJoystick, input);
    }
  }
  // The flags follow the slot's final content, not each match, so a match that was replaced by a
  // later one raises no flag.
  if (bound) noteAxisBinding(slot, bindings.slots[slot].device, bindings.slots[slot].code);
  return bound;
}

const char* inputName(int32_t device, int32_t code) {
  if (code < 0 || code >= inputCount(device)) return nullptr;
  switch (device) {
    case kDeviceKeyboard: return gKeyNames[code];
    case kDeviceJoystick: return gJoystickInputNames[code];
    // Unknown devices were turned away by the range check, so only the mouse is left for this
    // case.
    default: return gMouseButtonNames[code];
  }
}

const char* bindingInputName(const KeyBinding& binding, char* buffer) {
  const char* name = inputName(binding.device, binding.code);
  // A null name (pair out of range) and an empty one both take the fixed form, so the result is
  // not empty. Device 2 with code 9 becomes "unnamed_input_of_device_2_number_9", which
  // applyBindingValue turns back into the same pair if that code exists. The buffer must hold
  // kBindingNameBufferSize characters, and the returned pointer is that buffer.
  if (name && name[0] != '\0') {
    std::snprintf(buffer, kBindingNameBufferSize, "%s", name);
  } else {
    std::snprintf(buffer, kBindingNameBufferSize, "%s%d_number_%d", kUnnamedPrefix, static_cast<int>(binding.device),
                  static_cast<int>(binding.code));
  }
  return buffer;
}

// Clears only the flag; a slot bound to the throttle input stays bound.
void clearThrottleBinding() { gThrottleAxisBound = 0; }
void clearPedalBindings() {
  gAcceleratePedalBound = 0;
  gBrakePedalBound = 0;
}
void setAcceleratePedalBinding(bool bound) { gAcceleratePedalBound = bound ? 1 : 0; }
void setBrakePedalBinding(bool bound) { gBrakePedalBound = bound ? 1 : 0; }
bool isAcceleratePedalBound() { return gAcceleratePedalBound != 0; }
bool isBrakePedalBound() { return gBrakePedalBound != 0; }

namespace {

void putCheckText(char* text, int length, const char* message) {
  // The text is optional: a caller that wants only the verdict can pass null or a length of zero.
  // Longer messages are cut to fit with their terminator.
  if (text == nullptr || length <= 0) return;
  std::snprintf(text, static_cast<size_t>(length), "%s", message);
}

// Accelerate and brake may both sit on one joystick input (the pedals or the throttle axis).
bool mayShare(int a, int b, const KeyBinding& binding) {
  // Both orders are accepted, so the result does not depend on which slot comes first. One binding
  // is enough because the caller has already found the two equal. The code is not looked at, so a
  // shared joystick button passes too.
  const bool pair = (a == kActionAccelerate && b == kActionBrake) || (a == kActionBrake && b == kActionAccelerate);
  return pair && binding.device == kDeviceJoystick;
}

}  // namespace

bool checkControlBindings(const KeyBindings& bindings, char* text, int length) {
  // Unbound slots are ruled out first, so the comparison below only sees slots that hold a real
  // input.
  for (const KeyBinding& slot : bindings.slots) {
    if (!slot.bound) {
      putCheckText(text, length, "All controls must\nbe defined\n");
      return false;
    }
  }
  for (int a = 0; a < kKeyBindingSlotCount; ++a) {
    // Starting after `a` compares each pair once and keeps a slot from clashing with itself.
    for (int b = a + 1; b < kKeyBindingSlotCount; ++b) {
      const KeyBinding& first = bindings.slots[a];
      const KeyBinding& second = bindings.slots[b];
      // Codes are numbered per device, so key 2 and mouse button 2 do not clash; both parts must
      // match.
      if (first.device != second.device || first.code != second.code) continue;
      if (mayShare(a, b, first)) continue;
      putCheckText(text, length, "All controls must\nbe unique\n");
      return false;
    }
  }
  // Success empties the text, so a message from an earlier check does not stay in the caller's
  // buffer.
  putCheckText(text, length, "");
  return true;
}

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "game/input/input_devices.h"
#include "game/input/input_focus.h"
#include "game/input/input_hooks.h"
#include "game/input/keyboard_chars.h"
#include "game/input/keyboard_layouts.h"
#include "game/settings/startup_flags.h"
#include "platform/clock.h"
#include "platform/input_testing.h"

namespace {

namespace it = platform::input_testing;

struct Held {
  KeyStates keys{};
  Held(std::initializer_list<int> codes) {
    for (int code : codes) keys[code] = platform::kKeyDown;
  }
};

const char* layoutName(int layout) {
  static const char* names[] = {"Swedish", "German", "other", "Spanish", "French", "Italian"};
  return names[layout];
}

constexpr int kShift = 42, kRShift = 54, kAlt = 56, kAltGr = 184;

TEST(KeyTranslationTest, CharactersOfTheSixLayouts) {
  struct Case {
    int layout;
    std::vector<int> keys;
    int code;
  } cases[] = {
      // Letters, with the French and German swaps.
      {kLayoutOther, {30}, 'a'}, {kLayoutOther, {kShift, 30}, 'A'}, {kLayoutOther, {kRShift, 44}, 'Z'},
      {kLayoutOther, {48, 30}, 'a'},  // two letters: the first in the alphabet
      {kLayoutGerman, {21}, 'z'}, {kLayoutGerman, {44}, 'y'}, {kLayoutGerman, {kShift, 21}, 'Z'},
      {kLayoutFrench, {16}, 'a'}, {kLayoutFrench, {30}, 'q'}, {kLayoutFrench, {17}, 'z'},
      {kLayoutFrench, {44}, 'w'}, {kLayoutSwedish, {21}, 'y'},
      // German: key 12 is "s" alone and "?" with Shift; "#" is key 43, "@" needs Alt or AltGr.
      {kLayoutGerman, {12}, 's'}, {kLayoutGerman, {kShift, 12}, '?'}, {kLayoutGerman, {kRShift, 12}, '?'},
      {kLayoutGerman, {43}, '#'}, {kLayoutGerman, {kAltGr, 16}, '@'}, {kLayoutGerman, {kAlt, 16}, '@'},
      {kLayoutGerman, {16}, 'q'}, {kLayoutGerman, {26}, 129}, {kLayoutGerman, {kShift, 26}, 154},
      {kLayoutGerman, {40}, 132}, {kLayoutGerman, {39}, 148}, {kLayoutGerman, {kShift, 39}, 153},
      // Spanish codes.
      {kLayoutSpanish, {39}, 164}, {kLayoutSpanish, {kShift, 39}, 165}, {kLayoutSpanish, {40}, 128},
      {kLayoutSpanish, {13}, 161}, {kLayoutSpanish, {kShift, 13}, 161}, {kLayoutSpanish, {kAlt, 4}, '#'},
      {kLayoutSpanish, {kAltGr, 26}, '['}, {kLayoutSpanish, {kAltGr, 2}, '|'}, {kLayoutSpanish, {12}, '\''},
      // Swedish: AltGr entries need AltGr, so the digit keys still type digits.
      {kLayoutSwedish, {9}, '8'}, {kLayoutSwedish, {kShift, 9}, '('}, {kLayoutSwedish, {kAltGr, 9}, '['},
      {kLayoutSwedish, {kAltGr, 8}, '{'}, {kLayoutSwedish, {kShift, 5}, 164}, {kLayoutSwedish, {kAltGr, 5}, '$'},
      {kLayoutSwedish, {26}, 134}, {kLayoutSwedish, {kShift, 26}, 143}, {kLayoutSwedish, {40}, 132},
      {kLayoutSwedish, {kShift, 40}, 142}, {kLayoutSwedish, {39}, 148}, {kLayoutSwedish, {kAltGr, 86}, '|'},
      // French: symbols on the digit row, national letters.
      {kLayoutFrench, {2}, '&'}, {kLayoutFrench, {6}, '('}, {kLayoutFrench, {kShift, 52}, '/'},
      {kLayoutFrench, {3}, 130}, {kLayoutFrench, {8}, 130}, {kLayoutFrench, {11}, 131}, {kLayoutFrench, {10}, 128},
      {kLayoutFrench, {40}, 151}, {kLayoutFrench, {kAltGr, 27}, 164}, {kLayoutFrench, {27}, '$'},
      // Italian.
      {kLayoutItalian, {26}, 130}, {kLayoutItalian, {kShift, 26}, 139}, {kLayoutItalian, {39}, 149},
      {kLayoutItalian, {kShift, 39}, 128}, {kLayoutItalian, {40}, 131}, {kLayoutItalian, {43}, 151},
      {kLayoutItalian, {13}, 141}, {kLayoutItalian, {41}, '\\'}, {kLayoutItalian, {kShift, 41}, '\\'},  // "\\" is tried before "|"
      // Other languages: the order decides between entries of one key ("." before ">").
      {kLayoutOther, {kShift, 52}, '.'}, {kLayoutOther, {52}, '.'}, {kLayoutOther, {39}, ';'},
      {kLayoutOther, {kShift, 39}, ':'}, {kLayoutOther, {kShift, 26}, '{'}, {kLayoutOther, {26}, '['},
      {kLayoutOther, {kShift, 3}, '@'}, {kLayoutOther, {kShift, 40}, '"'}, {kLayoutOther, {40}, '\''},
      {kLayoutOther, {86}, '\\'}, {kLayoutOther, {kShift, 51}, ','}, {kLayoutOther, {51}, ','},  // the comma takes its key with any modifier
      {kLayoutOther, {kAltGr, 5}, 164}, {kLayoutOther, {5}, '4'}, {kLayoutOther, {kShift, 9}, '*'},
      {kLayoutOther, {40, 26}, '['},  // entries are tried in their order, not by key
      // Digits of the main row and the numpad, the space bar.
      {kLayoutOther, {11}, '0'}, {kLayoutOther, {2}, '1'}, {kLayoutOther, {82}, '0'}, {kLayoutOther, {79}, '1'},
      {kLayoutOther, {73}, '9'}, {kLayoutOther, {76}, '5'}, {kLayoutOther, {57}, ' '},
      {kLayoutSwedish, {43}, '\''},
  };
  for (const Case& c : cases) {
    KeyStates keys{};
    for (int key : c.keys) keys[key] = platform::kKeyDown;
    std::string what = std::string(layoutName(c.layout)) + " keys";
    for (int key : c.keys) what += " " + std::to_string(key);
    EXPECT_EQ(translateKeys(keys, c.layout, true).code, c.code) << what;
  }
}

TEST(KeyTranslationTest, MenuKeysAndTheKeyThatGaveThem) {
  struct Case {
    std::vector<int> keys;
    bool shiftTab;
    int code;
  } cases[] = {
      {{28}, true, kKeyCodeEnter},      {{156}, true, kKeyCodeEnter},   {{1}, true, kKeyCodeEscape},
      {{14}, true, kKeyCodeBackspace},  {{211}, true, kKeyCodeDelete},  {{15}, true, kKeyCodeTab},
      {{kShift, 15}, true, kKeyCodeShiftTab}, {{kShift, 15}, false, kKeyCodeTab},
      {{59}, true, kKeyCodeF1},         {{60}, true, 172},              {{68}, true, 180},
      {{200}, true, kKeyCodeUp},        {{208}, true, kKeyCodeDown},    {{203}, true, kKeyCodeLeft},
      {{205}, true, kKeyCodeRight},     {{}, true, kKeyCodeNoKey},      {{kShift}, true, kKeyCodeNoKey},
      {{87}, true, kKeyCodeNoKey},      {{30, 28}, true, kKeyCodeEnter},  // menu keys before letters
      {{200, 30}, true, 'a'},           // letters before arrows
  };
  for (const Case& c : cases) {
    KeyStates keys{};
    for (int key : c.keys) keys[key] = platform::kKeyDown;
    KeyTranslation t = translateKeys(keys, kLayoutOther, c.shiftTab);
    EXPECT_EQ(t.code, c.code) << (c.keys.empty() ? -1 : c.keys.back());
    EXPECT_FALSE(t.screenshot);
    if (c.code != kKeyCodeNoKey) {
      EXPECT_EQ(t.key, c.keys.back());
    }
  }
  for (int layout = 0; layout < kKeyboardLayoutCount; ++layout) {
    KeyTranslation t = translateKeys(Held{70}.keys, layout, true);
    EXPECT_TRUE(t.screenshot) << layoutName(layout);
    EXPECT_EQ(t.code, 0);
  }
}

TEST(KeyTranslationTest, RussianLettersTakeTheCodesOfTheirKeys) {
  struct Case {
    uint8_t from;
    uint8_t to;
  } cases[] = {{'q', 233}, {'Q', 201}, {'f', 0xE0}, {'F', 0xC0}, {'z', 0xFF}, {',', 0xE1},
               {'.', 0xFE}, {':', 0xDE}, {134, 0xF5}, {153, 0xC6}, {'1', '1'}, {kKeyCodeEnter, kKeyCodeEnter}};
  for (const Case& c : cases) EXPECT_EQ(russianLetter(c.from), c.to) << int(c.from);
}

TEST(KeyboardLayoutTest, DetectedFromWhatTheKeysType) {
  using Map = std::map<int, uint32_t>;
  Map us = {{16, 'q'}, {17, 'w'}, {21, 'y'}, {26, '['}, {30, 'a'}, {39, ';'}, {40, '\''}, {44, 'z'}};
  auto with = [&](Map changes) {
    Map map = us;
    for (auto& [key, ch] : changes) map[key] = ch;
    return map;
  };
  struct Case {
    const char* what;
    Map map;
    int layout;
  } cases[] = {
      {"US", us, kLayoutOther},
      {"German", with({{21, 'z'}, {44, 'y'}, {26, 0xFC}, {39, 0xF6}, {40, 0xE4}}), kLayoutGerman},
      {"Swedish", with({{26, 0xE5}, {39, 0xF6}, {40, 0xE4}}), kLayoutSwedish},
      {"Spanish", with({{39, 0xF1}}), kLayoutSpanish},
      {"French", with({{16, 'a'}, {30, 'q'}, {17, 'z'}, {44, 'w'}}), kLayoutFrench},
      {"Italian", with({{39, 0xF2}, {40, 0xE0}, {26, 0xE8}}), kLayoutItalian},
      {"Norwegian", with({{26, 0xE5}, {39, 0xF8}, {40, 0xE6}}), kLayoutOther},
      {"Czech QWERTZ", with({{21, 'z'}, {44, 'y'}, {39, 0x16F}}), kLayoutOther},
      {"no map", {}, kLayoutOther},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(detectKeyboardLayout([&](int key) {
                auto found = c.map.find(key);
                return found == c.map.end() ? 0u : found->second;
              }),
              c.layout)
        << c.what;
  }
}

// Readers over the keyboard device, fed by SDL key events, on the manual clock.
class KeyReaderTest : public ::testing::Test {
 protected:
  static inline bool dialogOpen = false;
  static inline bool chatOpen = false;
  static inline bool menuOpen = true;  // the menus have the focus (the lobby's chat room is one)
  static inline float frameTime = 0.0f;
  static inline int screenshots = 0;

  void SetUp() override {
    ASSERT_TRUE(openKeyboardDevice());
    it::flushEvents();
    platform::clearKeyboardState();
    platform::setManualClock(true);
    resetKeyboardChars();
    gKeyboardLayout = kLayoutOther;
    dialogOpen = chatOpen = false;
    menuOpen = true;
    gDedicatedHost = gRenderAnyway = 0;
    frameTime = 0.0f;
    screenshots = 0;
    gInputHooks = InputHooks{};
    gInputHooks.dialogOpen = [] { return dialogOpen; };
    gInputHooks.chatLineOpen = [] { return chatOpen; };
    gInputHooks.menuActive = [] { return menuOpen; };
    gInputHooks.frameTime = [] { return frameTime; };
    gInputHooks.takeScreenshot = [] { ++screenshots; };
  }
  void TearDown() override {
    gInputHooks = InputHooks{};
    gDedicatedHost = gRenderAnyway = 0;
    resetKeyboardChars();
    platform::setManualClock(false);
    it::flushEvents();
    releaseInputDevices();
  }

  static void press(int key) { it::pushKey(key, true); }
  static void release(int key) { it::pushKey(key, false); }
  static void wait(int ms) { platform::advanceClock(ms / 1000.0); }
  static int menu() {
    uint8_t code = 99;
    if (!readMenuKeyChar(&code)) return -1;
    return code;
  }
};

TEST_F(KeyReaderTest, HeldKeysRepeatInMenus) {
  // (ms since the key went down, expected code); 0 means a held key waiting for its repeat.
  struct Step {
    int at;
    int code;
  };
  struct Case {
    int key;
    std::vector<Step> steps;
  } cases[] = {
      {30, {{0, 'a'}, {100, 0}, {199, 0}, {200, 'a'}, {300, 0}, {399, 0}, {400, 'a'}, {600, 'a'}}},
      {14, {{0, kKeyCodeBackspace}, {199, 0}, {200, kKeyCodeBackspace}, {249, 0}, {250, kKeyCodeBackspace},
            {300, kKeyCodeBackspace}, {320, 0}}},
      {28, {{0, kKeyCodeEnter}, {200, 0}, {1000, 0}, {5000, 0}}},
      {1, {{0, kKeyCodeEscape}, {300, 0}, {2000, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(menu(), kKeyCodeNoKey);
    press(c.key);
    int now = 0;
    for (const Step& step : c.steps) {
      wait(step.at - now);
      now = step.at;
      EXPECT_EQ(menu(), step.code) << "at " << step.at;
    }
    release(c.key);
    wait(1000);
  }
  // Enter acts again after it was let go.
  press(28);
  EXPECT_EQ(menu(), kKeyCodeEnter);
  release(28);
  EXPECT_EQ(menu(), kKeyCodeNoKey);
  press(28);
  EXPECT_EQ(menu(), kKeyCodeEnter);
}

TEST_F(KeyReaderTest, IgnoreHeldKeyWaitsForTheNextPress) {
  press(28);
  EXPECT_EQ(menu(), kKeyCodeEnter);
  ignoreHeldKey();  // a new page opens while Enter is still down
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(menu(), 0);
    wait(500);
  }
  release(28);
  EXPECT_EQ(menu(), kKeyCodeNoKey);
  press(28);
  EXPECT_EQ(menu(), kKeyCodeEnter);
  release(28);

  // Any other held key just starts its repeat wait.
  press(30);
  ignoreHeldKey();
  EXPECT_EQ(menu(), 0);
  wait(199);
  EXPECT_EQ(menu(), 0);
  wait(1);
  EXPECT_EQ(menu(), 'a');
}

// A press and release between two reads is delivered once: after a read that gave the same code, right
// after ignoreHeldKey, and to the menus or the dialog, whichever reads first (not to both).
TEST_F(KeyReaderTest, ATapBetweenTwoReadsIsDeliveredOnce) {
  auto tapKey = [](int key) {
    press(key);
    release(key);
  };
  tapKey(28);
  EXPECT_EQ(menu(), kKeyCodeEnter);
  EXPECT_EQ(menu(), kKeyCodeNoKey);
  press(28);
  EXPECT_EQ(menu(), kKeyCodeEnter);
  release(28);
  tapKey(28);  // let go and tapped again before the next read
  EXPECT_EQ(menu(), kKeyCodeEnter);
  EXPECT_EQ(menu(), kKeyCodeNoKey);
  ignoreHeldKey();
  tapKey(15);
  EXPECT_EQ(menu(), kKeyCodeTab);
  tapKey(1);
  dialogOpen = true;
  uint8_t code = 0;
  ASSERT_TRUE(readDialogKeyChar(&code));
  EXPECT_EQ(code, kKeyCodeEscape);
  dialogOpen = false;
  EXPECT_EQ(menu(), kKeyCodeNoKey);
}

TEST_F(KeyReaderTest, ShiftGuardDropsTheLowerCaseLetterAfterShiftIsLetGo) {
  press(kShift);
  press(30);
  EXPECT_EQ(menu(), 'A');
  wait(50);
  release(kShift);  // a moment before the letter
  EXPECT_EQ(menu(), 0);
  wait(50);
  EXPECT_EQ(menu(), 0);
  release(30);
  EXPECT_EQ(menu(), kKeyCodeNoKey);
  // Once the guard has passed, a letter typed later is delivered at once.
  wait(300);
  press(31);
  EXPECT_EQ(menu(), 's');
}

TEST_F(KeyReaderTest, HoldingF12FlipsTheRussianModeEvery21Reads) {
  press(88);
  std::vector<int> flips;
  for (int read = 1; read <= 63; ++read) {
    bool before = isRussianMode();
    menu();
    if (isRussianMode() != before) flips.push_back(read);
  }
  EXPECT_EQ(flips, (std::vector<int>{21, 42, 63}));
  EXPECT_TRUE(isRussianMode());
  release(88);
  wait(1000);
  press(16);
  EXPECT_EQ(menu(), 233);
  release(16);
  press(kShift);
  press(16);
  EXPECT_EQ(menu(), 201);
}

TEST_F(KeyReaderTest, ReadersAnswerOnlyWhereTheyWork) {
  press(30);
  uint8_t code = 0;
  dialogOpen = true;
  EXPECT_FALSE(readMenuKeyChar(&code));
  EXPECT_TRUE(readDialogKeyChar(&code));
  EXPECT_EQ(code, 'a');
  dialogOpen = false;
  EXPECT_FALSE(readDialogKeyChar(&code));
  gDedicatedHost = 1;  // a dedicated host without the race view reads no keys
  EXPECT_FALSE(readMenuKeyChar(&code));
  EXPECT_FALSE(readTypedChar(&code));
  EXPECT_FALSE(escapePressed());
  gRenderAnyway = 1;  // ... unless it draws the race
  EXPECT_TRUE(readMenuKeyChar(&code));
  gDedicatedHost = gRenderAnyway = 0;

  // The screenshot key takes a screenshot at each read and delivers nothing.
  release(30);
  press(70);
  EXPECT_EQ(menu(), 0);
  EXPECT_EQ(menu(), 0);
  EXPECT_EQ(screenshots, 2);
  release(70);

  // Without a keyboard every reader delivers nothing.
  releaseInputDevices();
  EXPECT_FALSE(readMenuKeyChar(&code));
  EXPECT_FALSE(readTypedChar(&code));
  EXPECT_FALSE(escapePressed());
}

TEST_F(KeyReaderTest, EscapeCountsOncePerPress) {
  menuOpen = false;  // the race reads it
  press(1);
  restartEscapeReader();  // a race starts while Escape is held
  EXPECT_FALSE(escapePressed());
  release(1);
  EXPECT_FALSE(escapePressed());
  press(1);
  EXPECT_TRUE(escapePressed());
  for (int i = 0; i < 50; ++i) EXPECT_FALSE(escapePressed());
  release(1);
  EXPECT_FALSE(escapePressed());
  press(1);
  EXPECT_TRUE(escapePressed());
  // Pressed and let go between two reads: once.
  release(1);
  press(1);
  release(1);
  EXPECT_TRUE(escapePressed());
  EXPECT_FALSE(escapePressed());
}

TEST_F(KeyReaderTest, ChatLineRepeatsOnTheGameClock) {
  auto typed = [](float at) {
    frameTime = at;
    uint8_t code = 0;
    return readTypedChar(&code) ? int(code) : -1;
  };
  press(30);
  EXPECT_EQ(typed(10.0f), 'a');
  EXPECT_EQ(typed(10.3f), -1);
  EXPECT_EQ(typed(10.55f), -1);
  EXPECT_EQ(typed(10.65f), 'a');  // first repeat after more than 0.6 s
  EXPECT_EQ(typed(10.68f), -1);
  EXPECT_EQ(typed(10.75f), 'a');  // then every 0.05 s
  press(kShift);                   // the same key with Shift is still a repeat
  EXPECT_EQ(typed(10.76f), -1);
  EXPECT_EQ(typed(10.85f), 'A');
  release(kShift);
  release(30);
  press(48);
  EXPECT_EQ(typed(10.86f), 'b');  // a new code comes at once
  EXPECT_EQ(typed(10.9f), -1);
  EXPECT_EQ(typed(11.47f), 'b');  // and its repeat count started over
  // A new race restarts the clock: the held key is not held back by the old time.
  EXPECT_EQ(typed(0.01f), 'b');

  // Polled form: what the last control update translated.
  KeyStates keys{};
  keys[15] = platform::kKeyDown;
  keys[kShift] = platform::kKeyDown;
  frameTime = 20.0f;
  translateKeyState(keys);
  uint8_t code = 0;
  ASSERT_TRUE(getPolledTypedChar(&code));
  EXPECT_EQ(code, kKeyCodeTab);  // the chat line has no Shift-Tab
  translateKeyState(keys);
  EXPECT_FALSE(getPolledTypedChar(&code));
}

TEST_F(KeyReaderTest, KeysTypedFasterThanTheReadsTypeInOrderAndNoneIsLost) {
  const int h = 35, e = 18, l = 38, o = 24, enter = 28;
  auto tap = [](int key) {
    press(key);
    release(key);
  };
  auto typeWord = [&] {
    tap(h);
    press(kShift);
    tap(e);
    release(kShift);
    tap(l);
    tap(l);
    tap(o);
  };
  // The lobby: every tap came between two reads on one game time; each read types the next.
  frameTime = 5.0f;
  typeWord();
  std::string typed;
  uint8_t code = 0;
  while (readTypedChar(&code) && code != kKeyCodeNoKey) typed += static_cast<char>(code);
  EXPECT_EQ(typed, "hEllo");
  // Keys pressed before the chat room opened do not type there.
  tap(h);
  restartTyping();
  EXPECT_TRUE(!readTypedChar(&code) || code == kKeyCodeNoKey);

  // The race chat line: what was typed while the line was closed is dropped at the next update;
  // while it is open each control update types the next press.
  KeyStates none{};
  menuOpen = false;
  tap(o);
  chatOpen = false;
  frameTime = 6.0f;
  translateRaceTyping(none);
  chatOpen = true;
  typeWord();
  tap(enter);
  typed.clear();
  for (int update = 0; update < 10; ++update) {
    translateRaceTyping(none);
    if (getPolledTypedChar(&code) && code != kKeyCodeNoKey) typed += code == kKeyCodeEnter ? '|' : char(code);
  }
  EXPECT_EQ(typed, "hEllo|");
}

TEST_F(KeyReaderTest, TypingKeysKeepTheChatLineFromDriving) {
  struct Case {
    int layout;
    std::vector<int> keys;
    bool noTyping;
  } cases[] = {
      {kLayoutOther, {}, true},          {kLayoutOther, {200, 203}, true},  // arrows steer
      {kLayoutOther, {60}, true},        {kLayoutOther, {68}, true},        // F2 ... F10
      {kLayoutOther, {51}, true},        // the comma does not count
      {kLayoutOther, {kShift}, true},    {kLayoutOther, {29}, true},        // Control
      {kLayoutOther, {30}, false},       {kLayoutOther, {45}, false},       {kLayoutOther, {28}, false},
      {kLayoutOther, {156}, false},      {kLayoutOther, {1}, false},        {kLayoutOther, {14}, false},
      {kLayoutOther, {211}, false},      {kLayoutOther, {15}, false},       {kLayoutOther, {59}, false},
      {kLayoutOther, {57}, false},       {kLayoutOther, {2}, false},        {kLayoutOther, {82}, false},
      {kLayoutOther, {52}, false},       {kLayoutOther, {kShift, 51}, false},  {kLayoutOther, {70}, false},
      {kLayoutSwedish, {26}, false},     {kLayoutGerman, {12}, false},      {kLayoutSpanish, {39}, false},
      {kLayoutItalian, {43}, false},
  };
  for (const Case& c : cases) {
    KeyStates keys{};
    for (int key : c.keys) keys[key] = platform::kKeyDown;
    gKeyboardLayout = c.layout;
    chatOpen = false;
    EXPECT_TRUE(noTypingKeyDown(keys));
    chatOpen = true;
    EXPECT_EQ(noTypingKeyDown(keys), c.noTyping) << layoutName(c.layout) << " " << (c.keys.empty() ? 0 : c.keys.back());
  }
}

}  // namespace

namespace {

// The one owner of each press, between the race, its chat line and the menus (the lobby's chat room):
// a press goes to the reader that has the focus when it comes, a key held from another reader does not
// type or act, and a key that closes a reader is not seen by the one beneath it.
TEST_F(KeyReaderTest, EachPressGoesToTheReaderThatHasTheFocus) {
  const int x = 45, enter = 28, escape = 1, a = 30, left = 203;
  auto lobbyTyped = [] {
    std::string typed;
    uint8_t code = 0;
    for (int i = 0; i < 8; ++i) {
      frameTime += 0.01f;
      if (readTypedChar(&code) && code != kKeyCodeNoKey && code != 0) typed += static_cast<char>(code);
    }
    return typed;
  };
  auto lineTyped = [] {
    std::string typed;
    KeyStates none{};
    uint8_t code = 0;
    for (int i = 0; i < 8; ++i) {
      frameTime += 0.01f;
      translateRaceTyping(none);
      if (getPolledTypedChar(&code) && code != kKeyCodeNoKey) typed += code == kKeyCodeEscape ? '^' : char(code);
    }
    return typed;
  };
  platform::KeyPressReader raceKeys;
  auto raceSees = [&](int key) {
    bool pressed = false;
    return readKeyAs(InputReader::kRace, key, raceKeys, &pressed) || pressed;
  };

  // The throttle held as the race ends: the chat room that opens types nothing of it.
  menuOpen = false;
  press(x);
  EXPECT_TRUE(raceSees(x));
  menuOpen = true;
  restartTyping();
  EXPECT_EQ(lobbyTyped(), "");
  release(x);
  press(x);
  release(x);
  EXPECT_EQ(lobbyTyped(), "x") << "a new press types";

  // A tap in the race between two reads, then the race ends: the chat room does not get it.
  menuOpen = false;
  press(x);
  release(x);
  routeKeyPresses();
  menuOpen = true;
  EXPECT_EQ(lobbyTyped(), "");

  // The talk key opens the race's chat line: the line does not type the Enter that opened it.
  menuOpen = false;
  platform::restartKeyReader(raceKeys);
  press(enter);
  EXPECT_TRUE(raceSees(enter));
  chatOpen = true;
  EXPECT_EQ(lineTyped(), "");
  release(enter);
  press(a);
  release(a);
  press(left);  // a key that types nothing on the line is the race's
  EXPECT_EQ(lineTyped(), "a");
  EXPECT_TRUE(raceSees(left));
  release(left);
  // Escape closes the line (its code reaches the line) and the race's Escape does not see it.
  press(escape);
  EXPECT_EQ(lineTyped(), "^");
  EXPECT_FALSE(escapePressed());
  chatOpen = false;
  EXPECT_FALSE(escapePressed()) << "the Escape that closed the line, still held";
  release(escape);
  EXPECT_FALSE(escapePressed());
  EXPECT_FALSE(raceSees(enter));
}

// A clear of the keyboard forgets the presses every reader had not taken yet: those of the menus'
// reader, the typed text's and the race's (a press from one case of a test reached the next).
TEST_F(KeyReaderTest, AClearEmptiesEveryReadersPresses) {
  const int a = 30, b = 48, down = 208, x = 45;
  platform::KeyPressReader raceKeys;
  platform::restartKeyReader(raceKeys);
  struct Reader {
    const char* name;
    bool menu;  // the menus have the focus, else the race
    std::function<bool()> sees;  // whether the reader gets a press
  };
  const Reader readers[] = {
      {"the menus' reader", true, [] { return menu() != kKeyCodeNoKey; }},
      {"the typed text", true, [] {
         uint8_t code = 0;
         return readTypedChar(&code) && code != kKeyCodeNoKey && code != 0;
       }},
      {"the race", false, [&raceKeys] {
         bool pressed = false;
         return readKeyAs(InputReader::kRace, x, raceKeys, &pressed) || pressed;
       }},
  };
  for (const Reader& r : readers) {
    SCOPED_TRACE(r.name);
    menuOpen = r.menu;
    for (int key : {a, b, down, x}) {
      press(key);
      release(key);
    }
    routeKeyPresses();  // marked for the reader, as the main loop's pump does
    platform::clearKeyboardState();
    for (int i = 0; i < 6; ++i) {
      frameTime += 0.5f;
      wait(500);
      EXPECT_FALSE(r.sees()) << "read " << i << " after the clear";
    }
    press(x);
    release(x);
    EXPECT_TRUE(r.sees()) << "a press after the clear";
  }
  menuOpen = true;
}

}  // namespace

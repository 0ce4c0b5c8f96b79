// The sample localized text table: file 1 of the "commonmisc" folder of "data.mrg".
//
// One line per text, "<key>;<L|C|R><width>;<text>", lines ended by CR LF, '#' lines are comments.
// It holds every key that the configuration defaults and the input names look up. Tests parse
// sampleTextTable() directly, so they see exactly what the builder writes.
#pragma once

#include <iterator>
#include <string>
#include <vector>

#include "tools/samplegen/front_end_texts.h"
#include "tools/samplegen/race_view_texts.h"
#include "tools/samplegen/scoreboard_texts.h"
#include "tools/samplegen/menu_page_texts.h"
#include "tools/samplegen/setup_page_texts.h"
#include "tools/samplegen/records_texts.h"
#include "tools/samplegen/championship_texts.h"
#include "tools/samplegen/dedicated_host_texts.h"
#include "tools/samplegen/lobby_flow_texts.h"
#include "tools/samplegen/chat_room_texts.h"
#include "tools/samplegen/lobby_page_texts.h"
#include "tools/samplegen/scoreboard_texts.h"

namespace samplegen {

// The builder in text_table.cpp files the table under this folder and file name. Both are inline
// constants, so every source file that includes this header shares one definition.
inline constexpr const char* kTextTableFolder = "commonmisc";
inline constexpr const char* kTextTableFileName = "1.menu_strings.txt";

// Each entry is one line of the file without its line end, because sampleTextTable() adds the CR
// LF; a break inside an entry would split it in two. "DefaultRiderName;L31;Rookie Rider" gives the
// key, left alignment with width 31, and the text. Keep the comma after every entry: the language
// joins two adjacent literals without one, which would silently merge two texts into one line. The
// '#' heading is an ordinary entry and reaches the file, unlike the // comments between the
// groups. The array takes its length from the list, so a new entry needs no count changed.
inline constexpr const char* kTextTableLines[] = {
    "# Menu texts of the sample data: <key>;<alignment L, C or R><width>;<text>",
    // Configuration defaults.
    "DefaultRiderName;L31;Rookie Rider",
    "HostDefaultHostName;L63;Sample Snow Host",
    "SetupOptionsFChat1;L31;Good luck, everyone!",
    "SetupOptionsFChat2;L31;Nice run!",
    "SetupOptionsFChat3;L31;Watch the next jump",
    "SetupOptionsFChat4;L31;Wait for me at the gate",
    "SetupOptionsFChat5;L31;Ready when you are",
    "SetupOptionsFChat6;L31;One more race?",
    "SetupOptionsFChat7;L31;Sorry about that",
    "SetupOptionsFChat8;L31;Great race, thanks",
    "SetupOptionsFChat9;L31;Back in a minute",
    "SetupOptionsFChat10;L31;See you on the snow",
    "TuningDflt440;L63;440 stock set-up",
    "TuningDflt600;L63;600 stock set-up",
    "TuningDflt800;L63;800 stock set-up",
    // Keyboard keys.
    "InputEscape;L31;Esc",
    "InputMinus;L31;Minus",
    "InputEquals;L31;Equals",
    "InputBackspace;L31;Backspace",
    "InputTab;L31;Tab",
    "InputLeftbracket;L31;Left bracket",
    "InputRightbracket;L31;Right bracket",
    "InputReturn;L31;Enter",
    "InputLeftControl;L31;Left Ctrl",
    "InputSemicolon;L31;Semicolon",
    "InputApostrophe;L31;Apostrophe",
    "InputGraveaccent;L31;Grave accent",
    "InputLeftshift;L31;Left Shift",
    "InputBackslash;L31;Backslash",
    "InputComma;L31;Comma",
    "InputPeriod;L31;Period",
    "InputSlash;L31;Slash",
    "InputRightshift;L31;Right Shift",
    "InputNumpadmultiply;L31;Numpad *",
    "InputLeftalt;L31;Left Alt",
    "InputSpace;L31;Space",
    "InputCapslock;L31;Caps Lock",
    "InputNumlock;L31;Num Lock",
    "InputNumpad7;L31;Numpad 7",
    "InputNumpad8;L31;Numpad 8",
    "InputNumpad9;L31;Numpad 9",
    "InputNumpadminus;L31;Numpad -",
    "InputNumpad4;L31;Numpad 4",
    "InputNumpad5;L31;Numpad 5",
    "InputNumpad6;L31;Numpad 6",
    "InputNumpadplus;L31;Numpad +",
    "InputNumpad1;L31;Numpad 1",
    "InputNumpad2;L31;Numpad 2",
    "InputNumpad3;L31;Numpad 3",
    "InputNumpad0;L31;Numpad 0",
    "InputNumpadperiod;L31;Numpad .",
    "InputBigger/Smaller than;L31;Less/Greater than",
    "InputKana;L31;Kana",
    "InputConvert;L31;Convert",
    "InputNoconvert;L31;No convert",
    "InputYen;L31;Yen",
    "InputNumpadequals;L31;Numpad =",
    "InputCircumflex;L31;Circumflex",
    "InputAt;L31;At",
    "InputColon;L31;Colon",
    "InputUnderline;L31;Underline",
    "InputKanji;L31;Kanji",
    "InputStop;L31;Stop",
    "InputAx;L31;AX",
    "InputUnlabeled;L31;Unlabeled",
    "InputNumpadenter;L31;Numpad Enter",
    "InputRightcontrol;L31;Right Ctrl",
    "InputNumpadcomma;L31;Numpad ,",
    "InputNumpaddivide;L31;Numpad /",
    "InputSysRq;L31;SysRq",
    "InputRightalt;L31;Right Alt",
    "InputHome;L31;Home",
    "InputUparrow;L31;Up arrow",
    "InputPageup;L31;Page Up",
    "InputLeftarrow;L31;Left arrow",
    "InputRightarrow;L31;Right arrow",
    "InputEnd;L31;End",
    "InputDownarrow;L31;Down arrow",
    "InputPagedown;L31;Page Down",
    "InputInsert;L31;Insert",
    "InputDelete;L31;Delete",
    // Joystick and mouse.
    "InputJoystickbtn;L27;Joystick button",
    "InputPedals;L31;Pedals",
    "InputThrottle;L31;Throttle",
    "InputLeftmousebtn;L31;Left mouse button",
    "InputRightmousebtn;L31;Right mouse button",
    "InputMiddlemousebtn;L31;Middle mouse button",
    "InputMousebtn4;L31;Mouse button 4",
};

// Every line of the table, in file order: the common texts, then each page group's.
inline std::vector<const char*> sampleTextLines() {
  // Holds pointers, not copies of the text. Those from kTextTableLines point to string literals,
  // which last for the whole run, so they stay valid after the return.
  std::vector<const char*> lines;
  // Line by line: inserting whole arrays makes GCC's optimizer warn of bounds it cannot prove.
  auto add = [&lines](const auto& group) {
    // The group comes in by reference, so an array keeps its length and this loop can find its
    // end. Passed by value it would shrink to a bare pointer and the loop would not compile.
    for (const char* line : group) lines.push_back(line);
  };
  // This group goes first because its first entry is the heading that opens the file. Nothing here
  // looks for repeated keys: a key present in two groups is written twice.
  add(kTextTableLines);
  add(kFrontEndTextLines);
  add(kRaceViewTextLines);
  add(kMenuPageTextLines);
  add(kSetupPageTextLines);
  add(kRecordsTextLines);
  add(kChampionshipTextLines);
  add(kDedicatedHostTextLines);
  add(kLobbyFlowTextLines);
  add(kChatRoomTextLines);
  add(kLobbyPageTextLines);
  add(kScoreboardTextLines);
  return lines;
}

// The file's bytes as text.
inline std::string sampleTextTable() {
  // Built afresh on each call from constant data, so the builder and the tests get equal text.
  std::string text;
  // The loop keeps the returned vector alive until it ends.
  for (const char* line : sampleTextLines()) {
    // Appends up to the literal's terminating zero, which is left out of the file.
    text += line;
    // The last line gets its CR LF too, so the file ends with a break. "InputTab;L31;Tab" has 16
    // characters and takes 18 bytes.
    text += "\r\n";
  }
  return text;
}

}  // namespace samplegen

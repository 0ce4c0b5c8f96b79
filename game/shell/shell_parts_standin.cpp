// TEMPORARY STAND-IN: see shell_parts_standin.h.
#include "game/shell/shell_parts_standin.h"

uint8_t gHostWindowHostRequest = 0;
uint8_t gHostWindowEndHostRequest = 0;
uint8_t gHostWindowExitRequest = 0;
uint8_t gHostWindowActivity = 0;
char gHostWindowPassword[20] = {};
uint8_t gHostUsesPassword = 0;
uint8_t gHostUsesPlayerList = 0;
int32_t gDedicatedHostStarts = 0;

void createDedicatedHostControls() {}
void setHostControlText(int, const char*) {}

namespace {
uint8_t gHostControlShown[256] = {};
// Controls 120 and 122 each have their own list and every other number shares a third, so clearing
// control 5 also empties control 7.
std::vector<std::string>& listBox(int control) {
  static std::vector<std::string> playerList;
  static std::vector<std::string> logList;
  static std::vector<std::string> other;
  if (control == 120) return playerList;
  if (control == 122) return logList;
  return other;
}
}  // namespace

void clearHostListBox(int control) { listBox(control).clear(); }
// A null text is kept as an empty line, so the line count still grows by one.
void addHostListBoxLine(int control, const char* text) { listBox(control).emplace_back(text != nullptr ? text : ""); }
void insertHostListBoxLine(int control, const char* text) {
  std::vector<std::string>& box = listBox(control);
  box.insert(box.begin(), std::string(text != nullptr ? text : ""));
}
// Gives the live list, not a copy, so later adds, inserts and clears show through it.
const std::vector<std::string>& hostListBoxLines(int control) { return listBox(control); }

void startDedicatedHost() { ++gDedicatedHostStarts; }
void showHostControl(int control, bool shown) {
  // A number outside 0 to 255 is ignored here and reads back as hidden in hostControlShown.
  if (control >= 0 && control < 256) gHostControlShown[control] = shown ? 1 : 0;
}
bool hostControlShown(int control) { return control >= 0 && control < 256 && gHostControlShown[control] != 0; }

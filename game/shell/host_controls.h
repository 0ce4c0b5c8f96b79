// The dedicated host's window controls as plain data: buttons, labels, edit boxes, check boxes,
// drop-down lists and list boxes, each with its number, place, texts and state. The window view draws
// them and feeds them mouse and keys; the console reads and sets them by number; the host's routines
// (game/shell/host_window.h) and the session code work on them through the operations below.
//
// Operations on a number that names no control do nothing and answer empty, -1, 0 or false, except
// the list-box line operations, which make a bare list box of that number first (the session code may
// log before the window exists).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class HostControlKind : uint8_t {
  Button,
  Label,
  EditBox,
  PasswordBox,  // an edit box whose characters are masked wherever they would be shown
  CheckBox,
  DropDown,     // a drop-down list: one item selected, shown in its field
  ListBox,      // lines in a scrolling box
};

struct HostControl {
  int32_t id = 0;
  HostControlKind kind = HostControlKind::Label;
  std::string text;  // caption of buttons, labels and check boxes; contents of edit boxes
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t dropHeight = 0;          // drop-down lists: the height of the opened list
  std::vector<std::string> items;  // drop-down items, list-box lines
  int32_t selection = -1;          // the selected item, -1 none
  int32_t topItem = 0;             // list boxes: the first line in view
  int32_t maxChars = 0;            // edit boxes: at most this many characters (0: no limit)
  bool checked = false;
  bool enabled = true;
  bool visible = true;
};

// The controls in the order they were made (the order they are drawn in).
const std::vector<HostControl>& hostControls();
// Removes every control.
void clearHostControls();
// Adds a control, replacing one of the same number in its place.
void addHostControl(const HostControl& control);
// The control of that number, or null. The pointer holds until the next add or clear.
HostControl* findHostControl(int32_t id);

// The control's text: the contents of an edit box, the caption of a button, label or check box, the
// selected item of a list ("" when none is selected).
std::string hostControlText(int32_t id);
// Sets the text: an edit box keeps at most its limit of characters; a list selects the item equal to
// the text (as selectHostItemText).
void setHostControlText(int32_t id, const char* text);

// Selects item `index` of a list; an index outside the items clears the selection and answers false.
bool selectHostItem(int32_t id, int32_t index);
// Selects the item equal to `text`; failing that, the item equal to it with blanks trimmed at both
// ends and letter case ignored. False, and the selection unchanged, when no item matches.
bool selectHostItemText(int32_t id, std::string_view text);
int32_t hostSelection(int32_t id);
// Adds an item at the end of a drop-down list.
void addHostItem(int32_t id, const char* text);

void checkHostControl(int32_t id, bool checked);
bool hostControlChecked(int32_t id);
void showHostControl(int32_t id, bool shown);
bool hostControlShown(int32_t id);
void enableHostControl(int32_t id, bool enabled);
bool hostControlEnabled(int32_t id);

// List boxes (120 the player list, 122 the log): lines added at the end or inserted at the top,
// cleared and counted.
void clearHostListBox(int32_t id);
void addHostListBoxLine(int32_t id, const char* text);
void insertHostListBoxLine(int32_t id, const char* text);
int32_t hostListBoxCount(int32_t id);
const std::vector<std::string>& hostListBoxLines(int32_t id);

// Told of every change to a list box's lines: a line inserted at the top (`text` the line), a line
// added at the end, or the box cleared (`text` null). One observer (the console); null removes it.
enum class HostListChange : uint8_t { Inserted, Added, Cleared };
using HostListObserver = void (*)(int32_t id, HostListChange change, const char* text);
void setHostListObserver(HostListObserver observer);

// The text with blanks trimmed at both ends.
std::string trimmedHostText(std::string_view text);
// True when the two texts are equal once trimmed, ignoring ASCII letter case.
bool sameHostText(std::string_view a, std::string_view b);

// TEMPORARY STAND-IN for the part of the game shell that the start-up calls and that is not built yet:
// the dedicated host's window (its controls, list boxes and request flags). The dedicated-host window
// replaces this file. Until then the host window has no controls and its list boxes only keep their
// lines (its password field and check-box flags are plain values); the request flags are real: the
// window procedure raises them. Starting a dedicated host from the window only counts the start and
// writes nothing; a control shown or hidden is only remembered.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The dedicated host's window.
extern uint8_t gHostWindowHostRequest;     // button "host"
extern uint8_t gHostWindowEndHostRequest;  // button "end hosting"
extern uint8_t gHostWindowExitRequest;     // button "exit", or the main window closed
extern uint8_t gHostWindowActivity;        // any command, key, paint or menu message
// The window's password field (control 126: at most 19 characters) and the flags its check boxes set:
// a password is required, the player list is in use. Tests set them.
extern char gHostWindowPassword[20];
extern uint8_t gHostUsesPassword;
extern uint8_t gHostUsesPlayerList;
// Builds the host window's controls (once, by the game run).
void createDedicatedHostControls();
// Sets the text of a control (runGame puts host_name into control 105).
void setHostControlText(int control, const char* text);
// The window's list boxes (120 the player list, 122 the log): emptied and added to; the lines are only
// kept, never drawn.
void clearHostListBox(int control);
void addHostListBoxLine(int control, const char* text);
void insertHostListBoxLine(int control, const char* text);  // at the top
const std::vector<std::string>& hostListBoxLines(int control);
// Reads the window's controls into the settings and the session values (counted here).
void startDedicatedHost();
extern int32_t gDedicatedHostStarts;
// Shows or hides a control of the window (100 the host button, 103 the end-hosting button).
void showHostControl(int control, bool shown);
bool hostControlShown(int control);

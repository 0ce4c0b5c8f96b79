// The older page system's handlers that do nothing: the pages of screens 0, 2, 21 and 25, the hook
// the main menu's handlers may call before they switch screens, and one more that nothing calls.
#pragma once

void screen0Page();
void screen2Page();
void screen21Page();
void screen25Page();
void beforeScreenSwitch();
void unusedPageRoutine();

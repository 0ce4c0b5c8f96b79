// See empty_page_handlers.h.
#include "game/frontend/empty_page_handlers.h"

// The bodies are empty, so calling them changes no state.
void screen0Page() {}
void screen2Page() {}
void screen21Page() {}
void screen25Page() {}
void beforeScreenSwitch() {}
void unusedPageRoutine() {}

// TEMPORARY STAND-IN for four of the game's window utilities that the engine calls
// (engine/core/game_hooks.h): qvu_Alert, qvu_AskOkCancel, qvu_GetClientScreenRect and
// qvu_RedrawAllWindows. The program shell's window and message-box code (main loop and window
// utilities) will define them and replace this file. Until then the boxes go through the platform
// layer (stderr and OK when headless), a null caption or text is refused with 106 as the real ones
// refuse it, and the two window routines, used only by the engine's never-opened log, report a
// window of no size and a redraw that succeeded.
#include "engine/core/errors.h"
#include "engine/core/game_hooks.h"
#include "platform/message_box.h"

bool qvu_Alert(const char* title, const char* text) {
  if (title == nullptr || text == nullptr) return qv_Error(qv_NILPointerInParameter);
  platform::showMessageBox(title, text);
  return false;
}

int32_t qvu_AskOkCancel(const char* title, const char* text) {
  if (title == nullptr || text == nullptr) {
    qv_Error(qv_NILPointerInParameter);
    return 0;
  }
  platform::MessageBoxAnswer answer = platform::showMessageBox(title, text, platform::MessageBoxButtons::OkCancel);
  return answer == platform::MessageBoxAnswer::Ok ? qvu_kAnswerOk : qvu_kAnswerCancel;
}

bool qvu_GetClientScreenRect(void* window, qvu_ScreenRect* rect) {
  if (window == nullptr || rect == nullptr) return qv_Error(qv_NILPointerInParameter);
  *rect = qvu_ScreenRect{0, 0, 0, 0};
  return true;
}

bool qvu_RedrawAllWindows() { return true; }

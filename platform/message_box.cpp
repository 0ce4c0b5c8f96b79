/*
 * Shows a modal box through SDL and turns the pressed button into an answer. A call passes through
 * stages in a fixed order: the recorder hears of it first, then a fixed answer ends it, then a
 * headless run prints to stderr, and SDL is reached after that. Both hooks sit in function-local
 * statics without a lock, so set them before other threads show boxes.
 */
#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

std::optional<MessageBoxAnswer>& fixedAnswer() {
  static std::optional<MessageBoxAnswer> answer;
  return answer;
}

std::function<void(const std::string&, const std::string&)>& recorder() {
  static std::function<void(const std::string&, const std::string&)> r;
  return r;
}

}  // namespace

// SDL_VIDEODRIVER is looked at first: "offscreen" counts as headless even with DISPLAY set. A
// display variable that is set but empty counts as unset.
bool isHeadless() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) return true;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return !(x11 && *x11) && !(wayland && *wayland);
}

MessageBoxAnswer showMessageBox(std::string_view title, std::string_view text, MessageBoxButtons buttons) {
  // A string_view need not end in a null byte, so these copies supply the C strings; `data` points
  // into them until the box closes.
  std::string titleText(title), bodyText(text);
  if (recorder()) recorder()(titleText, bodyText);
  if (fixedAnswer()) return *fixedAnswer();

  if (isHeadless()) {
    std::fprintf(stderr, "[%s] %s\n", titleText.c_str(), bodyText.c_str());
    return MessageBoxAnswer::Ok;
  }

  SDL_MessageBoxButtonData choices[2] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"},
  };
  SDL_MessageBoxButtonData yesNoCancel[3] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 2, "Yes"},
      {0, 3, "No"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"},
  };
  SDL_MessageBoxData data{};
  data.flags = buttons == MessageBoxButtons::YesNoCancel ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_ERROR;
  data.title = titleText.c_str();
  data.message = bodyText.c_str();
  if (buttons == MessageBoxButtons::YesNoCancel) {
    data.numbuttons = 3;
    data.buttons = yesNoCancel;
  } else {
    data.numbuttons = buttons == MessageBoxButtons::OkCancel ? 2 : 1;
    data.buttons = choices;
  }
  int pressed = 1;
  if (SDL_ShowMessageBox(&data, &pressed) != 0) {
    std::fprintf(stderr, "[%s] %s\n", titleText.c_str(), bodyText.c_str());
    return MessageBoxAnswer::Ok;
  }
  switch (pressed) {
    case 1: return MessageBoxAnswer::Ok;
    case 2: return MessageBoxAnswer::Yes;
    case 3: return MessageBoxAnswer::No;
    // SDL reports -1 when a box is closed without a button, which lands here, even for a box that
    // offers just OK.
    default: return MessageBoxAnswer::Cancel;
  }
}

void setMessageBoxAnswer(std::optional<MessageBoxAnswer> answer) { fixedAnswer() = answer; }

void setMessageBoxRecorder(std::function<void(const std::string&, const std::string&)> r) {
  recorder() = std::move(r);
}

}  // namespace platform

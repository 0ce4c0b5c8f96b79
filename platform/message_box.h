// Message boxes. With a display they are SDL message boxes; headless (no display, the offscreen or
// dummy video driver) or under test, the title and text go to stderr and the answer is OK, so a
// box never blocks. Tests can fix the answer and record what would have been shown.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// YesNoCancel is a warning box (the others are error boxes). Headless, every box answers Ok.
enum class MessageBoxButtons { Ok, OkCancel, YesNoCancel };
enum class MessageBoxAnswer { Ok, Cancel, Yes, No };

MessageBoxAnswer showMessageBox(std::string_view title, std::string_view text,
                                MessageBoxButtons buttons = MessageBoxButtons::Ok);

// True when no display is there to show a window on.
bool isHeadless();

// Test hooks: a fixed answer (no box is shown, nothing is printed) and a recorder of every box.
void setMessageBoxAnswer(std::optional<MessageBoxAnswer> answer);
void setMessageBoxRecorder(std::function<void(const std::string& title, const std::string& text)> recorder);

}  // namespace platform

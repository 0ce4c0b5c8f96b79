// Fuzz entry point of the dedicated host's console parser: any line gives one command, a control only
// when one was named, and the safe form of any text holds no control byte.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/shell/host_console.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const HostConsoleCommand command = parseHostConsoleLine(line);
  using Kind = HostConsoleCommand::Kind;
  const bool needsControl = command.kind == Kind::Press || command.kind == Kind::Set ||
                            command.kind == Kind::Select || command.kind == Kind::Check;
  if (needsControl && hostControlName(command.control)[0] == '\0') __builtin_trap();
  if (command.kind == Kind::Select && (command.index < 0 || command.index > 9999)) __builtin_trap();
  if (command.text.size() > size + 200) __builtin_trap();
  for (char c : consoleSafeText(line)) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b < 32 || b == 127 || (b >= 128 && b < 160)) __builtin_trap();
  }
  return 0;
}

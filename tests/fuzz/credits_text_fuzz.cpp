// Fuzz entry point of the credits text: any bytes load into at most 512 lines after the 30 lead-in
// lines, each line zero-terminated within its 64 bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "game/frontend/text_scroller.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TextScroller* scroller = new TextScroller();
  scroller->loadTextFrom(data, size);
  if (scroller->lineCount < kScrollerLeadIn || scroller->lineCount > kScrollerLines) __builtin_trap();
  for (int i = 0; i < kScrollerLines; ++i) {
    if (memchr(scroller->lines[i], 0, kScrollerLineSize) == nullptr) __builtin_trap();
    if (i < kScrollerLeadIn && scroller->lines[i][0] != 0) __builtin_trap();
  }
  return 0;
}

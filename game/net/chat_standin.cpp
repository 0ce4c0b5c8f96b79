// TEMPORARY STAND-IN: see chat_standin.h.
#include "game/net/chat_standin.h"

#include <cstring>

void WrapChatText(int32_t lines, int32_t width, char* text, char** starts) {
  for (int32_t i = 0; i < lines; ++i) starts[i] = nullptr;
  if (text == nullptr || width <= 0) return;
  char* p = text;
  for (int32_t i = 0; i < lines && *p != '\0'; ++i) {
    starts[i] = p;
    // Width 5 and "abcdefgh": the starts are 'a' and 'f', and the loop ends there because the 3
    // characters left fit.
    if (static_cast<int32_t>(std::strlen(p)) <= width) break;
    p += width;
  }
}

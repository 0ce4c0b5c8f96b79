// TEMPORARY STAND-IN: see online_login_standin.h.
#include "game/net/online_login_standin.h"

// Blanks control characters in place; reading bytes as unsigned keeps those above 127 intact.
void ReplaceUnprintableChars(char* text) {
  if (text == nullptr) return;
  for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p != 0; ++p) {
    if ((*p < 32 && *p != '\n') || *p == 127) *p = ' ';
  }
}

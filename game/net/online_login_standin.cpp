// TEMPORARY STAND-IN: see online_login_standin.h.
#include "game/net/online_login_standin.h"

int32_t ClientLogin(const char*, const char*, int32_t, int32_t, char* message, size_t messageSize) {
  if (message != nullptr && messageSize > 0) message[0] = '\0';
  return kLoginNotReached;
}

void ReplaceUnprintableChars(char* text) {
  if (text == nullptr) return;
  for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p != 0; ++p) {
    if ((*p < 32 && *p != '\n') || *p == 127) *p = ' ';
  }
}

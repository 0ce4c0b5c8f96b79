// TEMPORARY STAND-IN for the chat line wrapper (WrapChatText) that the race's message lines call, until
// the lobby's chat. Until then the wrapper cuts the text into lines of exactly the width.
#pragma once

#include <cstdint>

// Fills up to `lines` starts of display lines of `width` characters in `text` (the rest null); the
// last start holds the whole remainder.
void WrapChatText(int32_t lines, int32_t width, char* text, char** starts);

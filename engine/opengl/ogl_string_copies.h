// String copies with pointer tests, kept beside the OpenGL back end. Each tests both pointers first:
// a null pointer reports 106 and nothing is copied.
#pragma once

#include <cstdint>

// Copies the terminated string (qv_strcpy). The game's message-box wrappers fill their texts with it.
void qv_CheckedStrcpy(char* destination, const char* source);
// Copies a length-prefixed string (a length byte, then that many bytes) whole, length byte included.
// The source comes first.
void qv_CopyPString(const uint8_t* source, uint8_t* destination);
// Appends the source's bytes behind the destination's and adds the source's length to the
// destination's length byte. A result longer than 255 bytes is cut at 255 (the length byte cannot
// count more).
void qv_AppendPString(uint8_t* destination, const uint8_t* source);

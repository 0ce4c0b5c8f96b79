// Names of the result codes of the display interface the video layer was designed around. No such
// result occurs on this platform; the names stay so that error texts of the video-layer codes
// (10050 to 10098) read as they always have.
#pragma once

#include <cstdint>

// The longest name and its zero.
constexpr int qvu_kDirectDrawNameSize = 40;

// Writes the name of a result code ("DDERR_GENERIC") into `buffer` (at least qvu_kDirectDrawNameSize
// bytes), or "<Win32 error not translated>" for a code without a name. Nothing for a null buffer.
void qvu_DirectDrawErrorName(char* buffer, int32_t result);

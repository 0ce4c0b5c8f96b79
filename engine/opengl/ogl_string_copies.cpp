/*
 * Copies and appends strings, terminated or length-prefixed, after testing both pointers.
 */
#include "engine/opengl/ogl_string_copies.h"

#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/strings.h"

void qv_CheckedStrcpy(char* destination, const char* source) {
  QV_TRACE("qv_CheckedStrcpy");
  QV_REQUIRE_PTRS(, destination, source);
  qv_strcpy(destination, source);
}

void qv_CopyPString(const uint8_t* source, uint8_t* destination) {
  QV_TRACE("qv_CopyPString");
  QV_REQUIRE_PTRS(, source, destination);
  // The added 1 takes in the length byte, so an empty string still copies one byte.
  std::memmove(destination, source, static_cast<size_t>(source[0]) + 1);
}

void qv_AppendPString(uint8_t* destination, const uint8_t* source) {
  QV_TRACE("qv_AppendPString");
  QV_REQUIRE_PTRS(, destination, source);
  size_t count = source[0];
  // Trims the count to the room left: 250 bytes plus 10 appends only 5.
  if (destination[0] + count > 255) count = 255 - destination[0];
  std::memmove(destination + 1 + destination[0], source + 1, count);
  destination[0] = static_cast<uint8_t>(destination[0] + count);
}

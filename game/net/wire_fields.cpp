/*
 * Converts values between their form in memory and their form in session messages. Times become
 * scaled integers through one shared cut that gives a defined result for every float. Text is
 * bounded by the sizes of both source and target, and a new message starts zeroed.
 */
#include "game/net/wire_fields.h"

#include "game/net/session_frame.h"
#include "game/racer/session_player.h"

#include <climits>
#include <cstdint>

int32_t cutToInt(float value) {
  const double v = value;
  // Comparing as double keeps both limits exact, and the negated test also catches NaN, for which
  // every comparison is false.
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(v);
}

uint32_t encodeLobbyTime(float seconds) {
  const float shifted = (seconds + 2.0f) * 10000.0f;
  return static_cast<uint32_t>(cutToInt(shifted));
}

float decodeLobbyTime(uint32_t coded) {
  return static_cast<float>(coded) / 10000.0f - 2.0f;
}

uint32_t encodeResultTime(float seconds) {
  const float scaled = seconds * 10000.0f;
  return static_cast<uint32_t>(cutToInt(scaled));
}

float decodeResultTime(uint32_t coded) { return static_cast<float>(coded) / 10000.0f; }

void copyWireText(char* out, size_t outSize, const uint8_t* field, size_t fieldSize) {
  if (outSize == 0) return;
  if (fieldSize == 0) {
    out[0] = 0;
    return;
  }
  const size_t limit = (fieldSize < outSize ? fieldSize : outSize) - 1;
  size_t n = 0;
  while (n < limit && field[n] != 0) {
    out[n] = static_cast<char>(field[n]);
    ++n;
  }
  // Clears the whole rest of the target, so no earlier text remains behind the terminator.
  std::memset(out + n, 0, outSize - n);
}

void writeWireText(uint8_t* field, size_t fieldSize, const char* text) {
  std::memset(field, 0, fieldSize);
  if (text == nullptr || fieldSize == 0) return;
  for (size_t i = 0; i + 1 < fieldSize && text[i] != '\0'; ++i) field[i] = static_cast<uint8_t>(text[i]);
}

void startSessionMessage(uint8_t* m, uint8_t type, uint16_t length) {
  // `length` must cover the type, sender and length fields written next.
  std::memset(m, 0, length);
  m[kFrameType] = type;
  m[kFrameSender] = static_cast<uint8_t>(gOwnSessionSlot);
  setFrameLength(m, length);
}

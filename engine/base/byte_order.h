// Little-endian 32-bit fields of stored files and network messages, read and written byte by byte so
// that neither alignment nor the host's byte order matters.
#pragma once

#include <cstdint>
#include <cstring>

inline uint32_t readLe32(const uint8_t* p) {
  return p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline void writeLe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}
inline float readLeFloat(const uint8_t* p) {
  const uint32_t bits = readLe32(p);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}
inline void writeLeFloat(uint8_t* p, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  writeLe32(p, bits);
}

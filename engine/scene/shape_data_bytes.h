// Big-endian reading and writing of shape data, field by field, with every length checked: a read
// past the end of its span fails (and reads nothing), a write past the end of its buffer fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace shape_data {

// A span of bytes read from the front.
class ByteReader {
 public:
  ByteReader() = default;
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t remaining() const { return size_ - pos_; }
  size_t position() const { return pos_; }
  const uint8_t* here() const { return data_ + pos_; }
  bool atEnd() const { return pos_ == size_; }

  bool skip(size_t n) {
    if (n > remaining()) return false;
    pos_ += n;
    return true;
  }
  // The next n bytes as a reader of their own; this one moves past them.
  bool sub(size_t n, ByteReader* out) {
    if (n > remaining()) return false;
    *out = ByteReader(data_ + pos_, n);
    pos_ += n;
    return true;
  }
  bool u16(uint16_t* v) {
    if (remaining() < 2) return false;
    *v = static_cast<uint16_t>((data_[pos_] << 8) | data_[pos_ + 1]);
    pos_ += 2;
    return true;
  }
  bool i16(int16_t* v) {
    uint16_t u;
    if (!u16(&u)) return false;
    *v = static_cast<int16_t>(u);
    return true;
  }
  bool u32(uint32_t* v) {
    if (remaining() < 4) return false;
    *v = (uint32_t{data_[pos_]} << 24) | (uint32_t{data_[pos_ + 1]} << 16) | (uint32_t{data_[pos_ + 2]} << 8) |
         uint32_t{data_[pos_ + 3]};
    pos_ += 4;
    return true;
  }
  bool i32(int32_t* v) {
    uint32_t u;
    if (!u32(&u)) return false;
    *v = static_cast<int32_t>(u);
    return true;
  }
  bool f32(float* v) {
    uint32_t u;
    if (!u32(&u)) return false;
    std::memcpy(v, &u, 4);
    return true;
  }
  // A zero-terminated text inside the span: its start and length (without the zero).
  bool text(const char** start, size_t* length) {
    const void* zero = std::memchr(data_ + pos_, 0, remaining());
    if (!zero) return false;
    *start = reinterpret_cast<const char*>(data_ + pos_);
    *length = static_cast<size_t>(static_cast<const uint8_t*>(zero) - (data_ + pos_));
    pos_ += *length + 1;
    return true;
  }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t pos_ = 0;
};

// A buffer of fixed size written from the front.
class ByteWriter {
 public:
  ByteWriter(uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t position() const { return pos_; }
  // Bytes that did not fit (0 while everything fitted).
  size_t overflow() const { return overflow_; }

  void bytes(const void* src, size_t n) {
    if (n > size_ - pos_) {
      overflow_ += n - (size_ - pos_);
      n = size_ - pos_;
    }
    if (n) std::memcpy(data_ + pos_, src, n);
    pos_ += n;
  }
  // Moves past n bytes that were filled in place.
  void advance(size_t n) {
    if (n > size_ - pos_) {
      overflow_ += n - (size_ - pos_);
      n = size_ - pos_;
    }
    pos_ += n;
  }
  void u16(uint16_t v) {
    const uint8_t b[2] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    bytes(b, 2);
  }
  void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
  void u32(uint32_t v) {
    const uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                          static_cast<uint8_t>(v)};
    bytes(b, 4);
  }
  void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  void f32(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    u32(u);
  }

 private:
  uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  size_t overflow_ = 0;
};

}  // namespace shape_data

// Hand-built shape data for the reader's tests and fuzz seeds: a big-endian byte builder and a few
// complete inputs. Nothing here uses the engine.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace shape_samples {

class Bytes {
 public:
  Bytes& u8(uint8_t v) {
    data_.push_back(v);
    return *this;
  }
  Bytes& u16(uint16_t v) { return u8(static_cast<uint8_t>(v >> 8)).u8(static_cast<uint8_t>(v)); }
  Bytes& i16(int16_t v) { return u16(static_cast<uint16_t>(v)); }
  Bytes& i16s(std::initializer_list<int> values) {
    for (int v : values) i16(static_cast<int16_t>(v));
    return *this;
  }
  Bytes& u32(uint32_t v) { return u16(static_cast<uint16_t>(v >> 16)).u16(static_cast<uint16_t>(v)); }
  Bytes& i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
  Bytes& i32s(std::initializer_list<int32_t> values) {
    for (int32_t v : values) i32(v);
    return *this;
  }
  Bytes& f32(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    return u32(u);
  }
  Bytes& tag(const char* name) {
    for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(name[i]));
    return *this;
  }
  Bytes& text(const std::string& s) {
    for (char c : s) u8(static_cast<uint8_t>(c));
    return u8(0);
  }
  Bytes& bytes(const Bytes& other) {
    data_.insert(data_.end(), other.data_.begin(), other.data_.end());
    return *this;
  }
  // A chunk: tag, big-endian payload length, payload.
  Bytes& chunk(const char* name, const Bytes& payload) {
    return tag(name).u32(static_cast<uint32_t>(payload.size())).bytes(payload);
  }
  Bytes& end() { return tag("End "); }

  size_t size() const { return data_.size(); }
  const std::vector<uint8_t>& data() const { return data_; }

 private:
  std::vector<uint8_t> data_;
};

// The older chunks: a bare version word 0x00010003, 16-bit "Dots", a 16-bit "Line" stream with the
// forms 0x6F06 (flat triangle), 0x470D (textured triangle with texture word 1) and 0x430D (textured
// quad with texture word 2), "TxNm" naming local textures 1 "Bark" and 2 "Leaf", "SmGr", "Attr" with
// all four bits, "Pos ". Materials 1 (the triangles) and 2 (the quad).
inline Bytes oldChunks() {
  Bytes dots;  // six dots and the trailing value
  dots.i16s({0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0, 0, 0, 5, 10, 0, 5, 0x7777});
  Bytes line;
  // 0x6F06: type, count, material, three carried words; vertices 0 1 2.
  line.i16s({0x6F06, 3, 1, 7, 8, 9, 0, 1, 2, 0x7000});
  // 0x470D: type, count, material, texture word, u0 u1 u2, v0 v1 v2, three carried; vertices 0 2 3.
  line.i16s({0x470D, 3, 1, 1, 0, 256, 0, 0, 0, 256, 11, 12, 13, 0, 2, 3, 0x7000});
  // 0x430D: type, count, material, texture word, (u, v) x 3, reference dots; vertices 0 1 5 4.
  line.i16s({0x430D, 4, 2, 2, 0, 0, 256, 0, 256, 128, 0, 1, 5, 0, 1, 5, 4, 0x7000});
  line.i16(0x6000);
  Bytes names;
  names.u16(2).u16(1).text("Bark").u16(2).text("Leaf");
  Bytes smooth;
  smooth.i16s({0, 1, -1, 2, -1, -2});
  Bytes pos;
  pos.u32(100).u32(200).u32(3).i16s({0x4000, 0, 0x1000});
  Bytes b;
  b.u32(0x00010003);
  b.chunk("Dots", dots).chunk("Line", line).chunk("TxNm", names).chunk("SmGr", smooth);
  b.tag("Attr").u32(0x0F);
  b.chunk("Pos ", pos).end();
  return b;
}

// A "QARV" chunk of a version.
inline Bytes versionChunk(uint32_t version) {
  Bytes v;
  v.u32(version);
  Bytes b;
  b.chunk("QARV", v);
  return b;
}

// A small current-form shape in float dots: a quad and two triangles in two sub-objects "base" and
// "arm" (parent 0), with position keys on "arm". Material 1 throughout.
inline Bytes floatDotsWithSubObjects() {
  Bytes dots;
  const float points[][3] = {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}, {0, 0, 3}, {4, 0, 3}};
  for (const auto& p : points) dots.f32(p[0]).f32(p[1]).f32(p[2]);
  Bytes prims;
  prims.i32s({0x740C, 4, 1, 0, 256, 256, 0, 0, 256, 0, 1, 2, 0, 1, 2, 3, -1});
  prims.i32s({0x4909, 3, 1, 0, 256, 0, 0, 0, 256, 0, 1, 4, -1});
  prims.i32s({0x4909, 3, 1, 0, 256, 0, 0, 0, 256, 1, 5, 4, -1});
  prims.i32(-2);
  Bytes count, lasts, names, parents, keys;
  count.u32(2);
  lasts.i32s({0, 2});
  names.text("base").text("arm");
  parents.i32s({-1, 0});
  keys.u32(2).u32(0).u32(2).f32(0).f32(0).f32(0).f32(0).f32(10).f32(1).f32(2).f32(3);
  Bytes b;
  b.bytes(versionChunk(0x00010006)).chunk("FDot", dots).chunk("Prim", prims);
  b.chunk("soNb", count).chunk("soPL", lasts).chunk("soNL", names).chunk("soHi", parents).chunk("soPF", keys);
  return b.end();
}

// Compressed dots (offset 0, scale 2 on every axis) under a textured polygon with its texture word in
// the current writer's form, a texture name and a smoothed triangle in the 0x490D form.
inline Bytes compressedDotsWithTextureNames() {
  Bytes cdot;
  cdot.u32(5).f32(0).f32(0).f32(0).f32(2).f32(2).f32(2);
  cdot.i16s({0, 0, 0, 20, 0, 0, 20, 20, 0, 0, 20, 0, 10, 10, 16});
  Bytes prims;
  prims.i32s({0x780D, 4, 2, 3, 0, 256, 256, 0, 0, 256, 0, 1, 2, 0, 1, 2, 3, -1});
  prims.i32s({0x490D, 3, 1, 0, 0, 256, 0, 0, 0, 256, 0, 0, 0, 0, 1, 4, -1, -2});
  Bytes names;
  names.u16(1).u16(3).text("Bark");
  Bytes pos;
  pos.f32(1.5f).f32(-2.5f).f32(0).u16(0x8000).u16(0).u16(0);
  Bytes b;
  b.bytes(versionChunk(0x00010006)).chunk("cDot", cdot).chunk("Prim", prims).chunk("TxNm", names);
  b.chunk("Grp2", Bytes().u32(1)).chunk("Atr2", Bytes().u32(0x0B)).chunk("fPos", pos);
  b.chunk("gOff", Bytes().f32(0).f32(0).f32(1)).chunk("gSca", Bytes().f32(1).f32(1).f32(2));
  b.chunk("Cust", Bytes().u32(0xC0FFEE));
  return b.end();
}

}  // namespace shape_samples

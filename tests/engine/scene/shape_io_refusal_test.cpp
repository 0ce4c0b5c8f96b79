// Bad shape data is refused: every truncation, lengths that disagree with their chunk or the data,
// indices outside their tables, values the engine cannot take. Each input lies in a heap block of
// its own exact size, so the sanitizers see any read past it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/engine/support/shape_data_fixture.h"
#include "tests/fuzz/shape_data_samples.h"

namespace {

using namespace shape_data_testing;
using shape_samples::Bytes;

// Feeds the reader bad bytes and looks at two results together: the pointer read() returns and the
// code left in gErrorCode. A null pointer alone proves nothing, because good data without custom
// bytes returns null as well. Only the code tells refusal from success, so each check has to start
// with it cleared.
class ShapeDataRefusalTest : public ShapeDataTest {
 protected:
  // Reads a prefix of the data from a block of exactly that size.
  void expectEveryTruncationRefused(const std::vector<uint8_t>& data) {
    // Starts at 0, so the empty input is tried too, and stops one byte short of the whole: 10
    // bytes of data give the prefixes of 0 to 9 bytes.
    for (size_t n = 0; n < data.size(); ++n) {
      std::vector<uint8_t> prefix(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
      EXPECT_EQ(read(prefix), nullptr);
      EXPECT_NE(gErrorCode, 0) << "prefix of " << n << " bytes";
      // The next prefix must start from 0. A code left over from this one could satisfy EXPECT_NE
      // for a prefix that was accepted.
      qv_ClearError();
    }
    // The full data has to load, or the refusals above would show nothing: data bad from its first
    // chunk fails at every length as well.
    read(data);
    EXPECT_EQ(gErrorCode, 0) << "the whole data";
  }
};

TEST_F(ShapeDataRefusalTest, EveryTruncationIsRefused) {
  expectEveryTruncationRefused(shape_samples::oldChunks().data());
  expectEveryTruncationRefused(shape_samples::floatDotsWithSubObjects().data());
  qv_OldShape body{};
  qv_InitOldShape(&body);
  buildAnimatedBody(body, bark, leaf);
  const uint8_t custom[] = {9, 8, 7};
  // Flags of 0 give float dots. The custom bytes are passed with their count, so cuts also fall in
  // the data that carries them.
  expectEveryTruncationRefused(write(body, 0, custom, 3));
  expectEveryTruncationRefused(write(body, kShapeDataCompressedDots));
  qv_ReleaseOldShape(&body);
}

// Four dots (float) and the given chunks after them, in a version 0x00010006 file.
Bytes fourDots() {
  // Twelve floats make four dots of x, y, z: (0,0,0), (4,0,0), (4,2,0) and (0,2,1). Valid vertex
  // indices are therefore 0 to 3, and the cases below use 4 as the first one outside. Another
  // number of dots would change what those cases test.
  Bytes d;
  for (float v : {0.f, 0.f, 0.f, 4.f, 0.f, 0.f, 4.f, 2.f, 0.f, 0.f, 2.f, 1.f}) d.f32(v);
  return Bytes().chunk("FDot", d);
}
// Adds no end marks of its own, so a case can drop the -1 or the -2 by leaving it out of the
// words.
Bytes primChunk(std::initializer_list<int32_t> words) { return Bytes().chunk("Prim", Bytes().i32s(words)); }
// The words are form, vertex count, material, three u, three v, the vertices 0, 1, 2, then -1 to
// close the vertex list and -2 to close the stream. Many cases below are this list with a word
// changed or dropped.
const std::initializer_list<int32_t> kOneTri = {qv_TexTri, 3, kPaint, 0, 0, 0, 0, 0, 0, 0, 1, 2, -1, -2};
// Two primitives, numbered 0 and 1, for the cases with two sub-objects. Each vertex list has its
// own -1, while a single -2 ends the stream.
const std::initializer_list<int32_t> kTwoTris = {qv_TexTri, 3, kPaint, 0, 0, 0, 0, 0, 0, 0, 1, 2, -1,
                                                 qv_TexTri, 3, kPaint, 0, 0, 0, 0, 0, 0, 1, 2, 3, -1, -2};
// The chunks keep the order given, because the verdict can depend on it: texture names ahead of
// the primitives are refused. Passing false for end makes the data stop right after the last
// chunk.
std::vector<uint8_t> shapeWith(std::initializer_list<Bytes> chunks, bool end = true) {
  Bytes b;
  b.bytes(shape_samples::versionChunk(0x00010006));
  for (const Bytes& c : chunks) b.bytes(c);
  if (end) b.end();
  return b.data();
}
Bytes subObjs(uint32_t n) { return Bytes().chunk("soNb", Bytes().u32(n)); }
Bytes raw(const char* tag, const Bytes& payload) { return Bytes().chunk(tag, payload); }
// A chunk whose declared length is not its payload's.
Bytes lying(const char* tag, uint32_t length, const Bytes& payload) { return Bytes().tag(tag).u32(length).bytes(payload); }
// Every ordered comparison with NaN is false, so a check of the form "too large" or "too small"
// lets it pass.
float nan() { return std::numeric_limits<float>::quiet_NaN(); }

struct Corruption {
  const char* what;
  std::vector<uint8_t> data;
  int16_t code;
};

TEST_F(ShapeDataRefusalTest, CorruptedLengthsIndicesAndValuesAreRefused) {
  // The size code goes with data that ends too early: a length past the data, a list or stream
  // without its end, a count larger than its payload. The value code goes with words that are all
  // there but cannot be used, such as an index outside its table.
  const int16_t size = qv_ShapeDataChunkSizeMisprediction;
  const int16_t value = qv_illegalCodeInShapeData;
  // The chunk holds all of this name, so the refusal is about the length of the name and not the
  // size of the chunk.
  const std::string longName(64, 'n');
  // The first row is accepted, which shows that the builders make good data and that a later row
  // fails for what it changes. Two rows in numbers: compressed dots with a count of 2 need 2 x 3 x
  // 2 = 12 bytes of coordinates, but three 16-bit values give 6. Last primitives {1, 0} end
  // sub-object 0 at primitive 1 and sub-object 1 at 0, so the second would end before it starts.
  // In the 16-bit streams 0x7000 closes a list and 0x6000 the stream.
  const Corruption cases[] = {
      {"well-formed (control)", shapeWith({fourDots(), primChunk(kOneTri)}), 0},
      {"length past the data", shapeWith({fourDots(), lying("Prim", 1000, Bytes().i32s(kOneTri))}, false), size},
      {"length of 0xFFFFFFFF", shapeWith({lying("FDot", 0xFFFFFFFFu, Bytes())}, false), size},
      {"stream without its -2", shapeWith({fourDots(), primChunk({qv_TexTri, 3, kPaint, 0, 0, 0, 0, 0, 0, 0, 1, 2, -1})}), size},
      {"vertex list without its -1", shapeWith({fourDots(), primChunk({qv_TexTri, 3, kPaint, 0, 0, 0, 0, 0, 0, 0, 1, 2})}), size},
      {"header past the chunk", shapeWith({fourDots(), primChunk({qv_TexPoly, 3, kPaint, 0, 0})}), size},
      {"vertex index = dot count", shapeWith({fourDots(), primChunk({qv_TexTri, 3, kPaint, 0, 0, 0, 0, 0, 0, 0, 1, 4, -1, -2})}), value},
      {"negative vertex index", shapeWith({fourDots(), primChunk({qv_TexTri, 3, kPaint, 0, 0, 0, 0, 0, 0, 0, -3, 1, -1, -2})}), value},
      {"texture reference = dot count",
       shapeWith({fourDots(), primChunk({qv_TexPoly, 3, kPaint, 0, 0, 0, 0, 0, 0, 0, 1, 4, 0, 1, 2, -1, -2})}), value},
      {"unknown primitive form", shapeWith({fourDots(), primChunk({0x1234, 3, kPaint, 0, 1, 2, -1, -2})}), value},
      {"header length below three", shapeWith({fourDots(), primChunk({0x5301, 0, 1, 2, -1, -2})}), value},
      {"16-bit form in a 32-bit stream",
       shapeWith({fourDots(), primChunk({qv_FlatTriLine, 3, kPaint, 0, 0, 0, 0, 1, 2, -1, -2})}), value},
      {"triangle of four vertices", shapeWith({fourDots(), primChunk({qv_TexTri, 4, kPaint, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, -1, -2})}), value},
      {"polygon of two vertices", shapeWith({fourDots(), primChunk({qv_TexPoly, 2, kPaint, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 1, -1, -2})}), value},
      {"sprite among triangles",
       shapeWith({fourDots(), primChunk({qv_TexTri, 3, kPaint, 0, 0, 0, 0, 0, 0, 0, 1, 2, -1, qv_Sprite, 1, kPaint, 0, 0, 3, -1, -2})}),
       qv_illegalSpriteShape},
      {"material outside the table", shapeWith({fourDots(), primChunk({qv_TexTri, 3, 0xFFFFFF, 0, 0, 0, 0, 0, 0, 0, 1, 2, -1, -2})}),
       qv_MaterialOverflow},
      {"material not in use", shapeWith({fourDots(), primChunk({qv_TexTri, 3, 40, 0, 0, 0, 0, 0, 0, 0, 1, 2, -1, -2})}),
       qv_MaterialNotActive},
      {"compressed dots: count past the chunk",
       shapeWith({raw("cDot", Bytes().u32(2).f32(0).f32(0).f32(0).f32(1).f32(1).f32(1).i16s({1, 2, 3})), primChunk(kOneTri)}), size},
      {"compressed dots: zero scale",
       shapeWith({raw("cDot", Bytes().u32(1).f32(0).f32(0).f32(0).f32(0).f32(1).f32(1).i16s({1, 2, 3})), primChunk(kOneTri)}), value},
      {"float dot that is not a number",
       shapeWith({raw("FDot", Bytes().f32(nan()).f32(0).f32(0)), primChunk({qv_Sprite, 1, kPaint, 0, 0, 0, -1, -2})}), value},
      {"float dot at the end marker",
       shapeWith({raw("FDot", Bytes().f32(1.8e38f).f32(0).f32(0)), primChunk({qv_Sprite, 1, kPaint, 0, 0, 0, -1, -2})}), value},
      {"16-bit stream without its end", shapeWith({fourDots(), raw("Line", Bytes().i16s({0x5303, 3, kPaint, 0, 1, 2, 0x7000}))}), size},
      {"16-bit list without its end", shapeWith({fourDots(), raw("Line", Bytes().i16s({0x5303, 3, kPaint, 0, 1, 2}))}), size},
      {"16-bit textured quad of two vertices",
       shapeWith({fourDots(), raw("Line", Bytes().i16s({0x430D, 2, kPaint, -1, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 1, 0x7000, 0x6000}))}), value},
      {"texture names before the primitives", shapeWith({fourDots(), raw("TxNm", Bytes().u16(1).u16(1).text("Bark")), primChunk(kOneTri)}), value},
      {"texture names: count past the chunk", shapeWith({fourDots(), primChunk(kOneTri), raw("TxNm", Bytes().u16(9).u16(1).text("Bark"))}), size},
      {"texture name without its zero",
       shapeWith({fourDots(), primChunk(kOneTri), raw("TxNm", Bytes().u16(1).u16(1).u8('B').u8('a').u8('r').u8('k'))}), size},
      {"smoothing list index = primitive count", shapeWith({fourDots(), primChunk(kOneTri), raw("SmGr", Bytes().i16s({0, 1, -1, -2}))}),
       qv_OldSmoothPolyIndexOverflow},
      {"smoothing lists without their end", shapeWith({fourDots(), primChunk(kOneTri), raw("SmGr", Bytes().i16s({0, -1}))}), size},
      {"sub-object count above the limit", shapeWith({fourDots(), primChunk(kOneTri), subObjs(10001)}), qv_MaxSubObjectsOverflow},
      {"sub-object count of 2^32 - 1", shapeWith({fourDots(), primChunk(kOneTri), subObjs(0xFFFFFFFFu)}), qv_MaxSubObjectsOverflow},
      {"last primitives past the stream", shapeWith({fourDots(), primChunk(kOneTri), subObjs(1), raw("soPL", Bytes().i32(1))}), value},
      {"last primitives going back",
       shapeWith({fourDots(), primChunk(kTwoTris), subObjs(2), raw("soPL", Bytes().i32s({1, 0}))}), value},
      {"last primitives chunk too short", shapeWith({fourDots(), primChunk(kTwoTris), subObjs(2), raw("soPL", Bytes().i32(1))}), size},
      {"parent outside the table",
       shapeWith({fourDots(), primChunk(kTwoTris), subObjs(2), raw("soPL", Bytes().i32s({0, 1})), raw("soHi", Bytes().i32s({-1, 2}))}), value},
      {"parent below -1",
       shapeWith({fourDots(), primChunk(kTwoTris), subObjs(2), raw("soPL", Bytes().i32s({0, 1})), raw("soHi", Bytes().i32s({-1, -5}))}), value},
      {"own parent",
       shapeWith({fourDots(), primChunk(kTwoTris), subObjs(2), raw("soPL", Bytes().i32s({0, 1})), raw("soHi", Bytes().i32s({-1, 1}))}), value},
      {"parents in a ring",
       shapeWith({fourDots(), primChunk(kTwoTris), subObjs(2), raw("soPL", Bytes().i32s({0, 1})), raw("soHi", Bytes().i32s({1, 0}))}), value},
      {"sub-object name of 64 characters", shapeWith({fourDots(), primChunk(kOneTri), subObjs(1), raw("soNL", Bytes().text(longName))}), value},
      {"sub-object names past the chunk", shapeWith({fourDots(), primChunk(kTwoTris), subObjs(2), raw("soNL", Bytes().text("a"))}), size},
      {"key count past the chunk",
       shapeWith({fourDots(), primChunk(kOneTri), subObjs(1), raw("soPF", Bytes().u32(5).u32(5).f32(0).f32(0).f32(0).f32(0))}), size},
      {"rotation key cut short",
       shapeWith({fourDots(), primChunk(kOneTri), subObjs(1), raw("soRF", Bytes().u32(1).u32(1).f32(0).u16(1).u16(2))}), size},
      {"key chunk without its counts", shapeWith({fourDots(), primChunk(kOneTri), subObjs(1), raw("soSF", Bytes().u32(1))}), size},
      {"position too short", shapeWith({fourDots(), primChunk(kOneTri), raw("fPos", Bytes().f32(1).f32(2).f32(3))}), size},
      {"offset that is not a number", shapeWith({fourDots(), primChunk(kOneTri), raw("gOff", Bytes().f32(1).f32(nan()).f32(3))}), value},
      {"version chunk too short", shapeWith({raw("QARV", Bytes().u16(1)), fourDots(), primChunk(kOneTri)}), size},
      {"no end", shapeWith({fourDots(), primChunk(kOneTri)}, false), size},
  };
  for (const Corruption& c : cases) {
    // Each input in a block of its own size.
    const std::vector<uint8_t> bytes = c.data;
    const uint8_t* custom = read(bytes);
    // Compares the exact code, so a row refused for another reason than its label gives fails
    // here.
    EXPECT_EQ(gErrorCode, c.code) << c.what;
    // Null holds for the control row too, because no row carries custom bytes to return.
    EXPECT_EQ(custom, nullptr) << c.what;
    qv_ClearError();
  }
}

// The early chunks hold values that would be refused if they counted: with one primitive and one
// sub-object there is no last primitive 7 and no parent 9. Loading without an error therefore
// shows that they were passed over.
TEST_F(ShapeDataRefusalTest, NoChunkBeforeTheSubObjectCountDoesAnything) {
  // Sub-object chunks before "soNb" are passed over; the shape becomes one "<atomic>" sub-object.
  read(shapeWith({fourDots(), primChunk(kOneTri), raw("soPL", Bytes().i32(7)), raw("soHi", Bytes().i32(9)),
                  raw("soPF", Bytes().u32(1).u32(1).f32(0).f32(0).f32(0).f32(0))}));
  ASSERT_EQ(gErrorCode, 0);
  ASSERT_EQ(loaded.subObjCount, 1);
  EXPECT_STREQ(loaded.subObjs[0].name, "<atomic>");
  EXPECT_EQ(loaded.isAnimated, 0);
  // A second dot chunk and a second stream replace the first ones (nothing leaks).
  read(shapeWith({fourDots(), primChunk(kOneTri), fourDots(), primChunk(kTwoTris)}));
  ASSERT_EQ(gErrorCode, 0);
  // Two, not three: the second stream is not added to the first.
  EXPECT_EQ(loaded.primCount, 2);
}

}  // namespace

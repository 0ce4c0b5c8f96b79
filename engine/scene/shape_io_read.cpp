// The shape data reader: the chunk loop, dots, placement, attributes and sub-objects.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/base/errors.h"
#include "engine/base/memory.h"
#include "engine/base/prefs.h"
#include "engine/scene/prim.h"
#include "engine/scene/shape_io.h"
#include "engine/scene/shape_io_internal.h"

namespace {

// Builds a shape from tagged data. MakeShapeFromData prepares the shape and takes one chunk after
// another; readChunk hands the payload to the reader for its tag, which stores into the shape
// directly. Many indices cannot be judged while chunks are still coming, so finish compares them
// with the final counts after "End ", then makes the composite materials and converts the
// primitives. Chunk order matters: the version governs attributes and unknown tags, texture names
// need primitives, and the other sub-object tables need "soNb" first.
constexpr uint32_t kTagEnd = qv_ShapeTag("End ");
constexpr uint32_t kTagQARV = qv_ShapeTag("QARV");
constexpr uint32_t kTagAtr2 = qv_ShapeTag("Atr2");
constexpr uint32_t kTagAttr = qv_ShapeTag("Attr");
constexpr uint32_t kTagGrp2 = qv_ShapeTag("Grp2");
constexpr uint32_t kTagGrup = qv_ShapeTag("Grup");
constexpr uint32_t kTagDots = qv_ShapeTag("Dots");
constexpr uint32_t kTagDot2 = qv_ShapeTag("Dot2");
constexpr uint32_t kTagFDot = qv_ShapeTag("FDot");
constexpr uint32_t kTagCDot = qv_ShapeTag("cDot");
constexpr uint32_t kTagPrim = qv_ShapeTag("Prim");
constexpr uint32_t kTagLine = qv_ShapeTag("Line");
constexpr uint32_t kTagPos = qv_ShapeTag("Pos ");
constexpr uint32_t kTagFPos = qv_ShapeTag("fPos");
constexpr uint32_t kTagGOff = qv_ShapeTag("gOff");
constexpr uint32_t kTagGSca = qv_ShapeTag("gSca");
constexpr uint32_t kTagTxNm = qv_ShapeTag("TxNm");
constexpr uint32_t kTagSmGr = qv_ShapeTag("SmGr");
constexpr uint32_t kTagSkin = qv_ShapeTag("Skin");
constexpr uint32_t kTagCust = qv_ShapeTag("Cust");
constexpr uint32_t kTagSoNb = qv_ShapeTag("soNb");
constexpr uint32_t kTagSoNL = qv_ShapeTag("soNL");
constexpr uint32_t kTagSoPL = qv_ShapeTag("soPL");
constexpr uint32_t kTagSoHi = qv_ShapeTag("soHi");
constexpr uint32_t kTagSoPF = qv_ShapeTag("soPF");
constexpr uint32_t kTagSoSF = qv_ShapeTag("soSF");
constexpr uint32_t kTagSoRF = qv_ShapeTag("soRF");
constexpr uint32_t kTagSoMO = qv_ShapeTag("soMO");

// State carried from chunk to chunk. It owns nothing: shape is the caller's, and custom points
// into the caller's data.
struct Reader {
  qv_OldShape* shape;
  // Stays 0 until the data names a version; setAttributes and the end of readChunk compare against
  // it.
  uint32_t version = 0;
  // Null until a "Cust" chunk is met; a later one replaces the address.
  const uint8_t* custom = nullptr;
};

// A coordinate a dot may hold: a finite number, and never the x of the end marker.
bool usableCoordinate(float value, bool isX) {
  // A real dot with the marker's x could be mistaken for the end of the array.
  return std::isfinite(value) && !(isX && value == kDotEndMarkerX);
}
// The error argument is an integer, so it carries the float's bit pattern: positive infinity shows
// up as 2139095040.
int32_t coordinateBits(float value) {
  int32_t bits;
  std::memcpy(&bits, &value, 4);
  return bits;
}

// A fresh dot array of n dots and the end marker in place of the shape's.
qv_Dot* newDots(qv_OldShape* shape, int64_t n) {
  qv_Dot* dots = static_cast<qv_Dot*>(
      qv_AllocNamedBuffer(static_cast<size_t>(n + 1) * sizeof(qv_Dot), "MakeShapeFromData dots"));
  // The shape is untouched up to this point, so a failed allocation leaves its former dots in
  // place. After it, a later dot chunk replaces the earlier one.
  if (!dots) return nullptr;
  dots[n] = qv_Dot{kDotEndMarkerX, 0.0f, 0.0f, 0.0f, 0.0f};
  std::free(shape->dots);
  shape->dots = dots;
  shape->dotCount = static_cast<int32_t>(n);
  return dots;
}

// Runs when the dots are already in the shape. A refusal does not take them out again, but it ends
// the reading.
bool checkDots(const qv_Dot* dots, int64_t n) {
  for (int64_t i = 0; i < n; ++i) {
    const qv_Dot& d = dots[i];
    if (!usableCoordinate(d.x, true)) return shape_data::refuseValue(coordinateBits(d.x));
    if (!usableCoordinate(d.y, false)) return shape_data::refuseValue(coordinateBits(d.y));
    if (!usableCoordinate(d.z, false)) return shape_data::refuseValue(coordinateBits(d.z));
  }
  return true;
}

// "Dots" (16-bit) and "Dot2" (32-bit): n x (x, y, z) and one more value that is not read.
bool readIntegerDots(Reader& r, shape_data::ByteReader in, int bytes) {
  const int64_t values = static_cast<int64_t>(in.remaining() / bytes);
  // One value is set aside for the unread one at the end: a "Dots" payload of 26 bytes has 13
  // values and gives 4 dots. An empty payload gives none.
  const int64_t n = values >= 1 ? (values - 1) / 3 : 0;
  qv_Dot* dots = newDots(r.shape, n);
  if (!dots) return false;
  for (int64_t i = 0; i < n; ++i) {
    float c[3];
    for (float& v : c) {
      if (bytes == 2) {
        int16_t s = 0;
        // The result is not tested because n was derived from the bytes that are present.
        in.i16(&s);
        v = static_cast<float>(s);
      } else {
        int32_t s = 0;
        in.i32(&s);
        v = static_cast<float>(s);
      }
    }
    dots[i].x = c[0];
    dots[i].y = c[1];
    dots[i].z = c[2];
  }
  return true;
}

bool readFloatDots(Reader& r, shape_data::ByteReader in) {
  // A remainder of less than 12 bytes is ignored, so 30 bytes give 2 dots.
  const int64_t n = static_cast<int64_t>(in.remaining() / 12);
  qv_Dot* dots = newDots(r.shape, n);
  if (!dots) return false;
  for (int64_t i = 0; i < n; ++i) {
    in.f32(&dots[i].x);
    in.f32(&dots[i].y);
    in.f32(&dots[i].z);
  }
  return checkDots(dots, n);
}

bool readCompressedDots(Reader& r, shape_data::ByteReader in, uint32_t tag) {
  uint32_t n = 0;
  // The count is held against the bytes present before anything is allocated. A count too large
  // for the payload thus never reaches newDots, and the cast to int32_t further down cannot
  // overflow.
  if (!in.u32(&n) || in.remaining() < 24 || (in.remaining() - 24) / 6 < n) return shape_data::refuseChunk(tag);
  qv_Dot* dots = newDots(r.shape, n);
  if (!dots) return false;
  const uint8_t* cursor = in.here();
  if (!DecrunchDots(&cursor, in.here() + in.remaining(), dots, static_cast<int32_t>(n))) return false;
  // Offsets and scales come from the data, and a scale of 0 divides to infinity or NaN, so the
  // unpacked dots need the same check as the float ones.
  return checkDots(dots, n);
}

bool readPosition(Reader& r, shape_data::ByteReader in, uint32_t tag, bool floats) {
  float c[3];
  for (float& v : c) {
    if (floats) {
      if (!in.f32(&v)) return shape_data::refuseChunk(tag);
      if (!std::isfinite(v)) return shape_data::refuseValue(coordinateBits(v));
    } else {
      uint32_t u;
      if (!in.u32(&u)) return shape_data::refuseChunk(tag);
      v = static_cast<float>(u);
    }
  }
  uint16_t angles[3];
  for (uint16_t& a : angles)
    if (!in.u16(&a)) return shape_data::refuseChunk(tag);
  // Assigned as a whole after the last value was read, so a chunk that is too short leaves the
  // former position unchanged.
  r.shape->pos = qv_Pos{c[0], c[1], c[2], {angles[0], angles[1], angles[2]}};
  return true;
}

bool readVector(shape_data::ByteReader in, uint32_t tag, float out[3]) {
  float v[3];
  for (float& c : v) {
    if (!in.f32(&c)) return shape_data::refuseChunk(tag);
    if (!std::isfinite(c)) return shape_data::refuseValue(coordinateBits(c));
  }
  // out is a field of the shape. Copying at the end keeps it unchanged when a value is missing or
  // not finite.
  std::memcpy(out, v, sizeof v);
  return true;
}

// Each flag takes one bit: 13, binary 1101, sets attrBit0, attrExplodable and, if the version
// permits, attrCull, and clears attrBit1.
void setAttributes(Reader& r, uint32_t bits) {
  qv_OldShape& s = *r.shape;
  s.attrBit0 = bits & 1;
  s.attrBit1 = (bits >> 1) & 1;
  s.attrExplodable = (bits >> 2) & 1;
  // For lower versions attrCull keeps the value it had. The version must therefore come before the
  // attributes in the data.
  if (r.version >= kShapeDataVersionCullBit) s.attrCull = (bits >> 3) & 1;
}

// ---- Sub-objects -----------------------------------------------------------------------------------

bool readSubObjCount(Reader& r, shape_data::ByteReader in, uint32_t tag) {
  uint32_t n = 0;
  if (!in.u32(&n)) return shape_data::refuseChunk(tag);
  // Every sub-object that draws holds a primitive, and a shape holds at most that many.
  if (n > static_cast<uint32_t>(qv_AppPrefs.maxShapePrims)) return qv_ErrorInt(qv_MaxSubObjectsOverflow, static_cast<int32_t>(n > INT32_MAX ? INT32_MAX : n));
  // Allocated before the old table is released, so a failure leaves the shape with a complete
  // table.
  qv_SubObj* table = qv_AllocSubObjTab(static_cast<int32_t>(n));
  if (!table) return false;
  qv_OldShape& s = *r.shape;
  if (s.subObjs) {
    // The key frame sequences hang on the entries by pointer, so freeing the table alone would
    // lose them.
    for (int32_t i = 0; i < s.subObjCount; ++i)
      if (s.subObjs[i].keyFrames) qv_ReleaseKeyFrameSequence(s.subObjs[i].keyFrames);
    std::free(s.subObjs);
  }
  s.subObjs = table;
  s.subObjCount = static_cast<int32_t>(n);
  return true;
}

bool readSubObjNames(Reader& r, shape_data::ByteReader in, uint32_t tag) {
  qv_OldShape& s = *r.shape;
  for (int32_t i = 0; i < s.subObjCount; ++i) {
    const char* name = nullptr;
    size_t length = 0;
    if (!in.text(&name, &length)) return shape_data::refuseChunk(tag);
    // One byte of the field is kept for the terminating zero, which the copy of length + 1 bytes
    // takes along.
    if (length > kSubObjNameSize - 1) return shape_data::refuseValue(static_cast<int32_t>(length));
    std::memcpy(s.subObjs[i].name, name, length + 1);
  }
  return true;
}

bool readSubObjWords(Reader& r, shape_data::ByteReader in, uint32_t tag) {
  qv_OldShape& s = *r.shape;
  // Checked for the whole table at once, so the reads in the loop need no test. Words beyond the
  // last sub-object are ignored.
  if (in.remaining() / 4 < static_cast<size_t>(s.subObjCount)) return shape_data::refuseChunk(tag);
  int32_t previousLast = -1;
  for (int32_t i = 0; i < s.subObjCount; ++i) {
    int32_t value = 0;
    in.i32(&value);
    qv_SubObj& sub = s.subObjs[i];
    if (tag == kTagSoPL) {
      // The data holds only the last index of each range, and the first follows from the one
      // before. The values 4, 4, 9 give 0 to 4, then an empty range 5 to 4, then 5 to 9.
      sub.firstPrim = previousLast + 1;
      sub.lastPrim = value;
      // Ranges follow one another; a range that ends before the previous one would overlap it. (The
      // last value an index may take is left free, so that the next range's start is one more.)
      if (value < previousLast || value == INT32_MAX) return shape_data::refuseValue(value);
      previousLast = value;
    } else {
      // Only stored here. A parent may be any sub-object of the table, and checkSubObjects judges
      // it later together with the whole chain.
      sub.parent = value;
    }
  }
  return true;
}

// "soPF", "soSF" (four floats a key) and "soRF" (a float and three angles a key).
bool readKeyTrack(Reader& r, shape_data::ByteReader in, uint32_t tag) {
  qv_OldShape& s = *r.shape;
  uint32_t total = 0;
  // The leading total must be present, but the loop goes by the count that stands before each
  // sub-object's keys.
  if (!in.u32(&total)) return shape_data::refuseChunk(tag);
  const bool rotation = tag == kTagSoRF;
  // A rotation key is a 4-byte time and three 2-byte angles, 10 bytes; the other keys are four
  // floats, 16 bytes.
  const size_t keyBytes = rotation ? 10 : 16;
  for (int32_t i = 0; i < s.subObjCount; ++i) {
    uint32_t k = 0;
    if (!in.u32(&k)) return shape_data::refuseChunk(tag);
    // A sub-object without keys gets no sequence from this chunk, and a track it already has
    // stays.
    if (k == 0) continue;
    // Tested before the allocation, which also makes the unchecked key reads valid: 35 bytes hold
    // 3 rotation keys, so a count of 4 is refused.
    if (in.remaining() / keyBytes < k) return shape_data::refuseChunk(tag);
    qv_SubObj& sub = s.subObjs[i];
    // The three kinds of track share one sequence per sub-object, so the sequence may already
    // exist from an earlier chunk.
    if (!CheckAllocKeyFrameSequence(&sub)) return false;
    qv_KeyFrameSequence& seq = *sub.keyFrames;
    const int32_t count = static_cast<int32_t>(k);
    if (rotation) {
      qv_RotKeyFrame* keys = static_cast<qv_RotKeyFrame*>(
          qv_AllocNamedBuffer((static_cast<size_t>(k) + 1) * sizeof(qv_RotKeyFrame), "MakeShapeFromData keys"));
      if (!keys) return false;
      for (int32_t j = 0; j < count; ++j) {
        in.f32(&keys[j].time);
        for (uint16_t& a : keys[j].angles) in.u16(&a);
      }
      // The closing key is the extra element of the allocation and is not included in rotCount.
      keys[count] = qv_RotKeyFrame{kKeyFrameClosingTime, {0, 0, 0}};
      std::free(seq.rotKeys);
      seq.rotKeys = keys;
      seq.rotCount = count;
    } else {
      qv_PosKeyFrame* keys = static_cast<qv_PosKeyFrame*>(
          qv_AllocNamedBuffer((static_cast<size_t>(k) + 1) * sizeof(qv_PosKeyFrame), "MakeShapeFromData keys"));
      if (!keys) return false;
      for (int32_t j = 0; j < count; ++j) {
        in.f32(&keys[j].time);
        in.f32(&keys[j].x);
        in.f32(&keys[j].y);
        in.f32(&keys[j].z);
      }
      keys[count] = qv_PosKeyFrame{kKeyFrameClosingTime, 0.0f, 0.0f, 0.0f};
      // A reference to the pointer, so that the free and the assignment act on the sequence
      // itself. A repeated chunk replaces the track.
      qv_PosKeyFrame*& track = tag == kTagSoPF ? seq.posKeys : seq.scaleKeys;
      std::free(track);
      track = keys;
      (tag == kTagSoPF ? seq.posCount : seq.scaleCount) = count;
    }
  }
  s.isAnimated = 1;
  return true;
}

// After the counts: ranges, parents and indices against the tables they name.
bool checkSubObjects(const qv_OldShape& s) {
  const int32_t n = s.subObjCount;
  for (int32_t i = 0; i < n; ++i) {
    const qv_SubObj& sub = s.subObjs[i];
    // readSubObjWords could settle only the order of the ranges; the upper limit has to wait until
    // primCount is known.
    if (sub.lastPrim >= s.primCount) return shape_data::refuseValue(sub.lastPrim);
    if (sub.parent < -1 || sub.parent >= n) return shape_data::refuseValue(sub.parent);
  }
  // A chain of parents must end: no sub-object may be its own ancestor. Each sub-object is walked
  // once: 1 while its chain is being followed, 2 once the chain is known to end.
  uint8_t* state = static_cast<uint8_t*>(qv_AllocNamedBuffer(static_cast<size_t>(n) + 1, "MakeShapeFromData parents"));
  if (!state) return false;
  bool ok = true;
  for (int32_t i = 0; ok && i < n; ++i) {
    int32_t at = i;
    // Follows the parents until a root or an entry already visited. The walk relies on the states
    // starting out as 0.
    while (at != -1 && state[at] == 0) {
      state[at] = 1;
      at = s.subObjs[at].parent;
    }
    // Finished walks leave only 2 behind, so a 1 belongs to this walk and the chain has run into
    // itself. If 0 and 1 are each other's parent, the walk from 0 marks both and arrives at 0
    // again.
    if (at != -1 && state[at] == 1) ok = shape_data::refuseValue(s.subObjs[at].parent);
    // Marking the chain as finished lets later walks stop on reaching it, so the total work grows
    // with n and not with its square.
    for (at = i; at != -1 && state[at] == 1; at = s.subObjs[at].parent) state[at] = 2;
  }
  std::free(state);
  return ok;
}

// One chunk with its payload. False after an error that stops reading.
bool readChunk(Reader& r, uint32_t tag, shape_data::ByteReader in, const uint8_t* lengthWord) {
  qv_OldShape& s = *r.shape;
  switch (tag) {
    case kTagQARV: {
      uint32_t version;
      if (!in.u32(&version)) return shape_data::refuseChunk(tag);
      r.version = version;
      return true;
    }
    case kTagAtr2: {
      uint32_t bits;
      if (!in.u32(&bits)) return shape_data::refuseChunk(tag);
      setAttributes(r, bits);
      return true;
    }
    case kTagGrp2:
      if (!in.u32(&s.group)) return shape_data::refuseChunk(tag);
      return true;
    case kTagDots:
      return readIntegerDots(r, in, 2);
    case kTagDot2:
      return readIntegerDots(r, in, 4);
    case kTagFDot:
      return readFloatDots(r, in);
    case kTagCDot:
      return readCompressedDots(r, in, tag);
    case kTagPrim:
      return ReadPrimChunk(r.shape, in, tag);
    case kTagLine:
      return ReadLineChunk(r.shape, in, tag);
    case kTagPos:
      return readPosition(r, in, tag, false);
    case kTagFPos:
      return readPosition(r, in, tag, true);
    case kTagGOff:
      return readVector(in, tag, s.offset);
    case kTagGSca:
      return readVector(in, tag, s.scale);
    case kTagTxNm:
      return ResolveTexIDs(r.shape, in.here(), static_cast<int32_t>(in.remaining()));
    case kTagSmGr:
      return DispatchOldSmoothGroups(r.shape, in.here(), static_cast<int32_t>(in.remaining()));
    case kTagSkin:
      // Accepted without reading the payload.
      return true;
    case kTagCust:
      // The address is that of the length word and not of the payload, so whoever receives it
      // finds the size first.
      r.custom = lengthWord;
      return true;
    case kTagSoNb:
      return readSubObjCount(r, in, tag);
    case kTagSoMO:
      // Skipped silently unless qv_HeavyCheck is on; then the recoverable error decides whether
      // reading goes on.
      return !qv_HeavyCheck || qv_ErrorRecoverableStr(qv_NotImplemented, "morph targets disabled");
    default:
      break;
  }
  // The sub-object chunks need the table that "soNb" makes.
  switch (tag) {
    case kTagSoNL:
      // Without a table the chunk is skipped and reading goes on, as for the other sub-object
      // chunks below.
      return !s.subObjs || readSubObjNames(r, in, tag);
    case kTagSoPL:
    case kTagSoHi:
      return !s.subObjs || readSubObjWords(r, in, tag);
    case kTagSoPF:
    case kTagSoSF:
    case kTagSoRF:
      return !s.subObjs || readKeyTrack(r, in, tag);
    default:
      break;
  }
  // Data below this version must consist of known tags. From this version on, an unknown chunk
  // raises a recoverable error and can be passed over, as its payload has already been taken off
  // the input.
  if (r.version < kShapeDataVersionSkipsUnknown) {
    qv_ErrorInt(qv_illegalCodeInShapeData, static_cast<int32_t>(tag));
    return false;
  }
  return qv_ErrorRecoverableStr(qv_UnknownShapeDataMetaTagWarning, shape_data::TagText(tag).text);
}

// "End ": the counts, the checks of every index, the materials and the current forms.
bool finish(Reader& r) {
  qv_OldShape& s = *r.shape;
  // This must come first, because the two checks after it compare indices with dotCount and
  // primCount.
  QV_CALL(qv_UpdateShape(&s), false);
  if (!shape_data::CheckPrimDotRefs(&s) || !checkSubObjects(s)) return false;
  QV_CALL(qv_CheckAllPointers(false), false);
  QV_CALL(GenerateShapeCompositeMaterials(&s), false);
  QV_CALL(ConvertShapeToCompositePrimsAndSendSmooGroups(&s), false);
  QV_CALL(qv_CheckAllPointers(false), false);
  return true;
}

}  // namespace

// Returns the address of the "Cust" length word. Null is the answer both after an error and after
// a good read without such a chunk, so a caller has to look at gErrorCode to tell them apart. A
// negative length counts as empty data and is refused for its missing "End ".
const uint8_t* MakeShapeFromData(qv_OldShape* shape, const uint8_t* data, int32_t length) {
  QV_TRACE("MakeShapeFromData");
  QV_REQUIRE_PTRS(nullptr, shape, data);
  qv_InitOldShape(shape);
  Reader r{shape};
  shape_data::ByteReader in(data, length < 0 ? 0 : static_cast<size_t>(length));
  for (;;) {
    uint32_t tag = 0;
    if (!in.u32(&tag)) return shape_data::refuseChunk(kTagEnd), nullptr;
    if (tag == kTagEnd) break;
    if (tag >= kShapeDataBareVersionFirst && tag <= kShapeDataBareVersionLast) {
      // In this form the tag word is itself the version, with no length or payload behind it.
      r.version = tag;
      continue;
    }
    shape_data::ByteReader payload;
    // Noted before the length is read, because a "Cust" chunk hands on this very address.
    const uint8_t* lengthWord = in.here();
    if (tag == kTagAttr || tag == kTagGrup) {
      // These two tags have no length word; their payload is always 4 bytes.
      if (!in.sub(4, &payload)) return shape_data::refuseChunk(tag), nullptr;
      uint32_t value = 0;
      payload.u32(&value);
      if (tag == kTagAttr)
        setAttributes(r, value);
      else
        shape->group = value;
      continue;
    }
    uint32_t chunkLength = 0;
    // Taking the payload moves the input to the next tag at once, so a chunk reader that leaves
    // bytes unread does not disturb what follows.
    if (!in.u32(&chunkLength) || !in.sub(chunkLength, &payload)) return shape_data::refuseChunk(tag), nullptr;
    if (!readChunk(r, tag, payload, lengthWord) || gErrorCode) return nullptr;
    qv_CheckAllPointers(false);
    if (gErrorCode) return nullptr;
  }
  if (!finish(r) || gErrorCode) return nullptr;
  QV_TRACE("MakeShapeFromData done");
  return r.custom;
}

// The shape data writer: a loaded shape into chunks, with the size predicted first and every chunk's
// length checked against what was written.
#include <cstdlib>
#include <cstring>

#include "engine/base/errors.h"
#include "engine/data/material_table.h"
#include "engine/base/memory.h"
#include "engine/data/texture_table.h"
#include "engine/scene/prim.h"
#include "engine/scene/shape_io.h"
#include "engine/scene/shape_io_internal.h"

using shape_data::ByteWriter;
using shape_data::TagText;

namespace {

// Turns a shape held in memory into one block of tagged chunks. MakeDataFromShape works out the
// block's size, allocates it and writes the chunks through ChunkWriter, which checks each length.
// Sizing and writing walk the same shape separately, so a change to a chunk's contents must be
// made in both. The texture marks set while sizing are read again when the names are written. A
// chunk starts with a 4-byte tag and a 4-byte length, the 8 bytes of this constant, and the length
// does not count them.
constexpr size_t kChunkHeader = 8;

template <typename T>
T* allocArray(int64_t count, const char* name) {
  return static_cast<T*>(qv_AllocNamedBuffer(static_cast<size_t>(count) * sizeof(T), name));
}

// p[0] selects the header length, and the list after it runs to kPrimListEnd. The header is
// stepped over before the scan, so a header word that happens to equal the end marker does not cut
// the primitive short.
const qv_Prim* nextPrim(const qv_Prim* p) {
  const qv_Prim* v = p + primHeaderLength(p[0]);
  while (*v != kPrimListEnd) ++v;
  return v + 1;
}

// The composite material's base and texture, or false for a material that is not a composite.
bool compositeOf(int32_t material, int32_t* base, int16_t* texture) {
  qv_MaterialInfo info{};
  // A failed lookup also returns false, so a caller has to look at gErrorCode to tell it from a
  // plain material.
  if (!qv_GetMaterialInfo(material, &info) || gErrorCode) return false;
  if (info.baseMaterial == material) return false;
  *base = info.baseMaterial;
  *texture = info.texture;
  return true;
}

// The stream as written: primitives with a composite material in the older form that carries the
// texture word (with the base material), smoothed triangles in a form that carries their group.
// Returns the words written (out may be null to count them), -1 after an error.
int64_t convertToOldTexPrims(const qv_OldShape& shape, qv_Prim* out) {
  int64_t words = 0;
  int32_t index = 0;
  for (const qv_Prim* p = shape.prims; *p != kPrimStreamEnd; ++index) {
    const qv_Prim* next = nextPrim(p);
    const int32_t type = p[0];
    const int32_t header = primHeaderLength(type);
    const int32_t group = shape.primSmoothGroups ? shape.primSmoothGroups[index] : -1;
    // Loads gWorkPrimInfo, which gives the material tested next and which the composite branch
    // below edits and hands to SetPrimInfo_LL.
    GetPrimInfo_LL(p, true);
    if (gErrorCode) return -1;
    int32_t base = 0;
    int16_t texture = -1;
    const bool composite = compositeOf(gWorkPrimInfo.info.material, &base, &texture);
    if (gErrorCode) return -1;
    int32_t outType = type;
    // Composite is tested first, so a grouped triangle with such a material becomes
    // qv_TexTriTexSmooth and gets both the texture word and the group. Types other than the
    // sprites, triangle and polygon listed here end the conversion with an error.
    if (composite) {
      if (type == qv_Sprite || type == qv_SpriteOld)
        outType = qv_SpriteTex;
      else if (type == qv_TexTri)
        outType = qv_TexTriTexSmooth;
      else if (type == qv_TexPoly)
        outType = qv_TexPolyTex;
      else
        return qv_ErrorInt(qv_illegalPrimitiveType, type), -1;
    } else if (type == qv_TexTri && group >= 0) {
      outType = qv_TexTriSmooth;
    }
    const int32_t outHeader = primHeaderLength(outType);
    // The counting pass takes the same type decisions and skips only the writes, so both passes
    // give the same word count.
    if (out) {
      qv_Prim* o = out + words;
      if (outType == type) {
        for (int32_t w = 0; w < header; ++w) o[w] = p[w];
      } else if (outType == qv_TexTriSmooth) {
        // Material, group, u, v, three words carried along.
        o[0] = qv_TexTriSmooth;
        o[2] = p[2];
        o[3] = group;
        for (int k = 0; k < 6; ++k) o[4 + k] = p[3 + k];
        o[10] = o[11] = o[12] = 0;
      } else {
        for (int32_t w = 0; w < outHeader; ++w) o[w] = 0;
        gWorkPrimInfo.info.type = outType;
        gWorkPrimInfo.info.material = base;
        gWorkPrimInfo.textureWord = texture;
        gWorkPrimInfo.smoothGroup = group;
        SetPrimInfo_LL(o);
        if (gErrorCode) return -1;
        // A sprite's size follows the texture word.
        if (outType == qv_SpriteTex) {
          o[4] = p[3];
          o[5] = p[4];
        }
      }
      // Word 1 is copied after the branches because the smoothed form above does not set it; for
      // the composite forms this replaces whatever SetPrimInfo_LL stored there.
      o[1] = p[1];
      const qv_Prim* list = p + header;
      int32_t n = 0;
      while (list[n] != kPrimListEnd) {
        o[outHeader + n] = list[n];
        ++n;
      }
      o[outHeader + n] = kPrimListEnd;
    }
    // Only the header length changes. With a header growing from 9 to 13 words and 3 list entries
    // plus the end marker, next - p is 13, so 13 + 13 - 9 = 17 words are added.
    words += outHeader + (next - p) - header;
    p = next;
  }
  if (out) out[words] = kPrimStreamEnd;
  return words + 1;
}

// Marks (in the texture table) the texture of every primitive's material; returns the bytes of the
// "TxNm" payload, 0 when no texture is marked, -1 after an error.
int64_t countShapeTextureNames(const qv_OldShape& shape) {
  const int32_t textures = qv_GetTextureCount();
  // The marks live in the shared texture table, so those of an earlier shape have to go first.
  for (int32_t i = 0; i < textures; ++i) gTextureTab[i].mark = 0;
  for (const qv_Prim* p = shape.prims; *p != kPrimStreamEnd; p = nextPrim(p)) {
    const int16_t texture = qv_GetMaterialTexture(p[2] & kPrimMaterialMask);
    if (gErrorCode) return -1;
    if (texture >= 0 && texture < textures) gTextureTab[texture].mark = 1;
  }
  // Two bytes for the count, then per texture a two-byte index, the name and one closing byte:
  // names of 4 and 6 letters give 2 + 7 + 9 = 18.
  int64_t bytes = 2;
  bool any = false;
  for (int32_t i = 0; i < textures; ++i) {
    if (!gTextureTab[i].mark) continue;
    const char* name = qv_GetTextureName(static_cast<int16_t>(i));
    bytes += 2 + (name ? std::strlen(name) : 0) + 1;
    any = true;
  }
  return any ? bytes : 0;
}

// The slot order is shared by trackCount, the key arrays in calcDynamicDataSize and the chunk
// tags, so a reordering has to touch them all.
struct TrackSizes {
  int64_t keys[3] = {0, 0, 0};  // position, scale, rotation
};

int32_t trackCount(const qv_KeyFrameSequence* s, int track) {
  if (!s) return 0;
  return track == 0 ? s->posCount : (track == 1 ? s->scaleCount : s->rotCount);
}

// Key totals per track; 250, 251, 252 for a track with keys but no key array.
bool calcDynamicDataSize(const qv_OldShape& shape, TrackSizes* sizes) {
  static const int16_t kMissing[3] = {qv_MissingPosKeyFrameBuffer, qv_MissingScaleKeyFrameBuffer,
                                      qv_MissingRotKeyFrameBuffer};
  for (int32_t i = 0; i < shape.subObjCount; ++i) {
    const qv_KeyFrameSequence* s = shape.subObjs[i].keyFrames;
    if (!s) continue;
    const void* arrays[3] = {s->posKeys, s->scaleKeys, s->rotKeys};
    for (int t = 0; t < 3; ++t) {
      const int32_t k = trackCount(s, t);
      if (k <= 0) continue;
      // Past this check a track with keys is known to have its array; writeKeyTrack reads it
      // without testing again.
      QV_REQUIRE(arrays[t], kMissing[t], false);
      sizes->keys[t] += k;
    }
  }
  return true;
}

bool anyName(const qv_OldShape& shape) {
  for (int32_t i = 0; i < shape.subObjCount; ++i)
    if (shape.subObjs[i].name[0]) return true;
  return false;
}

// Stops one short of the field size, so a name that fills its field without a closing zero is not
// read past the end. Sizing and writing both use this length.
size_t nameLength(const char* name) { return strnlen(name, kSubObjNameSize - 1); }

// Chunks written one after another; each one's declared length is checked before the next starts.
class ChunkWriter {
 public:
  ChunkWriter(uint8_t* data, size_t size) : w_(data, size) {}
  ByteWriter& out() { return w_; }

  // False means that the previous chunk had the wrong size, not this one, whose payload is still
  // to come.
  bool begin(uint32_t tag, uint64_t length) {
    if (!closePrevious()) return false;
    w_.u32(tag);
    w_.u32(static_cast<uint32_t>(length));
    tag_ = tag;
    // Taken after the header, so the length covers the payload only. Position plus overflow serves
    // as the running total, which keeps the length check apart from the question of whether the
    // bytes fit.
    start_ = w_.position() + w_.overflow();
    length_ = length;
    open_ = true;
    return true;
  }
  // Needed after the last chunk, since no later begin() checks its length. The closing tag has no
  // length word and takes the 4 bytes added last to the prediction.
  bool end() {
    if (!closePrevious()) return false;
    w_.u32(qv_ShapeTag("End "));
    QV_REQUIRE_INT(w_.overflow() == 0, qv_MakeShapeDataMemOverflow, static_cast<int32_t>(w_.overflow()), false);
    return true;
  }

 private:
  bool closePrevious() {
    if (!open_) return true;
    open_ = false;
    const size_t written = w_.position() + w_.overflow() - start_;
    QV_REQUIRE_STR(written == length_, qv_ShapeDataChunkSizeMisprediction, TagText(tag_).text, false);
    return true;
  }
  ByteWriter w_;
  uint32_t tag_ = 0;
  size_t start_ = 0;
  uint64_t length_ = 0;
  bool open_ = false;
};

// The track's total comes first, then for each sub-object its own count followed directly by its
// keys. Sub-objects without keys still write a zero, which keeps the counts in sub-object order.
void writeKeyTrack(ByteWriter& w, const qv_OldShape& shape, int track, int64_t total) {
  w.u32(static_cast<uint32_t>(total));
  for (int32_t i = 0; i < shape.subObjCount; ++i) {
    const qv_KeyFrameSequence* s = shape.subObjs[i].keyFrames;
    const int32_t k = trackCount(s, track) > 0 ? trackCount(s, track) : 0;
    w.u32(static_cast<uint32_t>(k));
    for (int32_t j = 0; j < k; ++j) {
      if (track == 2) {
        w.f32(s->rotKeys[j].time);
        for (uint16_t a : s->rotKeys[j].angles) w.u16(a);
      } else {
        const qv_PosKeyFrame& key = track == 0 ? s->posKeys[j] : s->scaleKeys[j];
        w.f32(key.time);
        w.f32(key.x);
        w.f32(key.y);
        w.f32(key.z);
      }
    }
  }
}

// Must follow writeKeyTrack's layout: a rotation key is a time and three 16-bit angles, the other
// keys are four floats. Two sub-objects with 3 rotation keys between them take 4 + 8 + 30 = 42
// bytes; 3 position keys take 4 + 8 + 48 = 60.
int64_t keyTrackBytes(const qv_OldShape& shape, int track, int64_t total) {
  return 4 + 4 * int64_t{shape.subObjCount} + total * (track == 2 ? 10 : 16);
}

}  // namespace

// On success *buffer belongs to the caller and *size is the predicted size. Both are cleared right
// after the pointer check, so a later failure leaves null and 0. The call overwrites gWorkPrimInfo
// and the texture marks.
bool MakeDataFromShape(qv_OldShape* shape, uint8_t** buffer, int32_t* size, uint32_t flags, const void* custom,
                       int32_t customLength) {
  QV_TRACE("MakeDataFromShape");
  QV_REQUIRE_PTRS(false, shape, buffer, size);
  *buffer = nullptr;
  *size = 0;
  QV_REQUIRE(customLength >= 0 && (customLength == 0 || custom), qv_NILPointerInParameter, false);
  QV_REQUIRE(shape->dots, qv_MissingDotsPtr, false);
  QV_REQUIRE(shape->prims, qv_MissingPrimsPtr, false);
  QV_REQUIRE(shape->subObjCount <= 0 || shape->subObjs, qv_MissingShapeSubObjTab, false);
  const int32_t dotCount = qv_CountDots_LL(shape->dots);
  int32_t primCount = 0, primWords = 0;
  QV_CALL(qv_CountPrimitives(shape->prims, &primCount, &primWords, nullptr), false);
  const bool compressed = (flags & kShapeDataCompressedDots) != 0;
  const int32_t subObjCount = shape->subObjCount > 0 ? shape->subObjCount : 0;

  // 1. The size.
  const int64_t streamWords = convertToOldTexPrims(*shape, nullptr);
  if (streamWords < 0) return false;
  // Nothing may change the texture marks between here and the TxNm chunk, because the names are
  // chosen there from these marks.
  const int64_t namesBytes = countShapeTextureNames(*shape);
  if (namesBytes < 0) return false;
  TrackSizes tracks;
  if (!calcDynamicDataSize(*shape, &tracks)) return false;
  // Compressed dots cost 28 bytes up front and 6 each against 12 each, so they save space from 5
  // dots on: 58 bytes against 60. With 4 it is 52 against 48.
  const int64_t dotBytes = compressed ? 28 + 6 * int64_t{dotCount} : 12 * int64_t{dotCount};
  int64_t namesOfSubObjs = 0;
  for (int32_t i = 0; i < subObjCount; ++i) namesOfSubObjs += nameLength(shape->subObjs[i].name) + 1;
  const bool hasOffset = shape->offset[0] != 0.0f || shape->offset[1] != 0.0f || shape->offset[2] != 0.0f;
  const bool hasScale = shape->scale[0] != 1.0f || shape->scale[1] != 1.0f || shape->scale[2] != 1.0f;
  // With 4 uncompressed dots, a 50-word stream and none of the optional chunks, the size is 12 +
  // 56 + 208 here, 50 for the group, attribute and position chunks and 4 for the end tag: 330
  // bytes.
  int64_t predicted = kChunkHeader + 4 + kChunkHeader + dotBytes + kChunkHeader + 4 * streamWords;
  if (namesBytes > 0) predicted += kChunkHeader + namesBytes;
  predicted += kChunkHeader + 4 + kChunkHeader + 4 + kChunkHeader + 18;
  if (subObjCount > 0) {
    predicted += kChunkHeader + 4 + kChunkHeader + 4 * int64_t{subObjCount};
    if (anyName(*shape)) predicted += kChunkHeader + namesOfSubObjs;
    predicted += kChunkHeader + 4 * int64_t{subObjCount};
    for (int t = 0; t < 3; ++t)
      if (tracks.keys[t] > 0) predicted += kChunkHeader + keyTrackBytes(*shape, t, tracks.keys[t]);
  }
  if (hasOffset) predicted += kChunkHeader + 12;
  if (hasScale) predicted += kChunkHeader + 12;
  if (customLength > 0) predicted += kChunkHeader + customLength;
  predicted += 4;
  QV_REQUIRE_INT(predicted <= INT32_MAX, qv_MakeShapeDataMemOverflow, static_cast<int32_t>(predicted > INT32_MAX), false);

  uint8_t* data = static_cast<uint8_t*>(qv_AllocNamedBuffer(static_cast<size_t>(predicted), "MakeDataFromShape"));
  qv_Prim* stream = allocArray<qv_Prim>(streamWords, "MakeDataFromShape prims");
  // Both buffers are owned here until the end. std::free accepts null, so this also serves when
  // just one allocation worked.
  auto fail = [&] {
    std::free(data);
    std::free(stream);
    return false;
  };
  if (!data || !stream) return fail();
  // 2. The stream as written.
  if (convertToOldTexPrims(*shape, stream) < 0) return fail();

  // 3. The chunks.
  ChunkWriter chunks(data, static_cast<size_t>(predicted));
  ByteWriter& w = chunks.out();
  // The result can be ignored here: with no chunk open yet there is no length to fail.
  chunks.begin(qv_ShapeTag("QARV"), 4);
  w.u32(kShapeDataVersionWritten);
  if (compressed) {
    if (!chunks.begin(qv_ShapeTag("cDot"), static_cast<uint64_t>(dotBytes))) return fail();
    const size_t at = w.position();
    // The payload goes straight into the buffer behind the header.
    if (w.overflow() != 0 || static_cast<size_t>(predicted) - at < static_cast<size_t>(dotBytes))
      return qv_ErrorInt(qv_MakeShapeDataMemOverflow, static_cast<int32_t>(dotBytes)), fail();
    // CrunchDots fills the bytes directly and w does not see them. Without the advance below, the
    // next header would land on them.
    if (!CrunchDots(shape->dots, dotCount, data + at, static_cast<int32_t>(dotBytes)) || gErrorCode) return fail();
    w.advance(static_cast<size_t>(dotBytes));
  } else {
    if (!chunks.begin(qv_ShapeTag("FDot"), static_cast<uint64_t>(dotBytes))) return fail();
    for (int32_t i = 0; i < dotCount; ++i) {
      w.f32(shape->dots[i].x);
      w.f32(shape->dots[i].y);
      w.f32(shape->dots[i].z);
    }
  }
  if (!chunks.begin(qv_ShapeTag("Prim"), 4 * static_cast<uint64_t>(streamWords))) return fail();
  for (int64_t i = 0; i < streamWords; ++i) w.i32(stream[i]);
  if (namesBytes > 0) {
    if (!chunks.begin(qv_ShapeTag("TxNm"), static_cast<uint64_t>(namesBytes))) return fail();
    const int32_t textures = qv_GetTextureCount();
    uint16_t marked = 0;
    for (int32_t i = 0; i < textures; ++i) marked += gTextureTab[i].mark ? 1 : 0;
    w.u16(marked);
    for (int32_t i = 0; i < textures; ++i) {
      if (!gTextureTab[i].mark) continue;
      const char* name = qv_GetTextureName(static_cast<int16_t>(i));
      if (!name) name = "";
      w.u16(static_cast<uint16_t>(i));
      w.bytes(name, std::strlen(name) + 1);
    }
  }
  if (!chunks.begin(qv_ShapeTag("Grp2"), 4)) return fail();
  w.u32(shape->group);
  if (!chunks.begin(qv_ShapeTag("Atr2"), 4)) return fail();
  // One bit per attribute; explodable and cull alone give 4 + 8 = 12.
  w.u32((shape->attrBit0 ? 1u : 0u) | (shape->attrBit1 ? 2u : 0u) | (shape->attrExplodable ? 4u : 0u) |
        (shape->attrCull ? 8u : 0u));
  if (!chunks.begin(qv_ShapeTag("fPos"), 18)) return fail();
  w.f32(shape->pos.x);
  w.f32(shape->pos.y);
  w.f32(shape->pos.z);
  for (uint16_t a : shape->pos.angles) w.u16(a);
  if (subObjCount > 0) {
    if (!chunks.begin(qv_ShapeTag("soNb"), 4)) return fail();
    w.u32(static_cast<uint32_t>(subObjCount));
    if (!chunks.begin(qv_ShapeTag("soPL"), 4 * static_cast<uint64_t>(subObjCount))) return fail();
    for (int32_t i = 0; i < subObjCount; ++i) w.i32(shape->subObjs[i].lastPrim);
    if (anyName(*shape)) {
      if (!chunks.begin(qv_ShapeTag("soNL"), static_cast<uint64_t>(namesOfSubObjs))) return fail();
      for (int32_t i = 0; i < subObjCount; ++i) {
        const char* name = shape->subObjs[i].name;
        w.bytes(name, nameLength(name));
        w.bytes("", 1);
      }
    }
    if (!chunks.begin(qv_ShapeTag("soHi"), 4 * static_cast<uint64_t>(subObjCount))) return fail();
    for (int32_t i = 0; i < subObjCount; ++i) w.i32(shape->subObjs[i].parent);
    static constexpr uint32_t kTrackTags[3] = {qv_ShapeTag("soPF"), qv_ShapeTag("soSF"), qv_ShapeTag("soRF")};
    for (int t = 0; t < 3; ++t) {
      // Only positive counts were added up, so zero means that no sub-object has keys on this
      // track; the prediction left the chunk out too.
      if (tracks.keys[t] == 0) continue;
      if (!chunks.begin(kTrackTags[t], static_cast<uint64_t>(keyTrackBytes(*shape, t, tracks.keys[t]))))
        return fail();
      writeKeyTrack(w, *shape, t, tracks.keys[t]);
    }
  }
  if (hasOffset) {
    if (!chunks.begin(qv_ShapeTag("gOff"), 12)) return fail();
    for (float v : shape->offset) w.f32(v);
  }
  if (hasScale) {
    if (!chunks.begin(qv_ShapeTag("gSca"), 12)) return fail();
    for (float v : shape->scale) w.f32(v);
  }
  if (customLength > 0) {
    if (!chunks.begin(qv_ShapeTag("Cust"), static_cast<uint64_t>(customLength))) return fail();
    w.bytes(custom, static_cast<size_t>(customLength));
  }
  if (!chunks.end()) return fail();
  const size_t written = w.position();
  // Too many bytes would have failed as overflow in end(), so only a shortfall is left to test,
  // and only under qv_HeavyCheck. If the error is recovered from, the block is still returned with
  // the predicted size.
  if (written < static_cast<size_t>(predicted) && qv_HeavyCheck &&
      !qv_ErrorRecoverableInt(qv_MakeShapeDataMemSizeMisprediction, static_cast<int32_t>(predicted - written)))
    return fail();
  std::free(stream);
  *buffer = data;
  *size = static_cast<int32_t>(predicted);
  return true;
}

bool qv_MakeShapeData(qv_OldShape* shape, uint8_t** buffer, int32_t* size, uint32_t flags) {
  QV_TRACE("qv_MakeShapeData");
  return MakeDataFromShape(shape, buffer, size, flags, nullptr, 0);
}

// The custom bytes are copied as they are into the last chunk before the end tag; a length of 0
// writes no such chunk.
bool qv_MakeShapeDataWithCustom(qv_OldShape* shape, uint8_t** buffer, int32_t* size, uint32_t flags,
                                const void* custom, int32_t customLength) {
  QV_TRACE("qv_MakeShapeDataWithCustom");
  return MakeDataFromShape(shape, buffer, size, flags, custom, customLength);
}

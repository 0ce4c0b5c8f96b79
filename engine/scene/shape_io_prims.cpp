// Shape data primitives: the 32-bit and 16-bit streams, texture names, smoothing lists, composite
// materials and the conversion of older forms to current ones.
#include <cstdlib>
#include <cstring>

#include "engine/base/errors.h"
#include "engine/data/material_table.h"
#include "engine/base/memory.h"
#include "engine/base/prefs.h"
#include "engine/data/texture_table.h"
#include "engine/scene/prim.h"
#include "engine/scene/shape_io.h"
#include "engine/scene/shape_io_internal.h"

namespace shape_data {

// Turns primitive streams into the shape's own 32-bit list and later rewrites that list into the
// current forms. ReadPrimChunk and ReadLineChunk let checkStream prove the structure and size the
// output before they allocate; the later walks with nextPrim rely on that check. Header changes go
// through the shared gWorkPrimInfo: GetPrimInfo_LL loads a primitive, the code alters fields,
// SetPrimInfo_LL writes the result. Texture names need a stream to be present, and composite
// materials must be made before the conversion, which drops the separate texture words.
bool refuseChunk(uint32_t tag) { return qv_ErrorStr(qv_ShapeDataChunkSizeMisprediction, TagText(tag).text); }

bool refuseValue(int32_t value) { return qv_ErrorInt(qv_illegalCodeInShapeData, value); }

// An answer of 0 must be tested before it is used as a length. The line forms pass only for the
// 16-bit stream because CheckPrimDotRefs and currentPrimType have no case for them.
int32_t acceptedHeaderLength(int32_t type, bool lineStream) {
  switch (type) {
    case qv_TexTri:
    case qv_Sprite:
    case qv_TexPoly:
    case qv_SpriteOld:
    case qv_SpriteOldTex:
    case qv_SpriteTex:
    case qv_TexTriSmooth:
    case qv_TexTriTexSmooth:
    case qv_FlatPoly:
    case qv_TexPolyTex:
      return primHeaderLength(type);
    // Forms only the 16-bit stream carries; reading it rewrites them.
    case qv_TexTriLine:
    case qv_FlatTriLine:
    case qv_FlatTriLine7:
    case qv_TexPolyPairs:
      return lineStream ? primHeaderLength(type) : 0;
    default:
      return 0;
  }
}

// ReadLineChunk sizes its widened buffer from the same maxPolyDots, so a looser upper limit here
// would overrun that buffer. The flat line forms fall under the default rule of three or more,
// which suits the qv_FlatPoly they become.
bool vertexCountFits(int32_t type, int32_t n) {
  if (n > qv_AppPrefs.maxPolyDots) return false;
  switch (type) {
    case qv_Sprite:
    case qv_SpriteOld:
    case qv_SpriteOldTex:
    case qv_SpriteTex:
      return n == 1;
    case qv_TexTri:
    case qv_TexTriSmooth:
    case qv_TexTriTexSmooth:
    case qv_TexTriLine:
      return n == 3;
    default:
      return n >= 3;
  }
}

namespace {

// Answers null on failure, which the callers test. The buffer is released with std::free.
template <typename T>
T* allocWords(int64_t count, const char* name) {
  return static_cast<T*>(qv_AllocNamedBuffer(static_cast<size_t>(count) * sizeof(T), name));
}

// The walk over a stream whose structure was checked: the primitive after p.
const qv_Prim* nextPrim(const qv_Prim* p) {
  // The header is skipped by its length and not searched, since a header word might happen to
  // equal kPrimListEnd.
  const qv_Prim* v = p + primHeaderLength(p[0]);
  while (*v != kPrimListEnd) ++v;
  return v + 1;
}
qv_Prim* nextPrim(qv_Prim* p) { return const_cast<qv_Prim*>(nextPrim(static_cast<const qv_Prim*>(p))); }

// Word i of a payload of big-endian words of `bytes` bytes each.
int32_t wordAt(const uint8_t* at, int bytes, int64_t i) {
  const uint8_t* w = at + i * bytes;
  // The cast through int16_t extends the sign: the bytes FF FE give -2 and not 65534. The test for
  // negative indices in checkStream depends on it.
  if (bytes == 2) return static_cast<int16_t>(static_cast<uint16_t>((w[0] << 8) | w[1]));
  // Each byte that is shifted is widened to unsigned first, so a set top bit does not go through a
  // signed shift.
  return static_cast<int32_t>((uint32_t{w[0]} << 24) | (uint32_t{w[1]} << 16) | (uint32_t{w[2]} << 8) | w[3]);
}

// Checks the structure of a stream of `count` words and returns the words its output needs (the
// rewritten forms' header lengths for a 16-bit stream), or -1 after an error.
int64_t checkStream(const uint8_t* at, int bytes, int64_t count, uint32_t tag) {
  const bool line = bytes == 2;
  const int32_t listEnd = line ? kLineListEnd : kPrimListEnd;
  const int32_t streamEnd = line ? kLineStreamEnd : kPrimStreamEnd;
  int64_t pos = 0;
  int64_t out = 0;
  for (;;) {
    // Tested before each type word is read, so a stream that lacks its end marker is refused and
    // not read past the payload.
    if (pos >= count) return refuseChunk(tag), -1;
    const int32_t type = wordAt(at, bytes, pos);
    // The extra word is for the stream's own end marker.
    if (type == streamEnd) return out + 1;
    const int32_t header = acceptedHeaderLength(type, line);
    if (header == 0) return refuseValue(type), -1;
    // The whole header must lie inside the payload, because the second pass of ReadLineChunk reads
    // header words without a test.
    if (pos + header > count) return refuseChunk(tag), -1;
    int64_t v = pos + header;
    int32_t n = 0;
    for (;; ++v, ++n) {
      if (v >= count) return refuseChunk(tag), -1;
      const int32_t index = wordAt(at, bytes, v);
      if (index == listEnd) break;
      // Negative entries stop here, which is why CheckPrimDotRefs tests list entries against the
      // upper limit only.
      if (index < 0) return refuseValue(index), -1;
    }
    if (!vertexCountFits(type, n)) return refuseValue(n), -1;
    int32_t outHeader = header;
    // These lengths must match what ReadLineChunk writes for the same forms, as its buffer is
    // sized from this sum. qv_TexPolyPairs is absent because ReadLineChunk keeps its header length
    // too.
    if (type == qv_FlatTriLine || type == qv_FlatTriLine7) outHeader = primHeaderLength(qv_FlatPoly);
    if (type == qv_TexTriLine) outHeader = primHeaderLength(qv_TexTriTexSmooth);
    // Header, entries and the list end: a triangle with a header of h words takes h + 4.
    out += outHeader + n + 1;
    pos = v + 1;
  }
}

// Called once the new stream is complete, so a refused chunk leaves the former one in place. A
// second primitive chunk replaces the first and does not add to it.
void replacePrims(qv_OldShape* shape, qv_Prim* prims) {
  std::free(shape->prims);
  shape->prims = prims;
}

}  // namespace

bool ReadPrimChunk(qv_OldShape* shape, ByteReader payload, uint32_t tag) {
  // Bytes after the last whole word are ignored: 42 bytes count as 10 words.
  const int64_t count = static_cast<int64_t>(payload.remaining() / 4);
  const int64_t words = checkStream(payload.here(), 4, count, tag);
  if (words < 0) return false;
  qv_Prim* prims = allocWords<qv_Prim>(words, "MakeShapeFromData prims");
  if (!prims) return false;
  // No form changes its length in the 32-bit stream, so the output size is also the number of
  // input words up to and including the end marker. Whatever follows the marker is left out.
  for (int64_t i = 0; i < words; ++i) prims[i] = wordAt(payload.here(), 4, i);
  replacePrims(shape, prims);
  return true;
}

// Works in two passes: checkStream measures and checks, then the loop widens one primitive at a
// time and writes it in its new form. The reads of the second pass have no bounds tests of their
// own and rest on the first.
bool ReadLineChunk(qv_OldShape* shape, ByteReader payload, uint32_t tag) {
  const uint8_t* at = payload.here();
  const int64_t count = static_cast<int64_t>(payload.remaining() / 2);
  const int64_t words = checkStream(at, 2, count, tag);
  if (words < 0) return false;
  qv_Prim* prims = allocWords<qv_Prim>(words, "MakeShapeFromData prims");
  // One primitive widened to 32 bits, the way the prim-info layer reads it.
  qv_Prim* widened = allocWords<qv_Prim>(int64_t{256} + qv_AppPrefs.maxPolyDots + 2, "MakeShapeFromData line");
  // Either allocation may have failed; std::free accepts null, so both pointers can be released
  // without asking which.
  if (!prims || !widened) {
    std::free(prims);
    std::free(widened);
    return false;
  }
  qv_Prim* out = prims;
  int64_t pos = 0;
  bool ok = true;
  while (ok) {
    const int32_t type = wordAt(at, 2, pos);
    if (type == kLineStreamEnd) break;
    const int32_t header = primHeaderLength(type);
    int32_t n = 0;
    for (int32_t w = 0; w < header; ++w) widened[w] = wordAt(at, 2, pos + w);
    while (wordAt(at, 2, pos + header + n) != kLineListEnd) {
      widened[header + n] = wordAt(at, 2, pos + header + n);
      ++n;
    }
    // The widened copy gets the 32-bit list end in place of the 16-bit one, and the copy loop at
    // the bottom carries it into the output.
    widened[header + n] = kPrimListEnd;
    pos += header + n + 1;
    qv_WorkPrimInfo& work = gWorkPrimInfo;
    int32_t outHeader = header;
    if (type == qv_FlatTriLine || type == qv_FlatTriLine7) {
      // qv_FlatTriLine7 is read as a qv_FlatTriLine. Only the widened copy is changed, not the
      // payload.
      widened[0] = qv_FlatTriLine;
      GetPrimInfo_LL(widened, true);
      work.info.type = qv_FlatPoly;
      outHeader = primHeaderLength(qv_FlatPoly);
      SetPrimInfo_LL(out);
    } else if (type == qv_TexTriLine) {
      GetPrimInfo_LL(widened, true);
      work.info.type = qv_TexTriTexSmooth;
      // Set explicitly, so that the shared record carries no other group into the new form.
      work.smoothGroup = 0;
      outHeader = primHeaderLength(qv_TexTriTexSmooth);
      SetPrimInfo_LL(out);
      // The three words carried along after v.
      for (int k = 0; k < 3; ++k) out[11 + k] = widened[10 + k];
    } else if (type == qv_TexPolyPairs) {
      // This form is unpacked by hand, without GetPrimInfo_LL. Its coordinates are u, v pairs in
      // words 4 to 9, so k = 1 takes words 6 and 7; the three vertex references follow in words 10
      // to 12.
      work.info.type = qv_TexPolyTex;
      work.info.vertexCount = n;
      work.info.material = widened[2] & kPrimMaterialMask;
      work.textureWord = widened[3];
      for (int k = 0; k < 3; ++k) {
        work.info.u[k] = static_cast<float>(widened[4 + 2 * k]);
        work.info.v[k] = static_cast<float>(widened[5 + 2 * k]);
        work.info.texVertex[k] = widened[10 + k];
      }
      SetPrimInfo_LL(out);
    } else {
      for (int32_t w = 0; w < header; ++w) out[w] = widened[w];
    }
    // The current round still finishes after an error. Its writes stay within the measured size,
    // and the loop then ends and the new stream is freed.
    if (gErrorCode) ok = false;
    // The count word takes the number of entries actually found, whatever the source word said.
    out[1] = n;
    // The limit is i <= n so that the list end is copied along with the entries.
    for (int32_t i = 0; i <= n; ++i) out[outHeader + i] = widened[header + i];
    out += outHeader + n + 1;
  }
  *out = kPrimStreamEnd;
  std::free(widened);
  if (!ok) {
    std::free(prims);
    return false;
  }
  replacePrims(shape, prims);
  return true;
}

bool CheckPrimDotRefs(const qv_OldShape* shape) {
  const int32_t dots = shape->dotCount;
  for (const qv_Prim* p = shape->prims; *p != kPrimStreamEnd; p = nextPrim(p)) {
    const int32_t type = p[0];
    int first = -1;
    // The three texture reference dots start at word 9 or 10, depending on the form. Here -1 is
    // allowed beside a real index, unlike in the vertex list: with 100 dots, -1 to 99 pass.
    if (type == qv_TexPoly) first = 9;
    if (type == qv_TexPolyTex) first = 10;
    if (first > 0)
      for (int k = 0; k < 3; ++k)
        if (p[first + k] < -1 || p[first + k] >= dots) return refuseValue(p[first + k]);
    for (const qv_Prim* v = p + primHeaderLength(type); *v != kPrimListEnd; ++v)
      if (*v >= dots) return refuseValue(*v);
  }
  return true;
}

}  // namespace shape_data

// Replaces the data's local texture numbers with the engine's, in the stream itself. The table is
// read completely before the first primitive is touched. The primitives keep their types, so
// nextPrim remains valid during the rewriting. It should see a stream only once, since resolved
// numbers would be looked up as local ones.
bool ResolveTexIDs(qv_OldShape* shape, const uint8_t* payload, int32_t length) {
  QV_TRACE("ResolveTexIDs");
  QV_REQUIRE_PTRS(false, shape, payload);
  const uint32_t tag = qv_ShapeTag("TxNm");
  shape_data::ByteReader in(payload, length < 0 ? 0 : static_cast<size_t>(length));
  uint16_t count = 0;
  if (!in.u16(&count)) return shape_data::refuseChunk(tag);
  // An empty table returns before the test for primitives, so it is accepted even when no stream
  // has been read yet.
  if (count == 0) return true;
  // Each entry holds at least its number and the name's zero.
  if (count > in.remaining() / 3) return shape_data::refuseChunk(tag);
  QV_REQUIRE_INT(shape->prims, qv_illegalCodeInShapeData, static_cast<int32_t>(tag), false);
  struct Entry {
    int32_t local;
    int16_t texture;
  };
  Entry* entries = static_cast<Entry*>(qv_AllocNamedBuffer(count * sizeof(Entry), "ResolveTexIDs"));
  if (!entries) return false;
  bool ok = true;
  for (uint16_t i = 0; ok && i < count; ++i) {
    uint16_t local = 0;
    const char* name = nullptr;
    size_t nameLength = 0;
    if (!in.u16(&local) || !in.text(&name, &nameLength)) {
      ok = shape_data::refuseChunk(tag);
      break;
    }
    entries[i].local = local;
    entries[i].texture = qv_GetTextureIDOrDefault(name);
    if (gErrorCode) ok = false;
  }
  for (qv_Prim* p = shape->prims; ok && *p != kPrimStreamEnd; p = shape_data::nextPrim(p)) {
    GetPrimInfo_LL(p, true);
    if (gErrorCode) {
      ok = false;
      break;
    }
    const int32_t word = gWorkPrimInfo.textureWord;
    // A primitive without a texture keeps its -1, which GenerateShapeCompositeMaterials tests
    // later.
    if (word == -1) continue;
    int32_t resolved = -1;
    // The search runs from the end, so the later of two entries with the same local number wins:
    // with 5 as texture 12 and again as texture 30, a word 5 becomes 30.
    for (int32_t i = count - 1; i >= 0 && resolved < 0; --i)
      if (entries[i].local == word) resolved = entries[i].texture;
    if (resolved < 0) {
      resolved = 0;
      // A number without an entry falls back to texture 0. This is reported only under
      // qv_HeavyCheck, and the walk stops only if the recoverable error answers false.
      if (qv_HeavyCheck && !qv_ErrorRecoverableInt(qv_CouldntFindLocalTexIDInResolveTab, word)) {
        ok = false;
        break;
      }
    }
    gWorkPrimInfo.textureWord = resolved;
    SetPrimInfo_LL(p);
    if (gErrorCode) ok = false;
  }
  // The loops leave through ok and break instead of returning, so that the table is released here
  // in each case.
  std::free(entries);
  return ok;
}

// Checks the lists and leaves the shape as it is. A -1 is passed over, -2 ends the walk, and other
// values must name an existing primitive: with 3 primitives, 0 to 2 pass. Lists that stop without
// -2 are refused.
bool DispatchOldSmoothGroups(qv_OldShape* shape, const uint8_t* lists, int32_t length) {
  QV_TRACE("DispatchOldSmoothGroups");
  QV_REQUIRE_PTRS(false, shape, lists);
  const uint32_t tag = qv_ShapeTag("SmGr");
  QV_REQUIRE_INT(shape->prims, qv_illegalCodeInShapeData, static_cast<int32_t>(tag), false);
  int32_t primCount = 0;
  // Counted from the stream, because replacing a stream does not set shape->primCount.
  for (const qv_Prim* p = shape->prims; *p != kPrimStreamEnd; p = shape_data::nextPrim(p)) ++primCount;
  shape_data::ByteReader in(lists, length < 0 ? 0 : static_cast<size_t>(length));
  for (;;) {
    int16_t index;
    if (!in.i16(&index)) return shape_data::refuseChunk(tag);
    if (index == -2) return true;
    if (index == -1) continue;
    QV_REQUIRE_INT(index >= 0 && index < primCount, qv_OldSmoothPolyIndexOverflow, index, false);
  }
}

// A primitive with a texture word, whose material is its own base, gets the material that
// qv_InsertCompositeMaterial returns for the pair. After a recoverable error over a bad material
// the primitive stays unchanged and the walk goes on.
bool GenerateShapeCompositeMaterials(qv_OldShape* shape) {
  QV_TRACE("GenerateShapeCompositeMaterials");
  QV_REQUIRE_PTRS(false, shape, shape->prims);
  // Taken once before the loop, so a material number in the data cannot pass by matching a
  // composite that this loop has just inserted.
  const int32_t materialCount = qv_GetMaterialCount();
  for (qv_Prim* p = shape->prims; *p != kPrimStreamEnd; p = shape_data::nextPrim(p)) {
    QV_CALL(GetPrimInfo_LL(p, true), false);
    const int32_t material = gWorkPrimInfo.info.material;
    if (material >= materialCount) {
      if (!qv_ErrorRecoverableInt(qv_MaterialOverflow, material)) return false;
      continue;
    }
    qv_MaterialInfo info{};
    qv_GetMaterialInfo(material, &info);
    if (gErrorCode) return false;
    if (!(info.flags & qv_kMatInfoInUse)) {
      if (!qv_ErrorRecoverableInt(qv_MaterialNotActive, material)) return false;
      continue;
    }
    // A primitive without a texture word draws its material as it is; a composite stays itself.
    const int32_t texture = gWorkPrimInfo.textureWord;
    if (texture == -1 || info.baseMaterial != material) continue;
    const int32_t composite = qv_InsertCompositeMaterial(material, static_cast<int16_t>(texture));
    if (gErrorCode) return false;
    // Loaded again because gWorkPrimInfo is shared and is not assumed to have survived the
    // insertion. Only the material is meant to change.
    GetPrimInfo_LL(p, true);
    gWorkPrimInfo.info.material = composite;
    QV_CALL(SetPrimInfo_LL(p), false);
  }
  return true;
}

namespace {

// The textured and smoothed variants map to their plain form, because by now the composite
// material stands for the texture and the group goes to primSmoothGroups. A type not listed,
// qv_SpriteOld among them, is copied unchanged.
int32_t currentPrimType(int32_t type) {
  switch (type) {
    case qv_SpriteOldTex:
    case qv_SpriteTex:
      return qv_Sprite;
    case qv_TexTriTexSmooth:
    case qv_TexTriSmooth:
      return qv_TexTri;
    case qv_FlatPoly:
    case qv_TexPolyTex:
      return qv_TexPoly;
    default:
      return type;
  }
}

}  // namespace

// The first pass measures, the second writes into new buffers, and the shape receives them only at
// the end. A failure therefore leaves its old stream and groups in place.
bool ConvertShapeToCompositePrimsAndSendSmooGroups(qv_OldShape* shape) {
  QV_TRACE("ConvertShapeToCompositePrimsAndSendSmooGroups");
  QV_REQUIRE_PTRS(false, shape, shape->prims);
  int32_t primCount = 0;
  int64_t words = 1;
  for (const qv_Prim* p = shape->prims; *p != kPrimStreamEnd;) {
    const qv_Prim* next = shape_data::nextPrim(p);
    // The vertex list and its end keep their size and only the header differs: if a header shrinks
    // from 13 words to 12, a primitive of 17 words becomes one of 16.
    words += (next - p) - primHeaderLength(p[0]) + primHeaderLength(currentPrimType(p[0]));
    ++primCount;
    p = next;
  }
  qv_Prim* stream = shape_data::allocWords<qv_Prim>(words, "ConvertShapeToCompositePrims prims");
  // The spare element keeps the request above zero for a stream without primitives.
  int32_t* groups = shape_data::allocWords<int32_t>(int64_t{primCount} + 1, "ConvertShapeToCompositePrims groups");
  if (!stream || !groups) {
    std::free(stream);
    std::free(groups);
    return false;
  }
  qv_Prim* out = stream;
  int32_t index = 0;
  for (const qv_Prim* p = shape->prims; *p != kPrimStreamEnd; ++index) {
    const qv_Prim* next = shape_data::nextPrim(p);
    const int32_t type = p[0];
    const int32_t current = currentPrimType(type);
    GetPrimInfo_LL(p, true);
    if (gErrorCode) break;
    // Saved for each primitive, converted or not, so that the groups array runs parallel to the
    // stream.
    groups[index] = gWorkPrimInfo.smoothGroup;
    const int32_t header = primHeaderLength(type);
    int32_t outHeader = header;
    if (current == type) {
      for (int32_t w = 0; w < header; ++w) out[w] = p[w];
    } else {
      outHeader = primHeaderLength(current);
      gWorkPrimInfo.info.type = current;
      SetPrimInfo_LL(out);
      if (gErrorCode) break;
      out[1] = p[1];
      // A textured sprite keeps its size: the words after the texture word.
      if (current == qv_Sprite) {
        out[3] = p[4];
        out[4] = p[5];
      }
    }
    const qv_Prim* list = p + header;
    int32_t n = 0;
    while (list[n] != kPrimListEnd) {
      out[outHeader + n] = list[n];
      ++n;
    }
    out[outHeader + n] = kPrimListEnd;
    out += outHeader + n + 1;
    p = next;
  }
  if (gErrorCode) {
    std::free(stream);
    std::free(groups);
    return false;
  }
  *out = kPrimStreamEnd;
  std::free(shape->prims);
  shape->prims = stream;
  std::free(shape->primSmoothGroups);
  shape->primSmoothGroups = groups;
  shape->primCount = primCount;
  // out stands on the end marker, so the + 1 includes it in the count.
  shape->primWords = static_cast<int32_t>(out + 1 - stream);
  return true;
}

// What the shape data reader's and writer's source files share (not for other callers).
#pragma once

#include <cstdint>

#include "engine/scene/loaded_shape.h"
#include "engine/scene/shape_data_bytes.h"

namespace shape_data {

// The tag's four characters as a text.
struct TagText {
  char text[5];
  explicit TagText(uint32_t tag) {
    for (int i = 0; i < 4; ++i) text[i] = static_cast<char>(tag >> (24 - 8 * i));
    text[4] = '\0';
  }
};

// Raise 641 (the chunk does not hold what its length says) with the tag; answers false.
bool refuseChunk(uint32_t tag);
// Raise 609 (a value the engine cannot take) with the value; answers false.
bool refuseValue(int32_t value);

// "Prim": the 32-bit stream of the payload up to its -2, checked, into shape->prims.
bool ReadPrimChunk(qv_OldShape* shape, ByteReader payload, uint32_t tag);
// "Line": the 16-bit stream, widened and its forms 0x6F06, 0x6F07, 0x470D and 0x430D rewritten.
bool ReadLineChunk(qv_OldShape* shape, ByteReader payload, uint32_t tag);
// After the counts: every vertex-list entry and texture reference dot within the dots.
bool CheckPrimDotRefs(const qv_OldShape* shape);
// The header length of a form the reader accepts in a stream of that kind, 0 for any other.
int32_t acceptedHeaderLength(int32_t type, bool lineStream);
// Whether a primitive of that form may have n vertex-list entries.
bool vertexCountFits(int32_t type, int32_t n);

}  // namespace shape_data

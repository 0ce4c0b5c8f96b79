/*
 * Looks a result code up in a small table by linear search and copies its name, or a fixed
 * fallback text, into the caller's buffer.
 */
#include "engine/base/directdraw_names.h"

#include <cstring>

namespace {

struct ResultName {
  uint32_t result;
  const char* name;
};

// The results the video layer names in its own reports.
constexpr ResultName kNames[] = {
    {0x80004005u, "DDERR_GENERIC"},
    {0x80004001u, "DDERR_UNSUPPORTED"},
    {0x8007000Eu, "DDERR_OUTOFMEMORY"},
    {0x80070057u, "DDERR_INVALIDPARAMS"},
    {0x887601AEu, "DDERR_SURFACEBUSY"},
    {0x887601C2u, "DDERR_SURFACELOST"},
    {0x887608C8u, "DDERR_DEVICEDOESNTOWNSURFACE"},
    {0x887602BCu, "D3DERR_BADMAJORVERSION"},
    {0x88760313u, "D3DERR_NOCURRENTVIEWPORT"},
};

constexpr const char* kNotTranslated = "<Win32 error not translated>";

}  // namespace

void qvu_DirectDrawErrorName(char* buffer, int32_t result) {
  if (buffer == nullptr) return;
  const char* name = kNotTranslated;
  for (const ResultName& entry : kNames) {
    // The codes have their top bit set, so they arrive as negative int32_t values and are compared
    // as unsigned. The table's codes are distinct, so going on after a match changes nothing.
    if (entry.result == static_cast<uint32_t>(result)) name = entry.name;
  }
  // strncpy writes no terminator when the source fills the count, so the last byte is set
  // separately.
  std::strncpy(buffer, name, qvu_kDirectDrawNameSize - 1);
  buffer[qvu_kDirectDrawNameSize - 1] = '\0';
}

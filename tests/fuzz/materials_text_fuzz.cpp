// Fuzz entry point of the materials text parser.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/base/errors.h"
#include "engine/data/materials_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gErrorProc = nullptr;
  qv_ClearError();
  qv_MaterialRecord* records = nullptr;
  const int32_t length = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(size);
  // A valid pointer even for empty input, so the length check is what refuses it.
  static const char empty = 0;
  const char* text = size ? reinterpret_cast<const char*>(data) : &empty;
  const int32_t count = qvu_ParseMaterialsText(text, length, &records);
  if (records) {
    // The array ends with id -1 right after the records.
    volatile int16_t end = records[count].id;
    (void)end;
    if (records[count].id != -1) std::abort();
  } else if (gErrorCode == 0) {
    std::abort();  // no array without a reported failure
  }
  std::free(records);
  qv_ClearError();
  return 0;
}

// Resolution lists: growing one for the entries a driver adds.
#include "engine/base/video_mode.h"

#include <cstdlib>

#include "engine/base/errors.h"

qvu_VideoMode* qvu_GrowVideoModeList(qvu_VideoMode* list, int32_t count, int32_t room, int32_t* kept) {
  const int32_t oldCount = count < 0 ? 0 : count;
  auto* fresh = static_cast<qvu_VideoMode*>(std::calloc(static_cast<size_t>(oldCount) + room, sizeof(qvu_VideoMode)));
  QV_REQUIRE(fresh != nullptr, qv_OutOfMemory, nullptr);
  int32_t copied = 0;
  if (list != nullptr) {
    // Copying ends at the end entry or at count, whichever comes first: with count 8 and a width
    // of 0 at index 3, three entries are copied and kept becomes 3.
    while (copied < oldCount && list[copied].width != 0) {
      fresh[copied] = list[copied];
      ++copied;
    }
  }
  // Freed only after copying; free accepts a null list.
  std::free(list);
  if (kept != nullptr) *kept = copied;
  return fresh;
}

// The software video layer's mode list, its display driver's name and the result-code box.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/directdraw_names.h"
#include "engine/base/errors.h"
#include "engine/base/game_hooks.h"
#include "engine/base/prefs.h"
#include "engine/base/strings.h"
#include "engine/base/video_mode.h"
#include "engine/soft/soft_video.h"
#include "platform/display_modes.h"
#include "platform/gl_window.h"

// Answers three separate questions about the display without touching the layer's own state. The
// mode list is filtered from the platform's modes and handed to the caller as one block, the
// driver text joins two platform strings into the caller's buffer, and the error box turns a
// result code into its name first.
void qvu_GetQARVSoftResolutions(qvu_VideoMode** list, int32_t* count) {
  QV_TRACE("qvu_GetQARVSoftResolutions");
  QV_REQUIRE_PTRS(, list, count);
  QV_REQUIRE_INT(platform::initVideo(), qvu_DDCreateObjectError, 0, );
  std::vector<platform::DisplayMode> modes;
  for (const platform::DisplayMode& mode : platform::listDisplayModes()) {
    if (mode.bitsPerPixel == 16) modes.push_back(mode);
  }
  // The extra zeroed record is the end mark: with 3 modes 4 records are allocated, and entries[3]
  // is never written, so its width stays 0. It also keeps the request above zero bytes when no
  // 16-bit mode exists.
  auto* entries = static_cast<qvu_VideoMode*>(std::calloc(modes.size() + 1, sizeof(qvu_VideoMode)));
  QV_REQUIRE(entries != nullptr, qv_OutOfMemory, );
  for (size_t i = 0; i < modes.size(); ++i) {
    entries[i].width = static_cast<int16_t>(modes[i].width);
    entries[i].height = static_cast<int16_t>(modes[i].height);
    entries[i].depth = 16;
    entries[i].driver = qv_kRendererSoftware;
    std::strcpy(entries[i].driverName, "QARV Software");
  }
  *list = entries;
  *count = static_cast<int32_t>(modes.size());
}

void qvu_EnumFirstDDrawDriver(char* buffer, int32_t size) {
  QV_TRACE("qvu_EnumFirstDDrawDriver");
  if (buffer == nullptr || size <= 0) return;
  const std::string text = platform::videoDriverName() + " " + platform::displayName(0);
  // One byte is held back for the terminator: a size of 8 copies at most 7 characters, and a size
  // of 1 gives an empty string.
  const size_t length = std::min(text.size(), static_cast<size_t>(size) - 1);
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
}

void qvu_ShowDirectDrawError(int32_t result) {
  QV_TRACE("qvu_ShowDirectDrawError");
  char name[qvu_kDirectDrawNameSize];
  qvu_DirectDrawErrorName(name, result);
  qvu_Alert("DirectDraw error", name);
}

// Fuzz entry point of the venue check's reading side: the input is taken as a venue archive held in
// memory; when it mounts, the venue info record of its "misc" folder is loaded and decoded, and the
// venue id and version are read from it. The input's first bytes are also decoded as a record. Every
// decoded text must stay within its field.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/base/errors.h"
#include "engine/data/ext_files.h"
#include "game/world/venue_info.h"

namespace {

void checkFields(const VenueInfo& info) {
  if (strnlen(info.name, sizeof info.name) >= sizeof info.name) __builtin_trap();
  if (strnlen(info.version, sizeof info.version) >= sizeof info.version) __builtin_trap();
  if (strnlen(info.requirement, sizeof info.requirement) >= sizeof info.requirement) __builtin_trap();
  if (strnlen(info.venueIdField, sizeof info.venueIdField) >= sizeof info.venueIdField) __builtin_trap();
  const int32_t id = venueIdOf(info);
  const int32_t version = venueVersionOf(info);
  (void)id;
  (void)version;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VenueInfo direct;
  decodeVenueInfo(data, static_cast<int32_t>(size > INT32_MAX ? INT32_MAX : size), &direct);
  checkFields(direct);

  if (!qvu_ExtFilesInitialized()) qvu_InitExtFiles();
  gErrorCode = 0;
  qvu_AddMergedFile(qvu_kExtStreamMergedMemory, data, size);
  if (gErrorCode == 0 && qvu_GetExtFolderIDFromName("misc") >= 0) {
    qvu_SetCurrentExtFolder("misc");
    VenueInfo info;
    if (loadCurrentVenueInfo(&info)) checkFields(info);
    gErrorCode = 0;
    int16_t second = 0;
    readVenueVersion(&second);
  }
  gErrorCode = 0;
  qvu_ReleaseAllExtFileStreams();
  gErrorCode = 0;
  return 0;
}

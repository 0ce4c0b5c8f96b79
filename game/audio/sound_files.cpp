// The sound slots' files: the "commonsounds" folder of the external files.
#include <cstdlib>

#include "engine/base/errors.h"
#include "engine/data/ext_files.h"
#include "game/audio/sound.h"
#include "game/audio/sound_hooks.h"

bool loadCommonSounds(std::string* fatalText) {
  if (soundNoRaceView()) return true;
  // `gErrorCode` is the sign of failure read after the folder is selected, so an older error must
  // be cleared first or it would end the start-up.
  qv_ClearError();
  int32_t count = qvu_SetCurrentExtFolder("commonsounds");
  if (gErrorCode != 0) {
    if (fatalText) *fatalText = "qv_SetCurrentExtFolder error";
    return false;
  }
  SoundFolderView folder;
  folder.fileCount = count;
  // Both functions read from the currently selected folder, so no other may be selected until
  // loadSoundFolder returns.
  folder.fileId = [](int position) { return qvu_GetExtFileID(position); };
  folder.load = [](int32_t id, std::vector<uint8_t>& bytes) {
    uint8_t* data = nullptr;
    int32_t length = 0;
    if (!qvu_LoadExtFileDataFromID(id, &data, &length) || data == nullptr || length < 0) return false;
    bytes.assign(data, data + length);
    std::free(data);
    return true;
  };
  return loadSoundFolder(folder, fatalText);
}

// Music packs from the external files: the files of a folder, loaded by position.
#include <strings.h>

#include <cstdlib>

#include "engine/base/errors.h"
#include "engine/data/ext_files.h"
#include "game/audio/music_player.h"
#include "platform/paths.h"

void MusicPlayer::addMusicPack(const char* folderName) {
  if (folderName == nullptr) return;
  MusicPackView pack;
  // "musicpack" is there only when its archive is; selecting an unknown folder would be an error.
  bool present = strcasecmp(folderName, "musicpack") != 0 || platform::fileExists("musicpack.mrg");
  if (present) {
    qv_ClearError();
    int32_t count = qvu_SetCurrentExtFolder(folderName);
    if (gErrorCode == 0) {
      pack.fileCount = count;
      pack.file = [](int position, std::string& name, std::vector<uint8_t>& bytes) {
        char buffer[qvu_kExtFileNameMax + 1] = {};
        uint8_t* data = nullptr;
        int32_t length = 0;
        if (!qvu_GetExtFileName(position, buffer) || !qvu_LoadExtFileData(position, &data, &length) ||
            data == nullptr || length < 0) {
          qv_ClearError();
          return false;
        }
        name = buffer;
        bytes.assign(data, data + length);
        std::free(data);
        return true;
      };
    }
  }
  addMusicPackFrom(folderName, pack);
}
